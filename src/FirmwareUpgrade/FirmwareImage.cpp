#include "FirmwareImage.h"
#include "CompInfoParam.h"
#include "FirmwareUpgradeLog.h"
#include "JsonHelper.h"
#include "ZvtAppServices.h"
#include "ZvtZlib.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTextStream>

#include <cmath>

namespace {

/// The whole-number value of a JSON number, 0 for anything else.
qint64 jsonInteger(const QJsonValue &value)
{
    const double number = value.toDouble();
    // Beyond the range of qint64 (or not a number at all) the conversion itself is undefined.
    if (!value.isDouble() || !(std::fabs(number) < 9223372036854775808.0) || number != std::trunc(number)) {
        return 0;
    }
    return qint64(number);
}

/// Reads count bytes of hexadecimal digits at position in line; false when too short or not hexadecimal.
bool readHex(const QString &line, qsizetype &position, int digits, uint &value)
{
    if (position + digits > line.size()) {
        return false;
    }
    bool ok = false;
    const QString field = line.mid(position, digits);
    for (const QChar c : field) {
        if (!isxdigit(c.toLatin1())) {
            return false;
        }
    }
    value = field.toUInt(&ok, 16);
    position += digits;
    return ok;
}

} // namespace

FirmwareImage::FirmwareImage(QObject *parent)
    : QObject(parent)
{
}

bool FirmwareImage::load(const QString &imageFilename, uint32_t boardId)
{
    _imageSize = 0;
    _boardId = boardId;

    if (imageFilename.endsWith(QLatin1String(".bin"))) {
        _binaryFormat = true;
        return _binLoad(imageFilename);
    }
    if (imageFilename.endsWith(QLatin1String(".px4")) || imageFilename.endsWith(QLatin1String(".apj"))) {
        _binaryFormat = true;
        return _jsonLoad(imageFilename);
    }
    if (imageFilename.endsWith(QLatin1String(".ihx"))) {
        _binaryFormat = false;
        return _ihxLoad(imageFilename);
    }
    emit statusMessage(QStringLiteral("Unsupported file format"));
    return false;
}

bool FirmwareImage::hexBlock(int index, uint16_t &address, QByteArray &bytes) const
{
    address = 0;
    bytes.clear();
    if (index < 0 || index >= _ihxBlocks.size()) {
        return false;
    }
    address = _ihxBlocks[index].address;
    bytes = _ihxBlocks[index].bytes;
    return true;
}

bool FirmwareImage::_binLoad(const QString &imageFilename)
{
    QFile binFile(imageFilename);
    if (!binFile.open(QIODevice::ReadOnly)) {
        emit statusMessage(tr("Unabled to open firmware file %1, %2").arg(imageFilename, binFile.errorString()));
        return false;
    }
    _imageSize = uint32_t(binFile.size());
    _binaryFile = imageFilename;
    binFile.close();
    return true;
}

bool FirmwareImage::_ihxLoad(const QString &imageFilename)
{
    _imageSize = 0;
    _ihxBlocks.clear();

    QFile ihxFile(imageFilename);
    if (!ihxFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        emit statusMessage(QStringLiteral("Unable to open firmware file %1, error: %2").arg(imageFilename, ihxFile.errorString()));
        return false;
    }
    QTextStream stream(&ihxFile);
    int lineNumber = 0;
    while (true) {
        const QString line = stream.readLine();
        lineNumber++;
        if (!line.startsWith(QLatin1Char(':'))) {
            emit statusMessage(QStringLiteral("Incorrectly formatted .ihx file, line does not begin with :"));
            return false;
        }

        qsizetype position = 1;
        uint count = 0, address = 0, type = 0, checksum = 0;
        QByteArray data;
        bool ok = readHex(line, position, 2, count) && readHex(line, position, 4, address) && readHex(line, position, 2, type);
        for (uint i = 0; ok && i < count; i++) {
            uint byte = 0;
            ok = readHex(line, position, 2, byte);
            data.append(char(byte));
        }
        ok = ok && readHex(line, position, 2, checksum);
        if (!ok) {
            emit statusMessage(tr("Incorrectly formatted line in .ihx file, line too short"));
            return false;
        }

        // The record's bytes and its checksum add up to 0 modulo 256: a damaged line is never flashed.
        uint sum = count + (address >> 8) + (address & 0xFF) + type + checksum;
        for (const char byte : std::as_const(data)) {
            sum += uint8_t(byte);
        }
        if ((sum & 0xFF) != 0) {
            emit statusMessage(tr("Incorrect checksum in .ihx file, line %1").arg(lineNumber));
            return false;
        }

        if (type == 1) {
            qCDebug(FirmwareUpgradeLog) << "_ihxLoad - EOF";
            return true;
        }
        if (type != 0) {
            emit statusMessage(tr("Unsupported record type in file: %1").arg(type));
            return false;
        }

        if (!_ihxBlocks.isEmpty() && address == uint(_ihxBlocks.last().address) + uint(_ihxBlocks.last().bytes.size())) {
            _ihxBlocks.last().bytes.append(data);
        } else {
            _ihxBlocks.append(IhxBlock{uint16_t(address), data});
            qCDebug(FirmwareUpgradeVerboseLog) << QStringLiteral("_ihxLoad - new block - address:%1 size:%2 block:%3")
                                                      .arg(address).arg(data.size()).arg(_ihxBlocks.size() - 1);
        }
        _imageSize += count;
    }
}

bool FirmwareImage::_jsonLoad(const QString &imageFilename)
{
    QFile jsonFile(imageFilename);
    if (!jsonFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        emit statusMessage(tr("Unable to open firmware file %1, error: %2").arg(imageFilename, jsonFile.errorString()));
        return false;
    }
    const QByteArray jsonBytes = jsonFile.readAll();
    jsonFile.close();

    QJsonParseError parseError;
    const QJsonDocument doc = QJsonDocument::fromJson(jsonBytes, &parseError);
    if (parseError.error != QJsonParseError::NoError || !doc.isObject()) {
        emit statusMessage(tr("Supplied file is not a valid JSON document"));
        return false;
    }
    const QJsonObject json = doc.object();

    QString errorString;
    const QStringList requiredKeys = {QStringLiteral("board_id"), QStringLiteral("image"), QStringLiteral("image_size")};
    if (!JsonHelper::validateRequiredKeys(json, requiredKeys, errorString)) {
        emit statusMessage(tr("Firmware file missing required key: %1").arg(errorString));
        return false;
    }
    const QStringList keys = {QStringLiteral("board_id"), QStringLiteral("parameter_xml_size"),
                              QStringLiteral("parameter_xml"), QStringLiteral("airframe_xml_size"),
                              QStringLiteral("airframe_xml"), QStringLiteral("image_size"), QStringLiteral("image"),
                              QStringLiteral("mav_autopilot")};
    const QList<QJsonValue::Type> types = {QJsonValue::Double, QJsonValue::Double, QJsonValue::String,
                                           QJsonValue::Double, QJsonValue::String, QJsonValue::Double,
                                           QJsonValue::String, QJsonValue::Double};
    if (!JsonHelper::validateKeyTypes(json, keys, types, errorString)) {
        emit statusMessage(tr("Firmware file has invalid key: %1").arg(errorString));
        return false;
    }

    const qint64 firmwareBoardId = jsonInteger(json.value(QStringLiteral("board_id")));
    if (firmwareBoardId != _boardId && !(_boardId == 255 && firmwareBoardId == 9)) {
        emit statusMessage(tr("Downloaded firmware board id does not match hardware board id: %1 != %2")
                               .arg(firmwareBoardId).arg(_boardId));
        return false;
    }

    const QJsonValue autopilot = json.value(QStringLiteral("mav_autopilot"));
    emit statusMessage(QStringLiteral("MAV_AUTOPILOT = %1").arg(autopilot.isUndefined() ? 12 : jsonInteger(autopilot)));

    QByteArray metaData;
    if (_decompressKey(json, jsonBytes, QStringLiteral("parameter_xml_size"), QStringLiteral("parameter_xml"), metaData)) {
        _writeMetaData(metaData, ZvtAppServices::cachedParameterMetaDataFile(),
                       tr("Unable to open parameter meta data file %1 for writing, error: %2"),
                       tr("Write failed for parameter meta data file, error: %1"), true);
    }
    if (_decompressKey(json, jsonBytes, QStringLiteral("airframe_xml_size"), QStringLiteral("airframe_xml"), metaData)) {
        _writeMetaData(metaData, ZvtAppServices::cachedAirframeMetaDataFile(),
                       tr("Unable to open airframe meta data file %1 for writing, error: %2"),
                       tr("Write failed for airframe meta data file, error: %1"), false);
    }

    QByteArray image;
    _imageSize = uint32_t(qBound<qint64>(0, jsonInteger(json.value(QStringLiteral("image_size"))), UINT32_MAX));
    if (!_decompressKey(json, jsonBytes, QStringLiteral("image_size"), QStringLiteral("image"), image)) {
        return false;
    }
    // The bootloader programs whole words.
    while (image.size() % 4 != 0) {
        image.append(char(0xFF));
    }

    const QString decompressFilename = QFileInfo(imageFilename).dir().absoluteFilePath(QString::fromLatin1(decompressedImageName));
    QFile decompressFile(decompressFilename);
    if (!decompressFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        emit statusMessage(tr("Unable to open decompressed file %1 for writing, error: %2")
                               .arg(decompressFilename, decompressFile.errorString()));
        return false;
    }
    if (decompressFile.write(image) != image.size()) {
        emit statusMessage(tr("Write failed for decompressed image file, error: %1").arg(decompressFile.errorString()));
        return false;
    }
    decompressFile.close();
    _binaryFile = decompressFilename;
    return true;
}

void FirmwareImage::_writeMetaData(const QByteArray &bytes, const QString &path, const QString &openError,
                                   const QString &writeError, bool cacheParameters)
{
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        emit statusMessage(openError.arg(path, file.errorString()));
        return;
    }
    if (file.write(bytes) != bytes.size()) {
        emit statusMessage(writeError.arg(file.errorString()));
        file.close();
        file.remove();
        return;
    }
    file.close();
    if (cacheParameters) {
        CompInfoParam::cacheMetaDataFile(path);
    }
}

bool FirmwareImage::_decompressKey(const QJsonObject &jsonObject, const QByteArray &jsonDocBytes, const QString &sizeKey,
                                   const QString &bytesKey, QByteArray &decompressedBytes)
{
    decompressedBytes.clear();
    if (!jsonObject.contains(sizeKey)) {
        emit statusMessage(QStringLiteral("Firmware file missing %1 key").arg(sizeKey));
        return false;
    }
    const qint64 decompressedSize = jsonInteger(jsonObject.value(sizeKey));
    // A declared size is capped before anything is inflated.
    if (decompressedSize <= 0 || decompressedSize > maxDecompressedSize) {
        emit statusMessage(tr("Firmware file has invalid decompressed size for %1").arg(sizeKey));
        return false;
    }

    // The compressed text is taken from the raw file: the JSON parser's copy of a large string is not needed.
    const QString searchString = QStringLiteral("\"%1\": \"").arg(bytesKey);
    const QStringList parts = QString::fromUtf8(jsonDocBytes).split(searchString, Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (parts.size() == 1) {
        emit statusMessage(tr("Could not find compressed bytes for %1 in Firmware file").arg(bytesKey));
        return false;
    }
    const QStringList pieces = parts.last().split(QLatin1Char('"'), Qt::KeepEmptyParts, Qt::CaseSensitive);
    if (pieces.size() == 1) {
        emit statusMessage(tr("Incorrectly formed compressed bytes section for %1 in Firmware file").arg(bytesKey));
        return false;
    }

    const QByteArray compressed = QByteArray::fromBase64(pieces.first().toLatin1());
    QString inflateError;
    decompressedBytes = ZvtZlib::inflateZlib(compressed, decompressedSize, &inflateError);
    if (decompressedBytes.isEmpty()) {
        qCWarning(FirmwareUpgradeLog) << bytesKey << inflateError;
        emit statusMessage(tr("Firmware file has 0 length %1").arg(bytesKey));
        return false;
    }
    if (decompressedBytes.size() != decompressedSize) {
        emit statusMessage(tr("Size for decompressed %1 does not match stored size: Expected(%2) Actual(%3)")
                               .arg(bytesKey).arg(decompressedSize).arg(decompressedBytes.size()));
        decompressedBytes.clear();
        return false;
    }
    emit statusMessage(tr("Successfully decompressed %1").arg(bytesKey));
    return true;
}
