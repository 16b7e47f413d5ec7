#include "PX4FirmwareUpgradeThreadController.h"
#include "FirmwareUpgradeLog.h"
#include "PX4FirmwareUpgradeThreadWorker.h"
#include "ZvtThreadStartHook.h"

#include <QtCore/QThread>

PX4FirmwareUpgradeThreadController::PX4FirmwareUpgradeThreadController(QObject *parent)
    : PX4FirmwareUpgradeThreadSignals(parent)
    , _worker(new PX4FirmwareUpgradeThreadWorker(this))
    , _workerThread(new QThread(this))
{
    (void)qRegisterMetaType<ZvtSerialPortInfo>("ZvtSerialPortInfo");
    _workerThread->setObjectName(QStringLiteral("PX4FirmwareUpgrade"));
    _worker->moveToThread(_workerThread);
    ZvtThreadStartHook::watch(_workerThread);
    // The worker has no parent: it is deleted on its own thread as that ends (a deferred delete posted there was
    // never run).
    (void)connect(_workerThread, &QThread::finished, _worker, [worker = _worker]() { delete worker; },
                  Qt::DirectConnection);
    relay(_worker, this);

    (void)connect(this, &PX4FirmwareUpgradeThreadController::_initThreadWorker, _worker, &PX4FirmwareUpgradeThreadWorker::_init);
    (void)connect(this, &PX4FirmwareUpgradeThreadController::_startFindBoardLoopOnThread, _worker,
                  &PX4FirmwareUpgradeThreadWorker::_startFindBoardLoop);
    (void)connect(this, &PX4FirmwareUpgradeThreadController::_flashOnThread, _worker, &PX4FirmwareUpgradeThreadWorker::_flash);
    (void)connect(this, &PX4FirmwareUpgradeThreadController::_cancel, _worker, &PX4FirmwareUpgradeThreadWorker::_cancel);
    (void)connect(this, &PX4FirmwareUpgradeThreadController::_rebootOnThread, _worker, &PX4FirmwareUpgradeThreadWorker::_reboot);

    _workerThread->start(QThread::InheritPriority);
    emit _initThreadWorker();
}

PX4FirmwareUpgradeThreadController::~PX4FirmwareUpgradeThreadController()
{
    _workerThread->quit();
    _workerThread->wait();
    delete _workerThread;
}

void PX4FirmwareUpgradeThreadController::findBoard()
{
    qCDebug(FirmwareUpgradeLog) << "PX4FirmwareUpgradeThreadController::findBoard";
    emit _startFindBoardLoopOnThread();
}

void PX4FirmwareUpgradeThreadController::flash(const FirmwareImage *image)
{
    _image = image;
    emit _flashOnThread();
}

void PX4FirmwareUpgradeThreadController::cancel()
{
    qCDebug(FirmwareUpgradeLog) << "PX4FirmwareUpgradeThreadController::cancel";
    emit _cancel();
}
