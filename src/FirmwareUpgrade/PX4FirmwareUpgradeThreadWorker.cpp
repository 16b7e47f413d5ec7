#include "PX4FirmwareUpgradeThreadWorker.h"
#include "Bootloader.h"
#include "FirmwareImage.h"
#include "FirmwareUpgradeLog.h"
#include "PX4FirmwareUpgradeThreadController.h"
#include "ZvtTimerScale.h"

#include <QtCore/QTimer>

PX4FirmwareUpgradeThreadWorker::PX4FirmwareUpgradeThreadWorker(PX4FirmwareUpgradeThreadController *controller)
    : _controller(controller)
{
}

PX4FirmwareUpgradeThreadWorker::~PX4FirmwareUpgradeThreadWorker() = default;

void PX4FirmwareUpgradeThreadWorker::_init()
{
    // Made here so that it belongs to the worker thread.
    _findBoardTimer = new QTimer(this);
    _findBoardTimer->setSingleShot(true);
    _findBoardTimer->setInterval(ZvtTimerScale::ms(findBoardIntervalMs));
    (void)connect(_findBoardTimer, &QTimer::timeout, this, &PX4FirmwareUpgradeThreadWorker::_findBoardOnce);
}

void PX4FirmwareUpgradeThreadWorker::_startFindBoardLoop()
{
    _boardPresent = false;
    _findBoardFirstAttempt = true;
    _findBoardOnce();
}

void PX4FirmwareUpgradeThreadWorker::_findBoardOnce()
{
    qCDebug(FirmwareUpgradeVerboseLog) << "_findBoardOnce";
    ZvtSerialPortInfo portInfo;
    ZvtSerialPortInfo::BoardType boardType = ZvtSerialPortInfo::BoardTypeUnknown;
    QString boardName;

    if (!_scanPortsForBoard(portInfo, boardType, boardName)) {
        if (_boardPresent) {
            _boardPresent = false;
            qCDebug(FirmwareUpgradeLog) << "Board gone";
            emit boardGone();
        } else if (_findBoardFirstAttempt) {
            emit noBoardFound();
        }
        _findBoardFirstAttempt = false;
        _findBoardTimer->start();
        return;
    }

    if (_boardPresent) {
        _findBoardFirstAttempt = false;
        _findBoardTimer->start();
        return;
    }

    _boardPresent = true;
    _foundBoardPortInfo = portInfo;
    emit foundBoard(_findBoardFirstAttempt, portInfo, boardType, boardName);
    if (_findBoardFirstAttempt) {
        // Plugged in before the search: the user is asked to plug it in again, so that it is in its bootloader.
        _findBoardFirstAttempt = false;
        _findBoardTimer->start();
        return;
    }

    if (_bootloader) {
        _releaseBootloader();
    }
    _bootloader = new Bootloader(boardType == ZvtSerialPortInfo::BoardTypeSiKRadio, this);
    (void)connect(_bootloader, &Bootloader::updateProgress, this, &PX4FirmwareUpgradeThreadWorker::_updateProgress);
    if (!_bootloader->open(portInfo.portName())) {
        emit error(_bootloader->errorString());
        return;
    }
    uint32_t bootloaderVersion = 0;
    uint32_t boardId = 0;
    uint32_t flashSize = 0;
    if (_bootloader->getBoardInfo(bootloaderVersion, boardId, flashSize)) {
        emit foundBoardInfo(int(bootloaderVersion), int(boardId), int(flashSize));
    } else {
        emit error(_bootloader->errorString());
    }
}

bool PX4FirmwareUpgradeThreadWorker::_scanPortsForBoard(ZvtSerialPortInfo &portInfo, ZvtSerialPortInfo::BoardType &boardType,
                                                        QString &boardName)
{
    const QList<ZvtSerialPortInfo> ports = ZvtSerialPortInfo::availablePorts();
    for (const ZvtSerialPortInfo &info : ports) {
        (void)info.getBoardInfo(boardType, boardName);
        qCDebug(FirmwareUpgradeVerboseLog) << "Serial Port --------------";
        qCDebug(FirmwareUpgradeVerboseLog) << "\tboard type" << boardType;
        qCDebug(FirmwareUpgradeVerboseLog) << "\tboard name" << boardName;
        qCDebug(FirmwareUpgradeVerboseLog) << "\tmanufacturer:" << info.manufacturer();
        qCDebug(FirmwareUpgradeVerboseLog) << "\tport name:" << info.portName();
        qCDebug(FirmwareUpgradeVerboseLog) << "\tdescription:" << info.description();
        qCDebug(FirmwareUpgradeVerboseLog) << "\tsystem location:" << info.systemLocation();
        qCDebug(FirmwareUpgradeVerboseLog) << "\tvendor ID:" << info.vendorIdentifier();
        qCDebug(FirmwareUpgradeVerboseLog) << "\tproduct ID:" << info.productIdentifier();
        if (info.isFlashableBoard()) {
            portInfo = info;
            return true;
        }
    }
    return false;
}

void PX4FirmwareUpgradeThreadWorker::_flash()
{
    qCDebug(FirmwareUpgradeLog) << "PX4FirmwareUpgradeThreadWorker::_flash";
    const FirmwareImage *image = _controller->image();
    // Only an open, identified board is flashed: an image handed over after a cancel finds none.
    if (!_bootloader || !_bootloader->isOpen() || !image) {
        emit error(tr("No board is ready for flashing"));
        return;
    }
    if (!_bootloader->prepareFlash()) {
        emit error(_bootloader->errorString());
        return;
    }
    if (!_erase()) {
        _releaseBootloader();
        return;
    }

    if (!_imageStep("Program", tr("Programming new version..."), &Bootloader::program, image, QStringLiteral("Program complete"))
        || !_imageStep("Verify", tr("Verifying program..."), &Bootloader::verify, image, tr("Verify complete"))) {
        _releaseBootloader();
        return;
    }

    emit status(tr("Rebooting board"));
    _releaseBootloader();
    emit flashComplete();
}

bool PX4FirmwareUpgradeThreadWorker::_erase()
{
    qCDebug(FirmwareUpgradeLog) << "PX4FirmwareUpgradeThreadWorker::_erase";
    emit eraseStarted();
    emit status(tr("Erasing previous program..."));
    if (_bootloader->erase()) {
        qCDebug(FirmwareUpgradeLog) << "Erase complete";
        emit status(tr("Erase complete"));
        emit eraseComplete();
        return true;
    }
    qCDebug(FirmwareUpgradeLog) << "Erase failed:" << _bootloader->errorString();
    emit error(_bootloader->errorString());
    return false;
}

bool PX4FirmwareUpgradeThreadWorker::_imageStep(const char *name, const QString &starting, ImageStep step,
                                                const FirmwareImage *image, const QString &done)
{
    emit status(starting);
    if (!(_bootloader->*step)(image)) {
        qCDebug(FirmwareUpgradeLog) << name << "failed:" << _bootloader->errorString();
        emit error(_bootloader->errorString());
        return false;
    }
    qCDebug(FirmwareUpgradeLog) << name << "complete";
    emit status(done);
    return true;
}

void PX4FirmwareUpgradeThreadWorker::_releaseBootloader()
{
    (void)_bootloader->reboot();
    _bootloader->close();
    _bootloader->deleteLater();
    _bootloader = nullptr;
}

void PX4FirmwareUpgradeThreadWorker::_cancel()
{
    qCDebug(FirmwareUpgradeVerboseLog) << "_cancel";
    if (_bootloader) {
        _releaseBootloader();
    }
}

void PX4FirmwareUpgradeThreadWorker::_reboot()
{
    if (_bootloader) {
        (void)_bootloader->reboot();
    }
}
