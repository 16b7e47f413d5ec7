// The exchange of the mission with the manager vehicle, and the pattern snapshot kept on its file system.
#include "MissionController.h"

#include "ComplexMissionItem.h"
#include "FTPManager.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "MissionItem.h"
#include "MissionManager.h"
#include "MissionSettingsItem.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "SimpleMissionItem.h"
#include "TakeoffMissionItem.h"
#include "Vehicle.h"
#include "ZvtMAVLink.h"
#include "ZvtTemporaryFile.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>

#include <cmath>
#include <memory>

Q_DECLARE_LOGGING_CATEGORY(MissionControllerLog)

const QString MissionController::snapshotVehicleUri = QStringLiteral("mftp:///mrv_complex_snapshot.json");
const QString MissionController::snapshotFileName = QStringLiteral("mrv_complex_snapshot.json");

namespace {

constexpr uint8_t kSnapshotComponent = 1;

QString &sharedSnapshot()
{
    static QString text;
    return text;
}

// The process-wide temporary directory, removed when the process ends: another station on the machine, or a
// user of the shared temporary folder, never sees or replaces the snapshot files.
QString tempDirectory()
{
    return sharedTempDirPath();
}

// The snapshot written for an upload, apart from the one a download brings.
const QString kUploadFileName = QStringLiteral("mrv_complex_snapshot-upload.json");

// Deletes the mission items of a list when it goes.
struct MissionItemList {
    QList<MissionItem *> items;
    ~MissionItemList() { qDeleteAll(items); }
};

} // namespace

QString MissionController::sharedSnapshotText()
{
    return sharedSnapshot();
}

QString MissionController::snapshotTempFolder()
{
    return tempDirectory();
}

// ---- Manager vehicle

void MissionController::_managerVehicleChanged(Vehicle *managerVehicle)
{
    _endSnapshotDownloadState();
    _endSnapshotUploadState();
    if (!_flyView) {
        sharedSnapshot().clear();
    }
    _snapshotPrefetchAttempted = false;
    _snapshotRestored = false;
    _vehicleChangedPending = true;
    _sendRequested = false;

    for (const QMetaObject::Connection &connection : std::as_const(_managerConnections)) {
        disconnect(connection);
    }
    _managerConnections.clear();
    _managerVehicle = managerVehicle;
    _missionManager = nullptr;
    if (!managerVehicle) {
        qWarning() << "MissionController::managerVehicleChanged managerVehicle=NULL";
        return;
    }
    _missionManager = qobject_cast<MissionManager *>(managerVehicle->missionManager());
    if (MissionManager *manager = _missionManager) {
        _managerConnections = {
            connect(manager, &PlanManager::newMissionItemsAvailable, this,
                    &MissionController::_newMissionItemsAvailableFromVehicle),
            connect(manager, &PlanManager::sendComplete, this, &MissionController::_managerSendComplete),
            connect(manager, &PlanManager::removeAllComplete, this, &MissionController::_managerRemoveAllComplete),
            connect(manager, &PlanManager::inProgressChanged, this, &MissionController::_inProgressChanged),
            connect(manager, &PlanManager::progressPctChanged, this, &MissionController::_progressPctChanged),
            connect(manager, &PlanManager::currentIndexChanged, this, &MissionController::_currentMissionIndexChanged),
            connect(manager, &PlanManager::lastCurrentIndexChanged, this, &MissionController::resumeMissionIndexChanged),
            connect(manager, &PlanManager::resumeMissionReady, this, &MissionController::resumeMissionReady),
            connect(manager, &PlanManager::resumeMissionUploadFail, this, &MissionController::resumeMissionUploadFail),
        };
    }
    _managerConnections.append(connect(managerVehicle, &Vehicle::defaultCruiseSpeedChanged, this,
                                       &MissionController::_recalcMissionFlightStatusSignal, Qt::QueuedConnection));
    _managerConnections.append(connect(managerVehicle, &Vehicle::defaultHoverSpeedChanged, this,
                                       &MissionController::_recalcMissionFlightStatusSignal, Qt::QueuedConnection));
    _managerConnections.append(connect(managerVehicle, &Vehicle::vehicleTypeChanged, this,
                                       &MissionController::complexMissionItemNamesChanged));
    _managerConnections.append(
        connect(managerVehicle, &Vehicle::coordinateChanged, this, &MissionController::_homeTerrainCheck));
    emit complexMissionItemNamesChanged();
    emit resumeMissionIndexChanged();
}

bool MissionController::syncInProgress() const
{
    return _missionManager && _missionManager->inProgress();
}

void MissionController::_inProgressChanged(bool inProgress)
{
    emit syncInProgressChanged(inProgress);
}

void MissionController::_progressPctChanged(double progressPct)
{
    if (progressPct != _progressPct) {
        _progressPct = progressPct;
        emit progressPctChanged(_progressPct);
    }
}

// ---- Snapshot transfers

void MissionController::_setSnapshotTransfer(bool active, double progress)
{
    _snapshotProgressPct = progress;
    emit snapshotTransferInProgressChanged(active);
    emit snapshotProgressPctChanged(progress);
    if (Vehicle *vehicle = _managerVehicle) {
        vehicle->setSnapshotTransferInProgress(active);
        vehicle->setSnapshotProgressPct(progress);
    }
}

void MissionController::_snapshotFtpCommandProgress(float progress)
{
    _snapshotProgressPct = progress;
    emit snapshotProgressPctChanged(_snapshotProgressPct);
    if (Vehicle *vehicle = _managerVehicle) {
        vehicle->setSnapshotProgressPct(_snapshotProgressPct);
    }
}

bool MissionController::_startSnapshotDownload(bool prefetchOnly)
{
    FTPManager *ftp = _managerVehicle ? _managerVehicle->ftpManager() : nullptr;
    if (!ftp || tempDirectory().isEmpty()) {
        return false;
    }
    _downloadVehicle = _managerVehicle;
    _downloadFtp = ftp;
    _downloadActive = true;
    _prefetchOnly = prefetchOnly;
    _setSnapshotTransfer(true, 0);
    _snapshotDownloadConnections = {
        connect(ftp, &FTPManager::downloadComplete, this, &MissionController::_complexSnapshotDownloadComplete),
        connect(ftp, &FTPManager::commandProgress, this, &MissionController::_snapshotFtpCommandProgress),
    };
    QFile::remove(QDir(tempDirectory()).filePath(snapshotFileName));
    if (ftp->download(kSnapshotComponent, snapshotVehicleUri, tempDirectory(), snapshotFileName, true)) {
        return true;
    }
    _endSnapshotDownloadState();
    _setSnapshotTransfer(false, 0);
    return false;
}

void MissionController::_endSnapshotDownloadState()
{
    for (const QMetaObject::Connection &connection : std::as_const(_snapshotDownloadConnections)) {
        disconnect(connection);
    }
    _snapshotDownloadConnections.clear();
    _downloadVehicle = nullptr;
    _downloadFtp = nullptr;
    _downloadActive = false;
    _prefetchOnly = false;
}

void MissionController::_endSnapshotUploadState()
{
    for (const QMetaObject::Connection &connection : std::as_const(_snapshotUploadConnections)) {
        disconnect(connection);
    }
    _snapshotUploadConnections.clear();
    _uploadVehicle = nullptr;
    _uploadFtp = nullptr;
    _uploadActive = false;
    _sendAfterUpload = false;
}

void MissionController::loadFromVehicle()
{
    if (_masterController && _masterController->offline()) {
        qWarning() << "MissionControllerLog::loadFromVehicle called while offline";
        return;
    }
    if (!_managerVehicle || !_missionManager) {
        qWarning() << "MissionControllerLog::loadFromVehicle called without active manager vehicle";
        return;
    }
    if (syncInProgress()) {
        qWarning() << "MissionControllerLog::loadFromVehicle called while syncInProgress";
        return;
    }
    _itemsRequested = true;
    _snapshotPrefetchAttempted = false;
    _snapshotRestored = false;
    if (!_flyView) {
        sharedSnapshot().clear();
    }
    if (_downloadActive) {
        return;
    }
    if (_startSnapshotDownload(false)) {
        return;
    }
    _missionManager->loadFromVehicle();
}

void MissionController::_complexSnapshotDownloadComplete(const QString &file, const QString &errorMsg)
{
    if (!_downloadActive || sender() != _downloadFtp) {
        return;
    }
    const bool prefetchOnly = _prefetchOnly;
    QPointer<Vehicle> vehicle = _downloadVehicle;
    _endSnapshotDownloadState();
    _setSnapshotTransfer(false, 0);
    if (errorMsg.isEmpty()) {
        QFile local(file.isEmpty() ? QDir(tempDirectory()).filePath(snapshotFileName) : file);
        if (local.open(QIODevice::ReadOnly)) {
            sharedSnapshot() = QString::fromUtf8(local.readAll());
        }
    } else {
        qCDebug(MissionControllerLog) << "Complex snapshot download finished with error:" << errorMsg;
    }
    if (prefetchOnly) {
        _newMissionItemsAvailableFromVehicle(false);
    } else if (vehicle) {
        if (auto *manager = qobject_cast<MissionManager *>(vehicle->missionManager())) {
            manager->loadFromVehicle();
        }
    }
}

void MissionController::_startSnapshotPrefetchOnly()
{
    if (_downloadActive) {
        return;
    }
    if (!_startSnapshotDownload(true)) {
        _newMissionItemsAvailableFromVehicle(false);
    }
}

bool MissionController::_hasPatterns() const
{
    for (int i = 1; _visualItems && i < _visualItems->count(); i++) {
        if (qobject_cast<ComplexMissionItem *>(_visualItems->get(i))
            && !qobject_cast<MissionSettingsItem *>(_visualItems->get(i))) {
            return true;
        }
    }
    return false;
}

void MissionController::sendToVehicle()
{
    if (_masterController && _masterController->offline()) {
        qWarning() << "MissionControllerLog::sendToVehicle called while offline";
        return;
    }
    if (!_managerVehicle || !_missionManager) {
        qWarning() << "MissionControllerLog::sendToVehicle called without active manager vehicle";
        return;
    }
    if (syncInProgress()) {
        qWarning() << "MissionControllerLog::sendToVehicle called while syncInProgress";
        return;
    }
    qCDebug(MissionControllerLog) << "MissionControllerLog::sendToVehicle";
    _sendAfterUpload = false;

    FTPManager *ftp = _managerVehicle->ftpManager();
    if (_hasPatterns() && ftp && !tempDirectory().isEmpty()) {
        QJsonObject mission;
        save(mission);
        MissionItemList generated;
        convertToMissionItems(_visualItems, generated.items, nullptr);
        QJsonArray items;
        for (const MissionItem *item : std::as_const(generated.items)) {
            QJsonObject object;
            item->save(object);
            items.append(object);
        }
        const QJsonObject snapshot{{QStringLiteral("mission"), mission}, {QStringLiteral("missionItems"), items}};
        const QString localPath = QDir(tempDirectory()).filePath(kUploadFileName);
        QFile local(localPath);
        const QByteArray bytes = QJsonDocument(snapshot).toJson(QJsonDocument::Compact);
        if (local.open(QIODevice::WriteOnly | QIODevice::Truncate) && local.write(bytes) == bytes.size()
            && local.flush()) {
            local.close();
            _snapshotUploadConnections = {
                connect(ftp, &FTPManager::uploadComplete, this, &MissionController::_complexSnapshotUploadComplete),
                connect(ftp, &FTPManager::commandProgress, this, &MissionController::_snapshotFtpCommandProgress),
            };
            _uploadVehicle = _managerVehicle;
            _uploadFtp = ftp;
            _uploadActive = true;
            _sendAfterUpload = true;
            _setSnapshotTransfer(true, 0);
            if (ftp->upload(kSnapshotComponent, snapshotVehicleUri, localPath)) {
                return;
            }
            _endSnapshotUploadState();
            _setSnapshotTransfer(false, 0);
        }
    }
    _writeItemsToVehicle();
}

void MissionController::_complexSnapshotUploadComplete(const QString & /*file*/, const QString &errorMsg)
{
    if (!_uploadActive || sender() != _uploadFtp) {
        return;
    }
    const bool send = _sendAfterUpload && _uploadVehicle && _uploadVehicle == _managerVehicle;
    _endSnapshotUploadState();
    _setSnapshotTransfer(false, 0);
    if (!errorMsg.isEmpty()) {
        qWarning() << "Complex snapshot upload finished with error:" << errorMsg;
    }
    if (send) {
        _writeItemsToVehicle();
    }
}

void MissionController::_writeItemsToVehicle()
{
    if (!_managerVehicle || !_missionManager) {
        return;
    }
    QList<MissionItem *> items;
    convertToMissionItems(_visualItems, items, nullptr);
    if (_missionManager->inProgress()) {
        qDeleteAll(items);
        return;
    }
    // The list turns clean when the vehicle has taken the items (_managerSendComplete), not before.
    _beginSend();
    _missionManager->writeMissionItems(items);
}

void MissionController::_managerSendComplete(bool error)
{
    _sectionSendComplete(error);
}

// ---- Items from the vehicle

bool MissionController::_restoreFromSnapshot(const QList<MissionItem *> &vehicleItems, bool vehicleStartsWithHome)
{
    QJsonDocument document = QJsonDocument::fromJson(sharedSnapshot().toUtf8());
    if (!document.isObject()) {
        qCDebug(MissionControllerLog) << "snapshotPayloadFromVehicleFileJson parse failed";
        return false;
    }
    const QJsonObject snapshot = document.object();
    if (!snapshot[QStringLiteral("mission")].isObject() || !snapshot[QStringLiteral("missionItems")].isArray()) {
        return false;
    }
    MissionItemList cached;
    for (const QJsonValue &value : snapshot[QStringLiteral("missionItems")].toArray()) {
        if (!value.isObject()) {
            qCDebug(MissionControllerLog) << "Cached mission item is not an object";
            return false;
        }
        auto *item = new MissionItem;
        cached.items.append(item);
        QString error;
        if (!item->load(value.toObject(), 0, error)) {
            return false;
        }
    }
    if (!missionItemsMatch(_managerVehicle, vehicleItems, vehicleStartsWithHome, cached.items)) {
        _logItemMismatch("snapshotMissionItems", vehicleItems, vehicleStartsWithHome, cached.items);
        return false;
    }
    auto *list = new QmlObjectListModel(this);
    QString error;
    const LoadSideState before = _loadSideState();
    if (!_loadJsonMissionFileV2(snapshot[QStringLiteral("mission")].toObject(), list, error)) {
        qCDebug(MissionControllerLog) << "Snapshot mission section does not load:" << error;
        _discardList(list);
        _restoreLoadSideState(before);
        return false;
    }
    // Any station may write the snapshot: the plan it holds must itself give the vehicle's items.
    MissionItemList generated;
    convertToMissionItems(list, generated.items, nullptr);
    if (!missionItemsMatch(_managerVehicle, vehicleItems, vehicleStartsWithHome, generated.items)) {
        _logItemMismatch("snapshotMission", vehicleItems, vehicleStartsWithHome, generated.items);
        _discardList(list);
        _restoreLoadSideState(before);
        return false;
    }
    _adoptLoadedItems(list);
    _missionItemCount = int(vehicleItems.count());
    emit missionItemCountChanged(_missionItemCount);
    setDirty(false);
    emit containsItemsChanged(containsItems());
    emit newItemsFromVehicle();
    _snapshotRestored = true;
    _snapshotPrefetchAttempted = _itemsRequested = _vehicleChangedPending = false;
    return true;
}

void MissionController::_rebuildFromVehicleItems(const QList<MissionItem *> &vehicleItems, bool vehicleStartsWithHome)
{
    if (_visualItems) {
        _detachVisualItems();
        _visualItems->clearAndDeleteContents();
        _visualItems->deleteLater();
    }
    _visualItems = nullptr;
    _settingsItem = nullptr;
    _takeoffMissionItem = nullptr;
    _currentPlanViewItem = nullptr;
    emit containsItemsChanged(false);

    auto *list = new QmlObjectListModel(this);
    _missionItemCount = int(vehicleItems.count());
    emit missionItemCountChanged(_missionItemCount);
    MissionSettingsItem *settings = _addSettingsItem(list);
    int first = 0;
    if (vehicleStartsWithHome) {
        const MissionItem *home = vehicleItems.first();
        if (home->param5() != 0 || home->param6() != 0) {
            settings->setInitialHomePosition(QGeoCoordinate(home->param5(), home->param6(), home->param7()));
        }
        first = 1;
    }
    for (int i = first; i < vehicleItems.count(); i++) {
        const MissionItem &missionItem = *vehicleItems[i];
        VisualMissionItem *item = nullptr;
        if (TakeoffMissionItem::isTakeoffCommand(missionItem.command())) {
            auto *takeoff = new TakeoffMissionItem(missionItem, _masterController, _flyView, settings, false);
            takeoff->setWizardMode(false);
            item = takeoff;
        } else {
            item = new SimpleMissionItem(_masterController, _flyView, missionItem);
        }
        item->setParent(list);
        list->append(item);
    }
    _visualItems = list;
    _settingsItem = settings;
    _repairHomeAndTakeoff(list, settings);
    _setGlobalAltitudeModeMixed();
    _scanForAdditionalSettings(list);
    _attachVisualItems();
    if (_flyView) {
        _homeTerrainCheck();
    }
    emit containsItemsChanged(containsItems());
    emit newItemsFromVehicle();
}

void MissionController::_newMissionItemsAvailableFromVehicle(bool removeAllRequested)
{
    if (!_missionManager) {
        return;
    }
    const QList<MissionItem *> &vehicleItems = _missionManager->missionItems();
    qCDebug(MissionControllerLog) << "_newMissionItemsAvailableFromVehicle flyView:count" << _flyView
                                  << vehicleItems.count();
    const bool planEmpty = !_visualItems || _visualItems->count() <= 1;
    if (_flyView || removeAllRequested || _itemsRequested || planEmpty) {
        const bool startsWithHome = _managerVehicle && _managerVehicle->firmwarePlugin()
            && _managerVehicle->firmwarePlugin()->missionIncludesHome() && !vehicleItems.isEmpty();
        const bool hasPatterns = _hasPatterns();
        if (!_flyView && !_snapshotRestored && !removeAllRequested
            && (_itemsRequested || (!hasPatterns && (planEmpty || _vehicleChangedPending)))) {
            if (_downloadActive) {
                return;
            }
            if ((_vehicleChangedPending || planEmpty) && !_itemsRequested && sharedSnapshot().isEmpty()
                && !_snapshotPrefetchAttempted) {
                _snapshotPrefetchAttempted = true;
                _startSnapshotPrefetchOnly();
                return;
            }
            if (_restoreFromSnapshot(vehicleItems, startsWithHome)) {
                return;
            }
        }
        bool kept = false;
        if (!_flyView && !removeAllRequested && (_itemsRequested || _vehicleChangedPending) && hasPatterns) {
            MissionItemList local;
            convertToMissionItems(_visualItems, local.items, nullptr);
            if (missionItemsMatch(_managerVehicle, vehicleItems, startsWithHome, local.items)) {
                _missionItemCount = int(vehicleItems.count());
                emit missionItemCountChanged(_missionItemCount);
                setDirty(false);
                emit containsItemsChanged(containsItems());
                emit newItemsFromVehicle();
                kept = true;
            } else {
                _logItemMismatch("localVisualItems", vehicleItems, startsWithHome, local.items);
            }
        }
        if (!kept) {
            _rebuildFromVehicleItems(vehicleItems, startsWithHome);
        }
    }
    _snapshotPrefetchAttempted = false;
    _vehicleChangedPending = false;
    _itemsRequested = false;
}

// ---- Removal, showing the vehicle's plan, pre-check, indexes

void MissionController::removeAllFromVehicle()
{
    if (_masterController && _masterController->offline()) {
        qWarning() << "MissionControllerLog::removeAllFromVehicle called while offline";
        return;
    }
    if (!_missionManager) {
        qWarning() << "MissionControllerLog::removeAllFromVehicle called without active manager vehicle";
        return;
    }
    if (syncInProgress()) {
        qWarning() << "MissionControllerLog::removeAllFromVehicle called while syncInProgress";
        return;
    }
    _itemsRequested = true;
    _missionManager->removeAll();
}

void MissionController::_managerRemoveAllComplete(bool error)
{
    if (!error) {
        showPlanFromManagerVehicle();
    }
    emit removeAllFromVehicleComplete(error);
}

bool MissionController::showPlanFromManagerVehicle()
{
    qCDebug(MissionControllerLog) << "showPlanFromManagerVehicle _flyView" << _flyView;
    if (_masterController && _masterController->offline()) {
        qWarning() << "MissionController::showPlanFromManagerVehicle called while offline";
        return true;
    }
    if (!_managerVehicle || !_missionManager) {
        qWarning() << "showPlanFromManagerVehicle called without active manager vehicle";
        return true;
    }
    if (!_managerVehicle->initialPlanRequestComplete()) {
        qCDebug(MissionControllerLog) << "showPlanFromManagerVehicle: !initialPlanRequestComplete, wait for signal";
        return true;
    }
    if (syncInProgress()) {
        qCDebug(MissionControllerLog) << "showPlanFromManagerVehicle: syncInProgress wait for signal";
        return true;
    }
    if (_snapshotRestored) {
        qCDebug(MissionControllerLog) << "showPlanFromManagerVehicle: snapshot restore already succeeded, skipping";
    } else {
        qCDebug(MissionControllerLog) << "showPlanFromManagerVehicle: sync complete simulate signal";
        _itemsRequested = true;
        _newMissionItemsAvailableFromVehicle(false);
    }
    return false;
}

MissionController::SendToVehiclePreCheckState MissionController::sendToVehiclePreCheck()
{
    Vehicle *manager = _masterController ? _masterController->managerVehicle() : nullptr;
    if (!manager || manager->isOfflineEditingVehicle()
        || (_masterController && manager == _masterController->controllerVehicle()
            && _masterController->offline())) {
        return SendToVehiclePreCheckStateNoActiveVehicle;
    }
    if (manager->armed() && manager->flightMode() == manager->missionFlightMode()) {
        return SendToVehiclePreCheckStateActiveMission;
    }
    if (_controllerVehicle
        && (manager->firmwareType() != _controllerVehicle->firmwareType()
            || ZvtMAVLink::vehicleClass(manager->vehicleType())
                   != ZvtMAVLink::vehicleClass(_controllerVehicle->vehicleType()))) {
        return SendToVehiclePreCheckStateFirwmareVehicleMismatch;
    }
    return SendToVehiclePreCheckStateOk;
}

int MissionController::_indexOffset() const
{
    const bool homeFirst = _controllerVehicle && _controllerVehicle->firmwarePlugin()
        && _controllerVehicle->firmwarePlugin()->missionIncludesHome();
    return homeFirst ? 0 : 1;
}

int MissionController::currentMissionIndex() const
{
    if (!_flyView || !_missionManager) {
        return -1;
    }
    return _missionManager->currentIndex() + _indexOffset();
}

void MissionController::_currentMissionIndexChanged(int sequenceNumber)
{
    if (!_flyView) {
        return;
    }
    const int current = sequenceNumber + _indexOffset();
    for (int i = 0; _visualItems && i < _visualItems->count(); i++) {
        auto *item = _visualItems->value<VisualMissionItem *>(i);
        item->setIsCurrentItem(item->sequenceNumber() == current);
    }
    emit currentMissionIndexChanged(currentMissionIndex());
}

int MissionController::resumeMissionIndex() const
{
    if (!_flyView || !_missionManager) {
        return 0;
    }
    const int resume = _missionManager->lastCurrentIndex() + _indexOffset();
    const int last = _visualItems && _visualItems->count() > 0
        ? _visualItems->value<VisualMissionItem *>(_visualItems->count() - 1)->sequenceNumber()
        : -1;
    return resume > 1 && resume != last ? resume - 1 : 0;
}

void MissionController::resumeMission(int resumeIndex)
{
    if (_missionManager) {
        _missionManager->generateResumeMission(resumeIndex - _indexOffset());
    }
}

void MissionController::_homeTerrainCheck()
{
    if (!_flyView || !_managerVehicle || !_settingsItem || _homeTerrainQueryPending) {
        return;
    }
    const QGeoCoordinate position = _managerVehicle->coordinate();
    if (!position.isValid() || (position.latitude() == 0 && position.longitude() == 0)
        || (_lastHomeTerrainCoordinate.isValid() && _lastHomeTerrainCoordinate.distanceTo(position) < 1)) {
        return;
    }
    QObject *query = ZvtVehicleHooks::instance()->requestTerrainHeight(position);
    if (!query) {
        return;
    }
    _homeTerrainQueryPending = true;
    _homeTerrainQueryPosition = position;
    (void)connect(query, SIGNAL(terrainDataReceived(bool,QList<double>)), this,
                  SLOT(_homeTerrainReceived(bool,QList<double>)));
}

void MissionController::_homeTerrainReceived(bool success, QList<double> heights)
{
    _homeTerrainQueryPending = false;
    if (success && !heights.isEmpty() && _settingsItem && !std::isnan(heights.first())) {
        _settingsItem->plannedHomePositionAltitude()->setRawValue(heights.first());
        _lastHomeTerrainCoordinate = _homeTerrainQueryPosition;
        emit _recalcMissionFlightStatusSignal();
        emit recalcTerrainProfile();
    }
}

void MissionController::_logItemMismatch(const char *label, const QList<MissionItem *> &vehicleItems,
                                         bool vehicleStartsWithHome, const QList<MissionItem *> &referenceItems)
{
    if (!MissionControllerLog().isDebugEnabled()) {
        return;
    }
    const auto show = [](const MissionItem *item) {
        return item ? QStringLiteral("cmd=%1 p1=%2 p2=%3 p3=%4 p4=%5 p5=%6 p6=%7 p7=%8")
                          .arg(int(item->command()))
                          .arg(item->param1())
                          .arg(item->param2())
                          .arg(item->param3())
                          .arg(item->param4())
                          .arg(item->param5(), 0, 'f', 7)
                          .arg(item->param6(), 0, 'f', 7)
                          .arg(item->param7())
                    : QStringLiteral("<null>");
    };
    const int k = vehicleStartsWithHome ? 1 : 0;
    qCDebug(MissionControllerLog) << label << "downloaded" << vehicleItems.count() << "reference"
                                  << referenceItems.count() << "dlStartIdx" << k;
    for (int d : _matchVehicleOffsets(vehicleItems, k)) {
        for (int s : {0, 1}) {
            const qsizetype n = vehicleItems.count() - d;
            const qsizetype m = referenceItems.count() - s;
            if (n < 0 || m < 0) {
                continue;
            }
            bool mismatch = false;
            for (qsizetype i = 0; i < std::min(n, m); i++) {
                if (!_itemsMatch(nullptr, vehicleItems[d + i], referenceItems[s + i])) {
                    qCDebug(MissionControllerLog) << "firstMismatchAt" << i << show(vehicleItems[d + i])
                                                  << show(referenceItems[s + i]);
                    mismatch = true;
                    break;
                }
            }
            if (!mismatch && n != m) {
                qCDebug(MissionControllerLog) << "countMismatch" << n << m;
            }
        }
    }
}
