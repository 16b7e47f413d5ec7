#include "Bootloader.h"
#include "FirmwareImage.h"
#include "FirmwareUpgradeLog.h"
#include "Zvt.h"
#include "ZvtTimerScale.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QThread>
#include <QtSerialPort/QSerialPort>

namespace {

QString hex8(uint32_t value)
{
    return QStringLiteral("%1").arg(value, 8, 16, QLatin1Char('0'));
}

QString hex2(uint8_t value)
{
    return QStringLiteral("%1").arg(value, 2, 16, QLatin1Char('0'));
}

} // namespace

Bootloader::Bootloader(bool sikRadio, QObject *parent)
    : QObject(parent)
    , _port(new QSerialPort(this))
    , _sikRadio(sikRadio)
{
}

Bootloader::~Bootloader() = default;

void Bootloader::_sleepMs(int productMs)
{
    QThread::msleep(ulong(ZvtTimerScale::ms(productMs)));
}

bool Bootloader::isOpen() const
{
    return _port->isOpen();
}

bool Bootloader::open(const QString &portName)
{
    qCDebug(FirmwareUpgradeLog) << "open:" << portName;
    _port->setPortName(portName);
    _port->setBaudRate(QSerialPort::Baud115200);
    _port->setDataBits(QSerialPort::Data8);
    _port->setParity(QSerialPort::NoParity);
    _port->setStopBits(QSerialPort::OneStop);
    _port->setFlowControl(QSerialPort::NoFlowControl);
    if (!_port->open(QIODevice::ReadWrite)) {
        _errorString = tr("Open failed on port %1: %2").arg(portName, _port->errorString());
        return false;
    }
    if (_sikRadio) {
        // A radio needs a moment after its port opens.
        _sleepMs(settleMs);
    }
    return true;
}

void Bootloader::close()
{
    if (_port->isOpen()) {
        _port->close();
    }
}

void Bootloader::_flush()
{
    (void)_port->flush();
    (void)_port->waitForBytesWritten(10);
}

bool Bootloader::_waitForInput(int productMs)
{
    // Writing may already have read what arrived.
    return _port->bytesAvailable() > 0 || _port->waitForReadyRead(ZvtTimerScale::ms(productMs));
}

void Bootloader::_discardInput()
{
    (void)_port->readAll();
    (void)_port->clear(QSerialPort::Input);
}

bool Bootloader::_write(const uint8_t *data, qint64 len)
{
    const qint64 written = _port->write(reinterpret_cast<const char *>(data), len);
    if (written == -1) {
        _errorString = tr("Write failed: %1").arg(_port->errorString());
        qCWarning(FirmwareUpgradeLog) << _errorString;
        return false;
    }
    if (written != len) {
        _errorString = tr("Incorrect number of bytes returned for write: actual(%1) expected(%2)").arg(written).arg(len);
        qCWarning(FirmwareUpgradeLog) << _errorString;
        return false;
    }
    return true;
}

bool Bootloader::_write(const QByteArray &data)
{
    return _write(reinterpret_cast<const uint8_t *>(data.constData()), data.size());
}

bool Bootloader::_write(uint8_t byte)
{
    return _write(&byte, 1);
}

bool Bootloader::_read(uint8_t *data, qint64 len, int readTimeoutMs)
{
    const int timeout = ZvtTimerScale::ms(readTimeoutMs);
    QElapsedTimer timer;
    timer.start();
    while (_port->bytesAvailable() < len) {
        const qint64 left = timeout - timer.elapsed();
        if (left < 0) {
            _errorString = tr("Timeout waiting for bytes to be available");
            return false;
        }
        (void)_port->waitForReadyRead(int(qBound(qint64(1), left, qint64(100))));
    }
    const qint64 bytesRead = _port->read(reinterpret_cast<char *>(data), len);
    if (bytesRead != len) {
        _errorString = tr("Read failed: error: %1").arg(_port->errorString());
        return false;
    }
    return true;
}

QString Bootloader::_readLine(int readTimeoutMs)
{
    const int timeout = ZvtTimerScale::ms(readTimeoutMs);
    QElapsedTimer timer;
    timer.start();
    QString line;
    bool carriageReturn = false;
    while (timer.elapsed() <= timeout) {
        if (_port->bytesAvailable() == 0) {
            (void)_port->waitForReadyRead(int(qBound(qint64(1), qint64(timeout - timer.elapsed()), qint64(100))));
            continue;
        }
        char c = 0;
        if (_port->read(&c, 1) != 1) {
            continue;
        }
        if (c == '\r') {
            carriageReturn = true;
            continue;
        }
        if (c == '\n' && carriageReturn) {
            return line;
        }
        carriageReturn = false;
        line.append(QLatin1Char(c));
    }
    return QString();
}

bool Bootloader::_getCommandResponse(int responseTimeoutMs)
{
    uint8_t response[2] = {0, 0};
    if (!_read(response, 2, responseTimeoutMs)) {
        _errorString.prepend(QStringLiteral("Get Command Response: "));
        return false;
    }
    if (response[0] != PROTO_INSYNC) {
        _errorString = tr("Invalid sync response: 0x%1 0x%2").arg(hex2(response[0]), hex2(response[1]));
        return false;
    }
    if (response[1] == PROTO_OK) {
        return true;
    }
    if (response[1] == PROTO_BAD_SILICON_REV) {
        _errorString = tr("This board is using a microcontroller with faulty silicon and an incorrect configuration "
                          "and should be put out of service.");
        return false;
    }
    QString responseCode = tr("Unknown response code");
    if (response[1] == PROTO_FAILED) {
        responseCode = QStringLiteral("PROTO_FAILED");
    } else if (response[1] == PROTO_INVALID) {
        responseCode = QStringLiteral("PROTO_INVALID");
    }
    _errorString = tr("Command failed: 0x%1 (%2)").arg(hex2(response[1]), responseCode);
    return false;
}

bool Bootloader::_sendCommand(uint8_t cmd, int responseTimeoutMs)
{
    const uint8_t buf[2] = {cmd, PROTO_EOC};
    if (!_write(buf, 2)) {
        _errorString.prepend(QStringLiteral("Send Command: "));
        return false;
    }
    _flush();
    if (!_getCommandResponse(responseTimeoutMs)) {
        _errorString.prepend(QStringLiteral("Send Command: "));
        return false;
    }
    return true;
}

bool Bootloader::_sync()
{
    _discardInput();
    for (int i = 0; i < 3; i++) {
        if (_sendCommand(PROTO_GET_SYNC, syncTimeoutMs)) {
            _inBootloaderMode = true;
            return true;
        }
        _errorString.prepend(QStringLiteral("Sync: "));
    }
    return false;
}

bool Bootloader::_getDeviceInfo(uint8_t param, uint32_t &value)
{
    const uint8_t buf[3] = {PROTO_GET_DEVICE, param, PROTO_EOC};
    uint8_t bytes[4] = {0, 0, 0, 0};
    if (!_write(buf, 3) || (_flush(), !_read(bytes, 4, syncTimeoutMs)) || !_getCommandResponse(syncTimeoutMs)) {
        _errorString.prepend(QStringLiteral("Get Device: "));
        return false;
    }
    value = uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
    return true;
}

bool Bootloader::_getRadioBoardInfo(uint32_t &boardID)
{
    if (_sync()) {
        qCDebug(FirmwareUpgradeLog) << "Radio in bootloader mode already";
        const uint8_t buf[2] = {PROTO_GET_DEVICE, PROTO_EOC};
        uint8_t bytes[2] = {0, 0};
        if (!_write(buf, 2) || (_flush(), !_read(bytes, 2, syncTimeoutMs)) || !_getCommandResponse(syncTimeoutMs)) {
            _errorString.prepend(tr("Get Board Id: "));
            return false;
        }
        boardID = bytes[0];
        return true;
    }

    qCDebug(FirmwareUpgradeLog) << "Radio in normal mode";
    _discardInput();
    _port->setBaudRate(QSerialPort::Baud57600);
    if (!_write(QByteArrayLiteral("+++"))) {
        return false;
    }
    _flush();
    if (!_waitForInput(syncTimeoutMs)) {
        _errorString = tr("Unable to put radio into command mode +++");
        return false;
    }
    if (!_port->readAll().contains("OK")) {
        _errorString = tr("Radio did not respond to command mode");
        return false;
    }
    if (!_write(QByteArrayLiteral("ATI2\r\n"))) {
        return false;
    }
    _flush();
    if (_readLine(syncTimeoutMs) != QLatin1String("ATI2")) {
        _errorString = tr("Radio did not respond to ATI2 command");
        return false;
    }
    bool ok = false;
    const int id = _readLine(syncTimeoutMs).toInt(&ok);
    if (!ok || id < 0) {
        _errorString = tr("Radio did not return board id");
        return false;
    }
    boardID = uint32_t(id);
    return true;
}

bool Bootloader::getBoardInfo(uint32_t &bootloaderVersion, uint32_t &boardID, uint32_t &flashSize)
{
    bool ok = false;
    if (_sikRadio) {
        ok = _getRadioBoardInfo(_boardID);
    } else if (_sync() && _getDeviceInfo(INFO_BL_REV, _bootloaderVersion)) {
        if (_bootloaderVersion < BL_REV_MIN || _bootloaderVersion > BL_REV_MAX) {
            _errorString = tr("Found unsupported bootloader version: %1").arg(_bootloaderVersion);
        } else if (_getDeviceInfo(INFO_BOARD_ID, _boardID) && _getDeviceInfo(INFO_FLASH_SIZE, _boardFlashSize)) {
            // fmuv2 hardware with the larger flash is an fmuv3.
            if (_boardID == 9 && _bootloaderVersion >= 5 && _boardFlashSize > 0xFC000) {
                _boardID = 255;
            }
            ok = true;
        }
    }
    if (!ok) {
        qCDebug(FirmwareUpgradeLog) << "getBoardInfo failed:" << _errorString;
        _errorString.prepend(tr("Get Board Info: "));
        return false;
    }
    bootloaderVersion = _bootloaderVersion;
    boardID = _boardID;
    flashSize = _boardFlashSize;
    return true;
}

bool Bootloader::prepareFlash()
{
    if (!_sikRadio || _inBootloaderMode) {
        return true;
    }
    if (!_write(QByteArrayLiteral("AT&UPDATE\r\n"))) {
        return false;
    }
    _flush();
    if (!_waitForInput(1500)) {
        _errorString = tr("Unable to reboot radio (ready read)");
        return false;
    }
    _port->setBaudRate(QSerialPort::Baud115200);
    return _sync();
}

bool Bootloader::erase()
{
    if (!_sendCommand(PROTO_CHIP_ERASE, eraseTimeoutMs)) {
        _errorString = tr("Erase failed: %1").arg(_errorString);
        return false;
    }
    return true;
}

bool Bootloader::program(const FirmwareImage *image)
{
    return image->isBinary() ? _binProgram(image) : _ihxProgram(image);
}

bool Bootloader::_openFirmwareFile(QFile &file)
{
    if (!file.open(QIODevice::ReadOnly)) {
        _errorString = tr("Unable to open firmware file %1: %2").arg(file.fileName(), file.errorString());
        return false;
    }
    return true;
}

bool Bootloader::_binProgram(const FirmwareImage *image)
{
    QFile firmwareFile(image->binaryFilePath());
    if (!_openFirmwareFile(firmwareFile)) {
        return false;
    }
    const uint32_t imageSize = uint32_t(firmwareFile.size());
    uint8_t imageBuf[PROG_MULTI_MAX];
    uint32_t bytesSent = 0;
    _imageCRC = 0;

    while (bytesSent < imageSize) {
        const int bytesToSend = int(qMin<uint32_t>(PROG_MULTI_MAX, imageSize - bytesSent));
        const qint64 bytesRead = firmwareFile.read(reinterpret_cast<char *>(imageBuf), bytesToSend);
        if (bytesRead != bytesToSend) {
            _errorString = tr("Firmware file read failed: %1").arg(firmwareFile.errorString());
            return false;
        }
        const bool sent = _write(PROTO_PROG_MULTI) && _write(uint8_t(bytesToSend)) && _write(imageBuf, bytesToSend)
                          && _write(PROTO_EOC) && (_flush(), _getCommandResponse(syncTimeoutMs));
        if (!sent) {
            _errorString = tr("Flash failed: %1 at address 0x%2").arg(_errorString, hex8(bytesSent));
            return false;
        }
        _imageCRC = Zvt::crc32(imageBuf, unsigned(bytesToSend), _imageCRC);
        bytesSent += uint32_t(bytesToSend);
        emit updateProgress(int(bytesSent), int(imageSize));
    }
    firmwareFile.close();

    // The board's CRC covers the whole flash, erased to 0xFF past the image.
    const QByteArray erased(PROG_MULTI_MAX * 16, char(0xFF));
    while (bytesSent < _boardFlashSize) {
        const unsigned n = unsigned(qMin<uint32_t>(uint32_t(erased.size()), _boardFlashSize - bytesSent));
        _imageCRC = Zvt::crc32(reinterpret_cast<const quint8 *>(erased.constData()), n, _imageCRC);
        bytesSent += n;
    }
    return true;
}

bool Bootloader::_loadAddress(uint16_t address)
{
    const uint8_t buf[4] = {PROTO_LOAD_ADDRESS, uint8_t(address & 0xFF), uint8_t((address >> 8) & 0xFF), PROTO_EOC};
    if (!_write(buf, 4)) {
        return false;
    }
    _flush();
    return _getCommandResponse(syncTimeoutMs);
}

bool Bootloader::_ihxForEachChunk(const FirmwareImage *image, bool verifying, int chunkMax, const HexChunk &chunk)
{
    uint32_t bytesDone = 0;
    for (int index = 0; index < image->hexBlockCount(); index++) {
        uint16_t address = 0;
        QByteArray bytes;
        if (!image->hexBlock(index, address, bytes)) {
            _errorString = tr("Unable to retrieve block from ihx: index %1").arg(index);
            return false;
        }
        qCDebug(verifying ? FirmwareUpgradeLog : FirmwareUpgradeVerboseLog)
            << QStringLiteral("Bootloader::%1 - address:0x%2 size:%3 block:%4")
                   .arg(verifying ? QStringLiteral("_ihxVerifyBytes") : QStringLiteral("_ihxProgram"), hex8(address))
                   .arg(bytes.size())
                   .arg(index);
        if (!_loadAddress(address)) {
            _errorString = verifying ? tr("Unable to set read start address: 0x%2").arg(hex8(address))
                                     : tr("Unable to set flash start address: 0x%2").arg(hex8(address));
            return false;
        }
        for (qsizetype offset = 0; offset < bytes.size(); offset += chunkMax) {
            const int n = int(qMin<qsizetype>(chunkMax, bytes.size() - offset));
            if (!chunk(address, reinterpret_cast<const uint8_t *>(bytes.constData() + offset), offset, n)) {
                return false;
            }
            bytesDone += uint32_t(n);
            emit updateProgress(int(bytesDone), int(image->imageSize()));
        }
    }
    return true;
}

bool Bootloader::_ihxProgram(const FirmwareImage *image)
{
    return _ihxForEachChunk(image, false, PROG_MULTI_MAX, [this](uint16_t address, const uint8_t *bytes, qsizetype, int n) {
        const bool sent = _write(PROTO_PROG_MULTI) && _write(uint8_t(n)) && _write(bytes, n) && _write(PROTO_EOC)
                          && (_flush(), _getCommandResponse(syncTimeoutMs));
        if (!sent) {
            _errorString = tr("Flash failed: %1 at address 0x%2").arg(_errorString, hex8(address));
        }
        return sent;
    });
}

bool Bootloader::verify(const FirmwareImage *image)
{
    bool ret = false;
    if (!image->isBinary()) {
        ret = _ihxVerifyBytes(image);
    } else if (_bootloaderVersion <= 2) {
        ret = _binVerifyBytes(image);
    } else {
        ret = _verifyCRC();
    }
    (void)reboot();
    return ret;
}

bool Bootloader::_binVerifyBytes(const FirmwareImage *image)
{
    QFile firmwareFile(image->binaryFilePath());
    if (!_openFirmwareFile(firmwareFile)) {
        return false;
    }
    const uint32_t imageSize = uint32_t(firmwareFile.size());
    if (!_sendCommand(PROTO_CHIP_VERIFY, syncTimeoutMs)) {
        return false;
    }
    uint8_t fileBuf[READ_MULTI_MAX];
    uint32_t bytesVerified = 0;
    while (bytesVerified < imageSize) {
        const int n = int(qMin<uint32_t>(READ_MULTI_MAX, imageSize - bytesVerified));
        if (firmwareFile.read(reinterpret_cast<char *>(fileBuf), n) != n) {
            _errorString = tr("Firmware file read failed: %1").arg(firmwareFile.errorString());
            return false;
        }
        if (!_readBack(fileBuf, n, bytesVerified, bytesVerified)) {
            return false;
        }
        bytesVerified += uint32_t(n);
        emit updateProgress(int(bytesVerified), int(imageSize));
    }
    firmwareFile.close();
    return true;
}

bool Bootloader::_ihxVerifyBytes(const FirmwareImage *image)
{
    return _ihxForEachChunk(image, true, READ_MULTI_MAX, [this](uint16_t address, const uint8_t *bytes, qsizetype offset, int n) {
        return _readBack(bytes, n, address, address + uint32_t(offset));
    });
}

bool Bootloader::_readBack(const uint8_t *expected, int n, uint32_t readAddress, uint32_t compareAddress)
{
    uint8_t readBuf[READ_MULTI_MAX];
    const uint8_t cmd[3] = {PROTO_READ_MULTI, uint8_t(n), PROTO_EOC};
    if (!_write(cmd, 3) || (_flush(), !_read(readBuf, n, syncTimeoutMs)) || !_getCommandResponse(syncTimeoutMs)) {
        _errorString = tr("Read failed: %1 at address: 0x%2").arg(_errorString, hex8(readAddress));
        return false;
    }
    for (int i = 0; i < n; i++) {
        if (expected[i] != readBuf[i]) {
            _errorString = tr("Compare failed: expected(0x%1) actual(0x%2) at address: 0x%3")
                               .arg(hex2(expected[i]), hex2(readBuf[i]), hex8(compareAddress + uint32_t(i)));
            return false;
        }
    }
    return true;
}

bool Bootloader::_verifyCRC()
{
    const uint8_t buf[2] = {PROTO_GET_CRC, PROTO_EOC};
    uint8_t bytes[4] = {0, 0, 0, 0};
    if (!_write(buf, 2) || (_flush(), !_read(bytes, 4, crcTimeoutMs)) || !_getCommandResponse(syncTimeoutMs)) {
        return false;
    }
    const uint32_t flashCRC = uint32_t(bytes[0]) | (uint32_t(bytes[1]) << 8) | (uint32_t(bytes[2]) << 16) | (uint32_t(bytes[3]) << 24);
    if (flashCRC != _imageCRC) {
        _errorString = tr("CRC mismatch: board(0x%1) file(0x%2)")
                           .arg(flashCRC, 4, 16, QLatin1Char('0'))
                           .arg(_imageCRC, 4, 16, QLatin1Char('0'));
        return false;
    }
    return true;
}

bool Bootloader::reboot()
{
    bool success = false;
    if (!_sikRadio || _inBootloaderMode) {
        qCDebug(FirmwareUpgradeLog) << "reboot";
        success = _write(PROTO_REBOOT) && _write(PROTO_EOC);
    } else {
        qCDebug(FirmwareUpgradeLog) << "reboot ATZ";
        _discardInput();
        success = _write(QByteArrayLiteral("ATZ\r\n"));
    }
    _flush();
    if (success) {
        _sleepMs(settleMs);
    }
    return success;
}
