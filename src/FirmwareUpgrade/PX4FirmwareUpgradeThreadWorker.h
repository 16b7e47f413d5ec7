#pragma once

#include "PX4FirmwareUpgradeThreadSignals.h"

class Bootloader;
class FirmwareImage;
class PX4FirmwareUpgradeThreadController;
class QTimer;

// The flashing worker on its own thread: watches the serial ports for a flashable board, opens the bootloader of
// one that is plugged in during the search, and runs erase, program, verify and reboot.
class PX4FirmwareUpgradeThreadWorker : public PX4FirmwareUpgradeThreadSignals
{
    Q_OBJECT

public:
    explicit PX4FirmwareUpgradeThreadWorker(PX4FirmwareUpgradeThreadController *controller);
    ~PX4FirmwareUpgradeThreadWorker() override;

    /// Interval between two scans of the ports, in product milliseconds.
    static constexpr int findBoardIntervalMs = 500;

public slots:
    void _init();
    void _startFindBoardLoop();
    void _flash();
    void _cancel();
    void _reboot();

private slots:
    void _findBoardOnce();
    void _updateProgress(int curr, int total) { emit updateProgress(curr, total); }

private:
    bool _scanPortsForBoard(ZvtSerialPortInfo &portInfo, ZvtSerialPortInfo::BoardType &boardType, QString &boardName);
    bool _erase();
    using ImageStep = bool (Bootloader::*)(const FirmwareImage *);
    /// Announces starting, runs step with image and announces done; on failure logs and emits the error.
    bool _imageStep(const char *name, const QString &starting, ImageStep step, const FirmwareImage *image,
                    const QString &done);
    /// Reboots the board, closes its port and lets the bootloader go.
    void _releaseBootloader();

    PX4FirmwareUpgradeThreadController *_controller = nullptr;
    Bootloader *_bootloader = nullptr;
    QTimer *_findBoardTimer = nullptr;
    bool _boardPresent = false;
    bool _findBoardFirstAttempt = true;
    ZvtSerialPortInfo _foundBoardPortInfo;
};
