#pragma once

#include "PX4FirmwareUpgradeThreadSignals.h"

class FirmwareImage;
class PX4FirmwareUpgradeThreadWorker;
class QThread;

// The GUI-thread face of the flashing worker: requests go to the worker thread as queued signals, and every
// signal of the worker comes back here on the GUI thread under the same name.
class PX4FirmwareUpgradeThreadController : public PX4FirmwareUpgradeThreadSignals
{
    Q_OBJECT

public:
    explicit PX4FirmwareUpgradeThreadController(QObject *parent = nullptr);
    ~PX4FirmwareUpgradeThreadController() override;

    void findBoard();
    /// Erases, programs, verifies and reboots the open board with image, which must stay alive meanwhile.
    void flash(const FirmwareImage *image);
    void cancel();
    const FirmwareImage *image() const { return _image; }

signals:
    // To the worker
    void _initThreadWorker();
    void _startFindBoardLoopOnThread();
    void _flashOnThread();
    void _cancel();
    void _rebootOnThread();

private:
    PX4FirmwareUpgradeThreadWorker *_worker = nullptr;
    QThread *_workerThread = nullptr;
    const FirmwareImage *_image = nullptr;
};
