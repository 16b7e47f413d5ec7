#include "Simulator.h"

#include "AppSettings.h"
#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "SITLConnection.h"
#include "SITLEnvExecutor.h"
#include "SITLProcessCleaner.h"
#include "SITLSettings.h"
#include "SettingsManager.h"
#include "SimulationDownloader.h"
#include "TerrainAtCoordinateQuery.h"
#include "ZavoltaQmlGlobal.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtPositionManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QSettings>

#include <memory>

ZVT_LOGGING_CATEGORY(SimulatorLog, "mrv.plugin.sitl.simulator")

namespace Mrv {

namespace {

const QString kSaveTimeFormat = QStringLiteral("yyyy-MM-dd hh:mm:ss");

QList<SITLNameValue> makeList(std::initializer_list<std::pair<const char *, int>> entries)
{
    QList<SITLNameValue> list;
    for (const auto &[name, value] : entries) {
        list.append(SITLNameValue{QCoreApplication::translate("Mrv::Simulator", name), value});
    }
    return list;
}

const QList<SITLNameValue> &planeEntries()
{
    static const QList<SITLNameValue> list = makeList({{"FixedWing", 0}, {"VTOL", 1}});
    return list;
}

const QList<SITLNameValue> &copterEntries()
{
    static const QList<SITLNameValue> list = makeList(
        {{"Quadrotor", 2}, {"Y6", 5}, {"Hexarotor", 3}, {"Octaquad", 6}, {"Octorotor", 4}, {"Helicopter", 7}});
    return list;
}

const QList<SITLNameValue> &roverEntries()
{
    static const QList<SITLNameValue> list = makeList({{"Rover", 8}, {"Boat", 9}});
    return list;
}

QList<SITLVehicleParams> frameTable()
{
    const std::pair<const char *, QList<int>> entries[] = {
        {"ArduCopter", {Simulator::QuadrotorStructure, Simulator::HexarotorStructure, Simulator::OctorotorStructure,
                        Simulator::Y6Structure, Simulator::OctaquadStructure}},
        {"ArduPlane", {Simulator::FixedWindStructure, Simulator::VTOLStructure}},
        {"Rover", {Simulator::RoverStructure, Simulator::BoatStructure}},
        {"Helicopter", {Simulator::HeliStructure}},
    };
    QList<SITLVehicleParams> table;
    for (const auto &[key, structures] : entries) {
        SITLVehicleParams vehicle{QString::fromLatin1(key), {}};
        for (const int structure : structures) {
            vehicle.frames.append({sitlFrameName(structure), sitlDefaultParamsDir() + QLatin1Char('/') + sitlMergedParamFileName(structure), {}});
        }
        table.append(vehicle);
    }
    return table;
}

QString savePath()
{
    SettingsManager *manager = SettingsManager::instance();
    const QString path = manager ? manager->appSettings()->savePath()->rawValue().toString() : QString();
    return path.isEmpty() ? ZvtAppServices::defaultSavePath() : path;
}

} // namespace

Simulator::Simulator(QObject *parent)
    : QObject(parent)
    , _downloader(new SimulationDownloader(this))
    , _connections(new QmlObjectListModel(this))
    , _executor(new SITLEnvExecutor(this))
    , _settings(new SITLSettings(this))
{
    _altQueryTimer.setSingleShot(true);
    _altQueryTimer.setInterval(altQueryTimeoutMs);
    (void)connect(&_altQueryTimer, &QTimer::timeout, this, &Simulator::onAltQueryTimeout);
    qRegisterMetaType<SITLNameValue>();

    const QString save = savePath();
    const QString oldFolder = QCoreApplication::applicationDirPath() + QStringLiteral("/SITL");
    const QString folder = save + QStringLiteral("/SITL");
    if (QFileInfo(oldFolder).isDir() && !QFileInfo::exists(folder)) {
        (void)QDir().rename(oldFolder, folder);
    }
    (void)QDir().mkpath(folder);
    _downloader->setSavePath(QDir(save).absolutePath() + QStringLiteral("/SITL/"));
    _downloader->setFrameParams(frameTable());
    _applyDownloadSettings();
    for (Fact *fact : {_settings->buildsServer(), _settings->paramsServer(), _settings->manifestDigest()}) {
        (void)connect(fact, &Fact::rawValueChanged, this, &Simulator::_applyDownloadSettings);
    }
    (void)connect(_downloader, &SimulationDownloader::complete, this, &Simulator::onDownloadComplete);
    (void)connect(_downloader, &SimulationDownloader::errorOccurred, this, &Simulator::onDownloadErrorOccurred);
    (void)connect(_downloader, &SimulationDownloader::sslErrors, this, &Simulator::onDownloadSslErrors);
    (void)connect(_downloader, &SimulationDownloader::downloadStarted, this, &Simulator::onDownloadStarted);
    (void)connect(_downloader, &SimulationDownloader::downloadProgress, this, &Simulator::onDownloadProgress);

    QStringList programs;
    for (int type = CopterVehicleType; type <= PlaneVehicleType; ++type) {
        programs << _downloader->savePath() + sitlExecutableName(type);
    }
    SITLProcessCleaner::instance()->setPaths(programs);

    _planeList = planeEntries();
    _copterList = copterEntries();
    _roverList = roverEntries();
    _loadConnections();
}

Simulator::~Simulator()
{
    _forgetAltQuery();
    // The connections first: they end their processes and leave the executor, which must still exist.
    // (Listed, pending and removed ones waiting for their deferred deletion alike.)
    _connections->clear();
    _pending.clear();
    for (SITLConnection *connection : findChildren<SITLConnection *>(Qt::FindDirectChildrenOnly)) {
        connection->disconnect(this);
        delete connection;
    }
}

QString Simulator::simulatorFolder() const
{
    return _downloader->savePath();
}

void Simulator::_applyDownloadSettings()
{
    _downloader->setServers(_settings->buildsServer()->rawValue().toString(), _settings->paramsServer()->rawValue().toString());
    _downloader->setTrustedManifestDigest(_settings->manifestDigest()->rawValue().toString());
}

bool Simulator::_collides(int startID, int count) const
{
    for (QObject *object : _connections->objectList()) {
        const auto *connection = qobject_cast<SITLConnection *>(object);
        if (connection && connection->idRangeOverlaps(startID, count)) {
            return true;
        }
    }
    return false;
}

bool Simulator::addConnection(const QGeoCoordinate &homePosition, VehicleStructure structureTyp, int count, int startID,
                              Version version, bool seperate)
{
    if (count < 1 || startID < 1 || startID + count - 1 > 255) {
        return false;
    }
    if (_settings->autoFindId()->rawValue().toBool()) {
        while (_collides(startID, count)) {
            ++startID;
            if (startID + count - 1 > 255) {
                ZvtAppServices::instance()->showBannerMessage(
                    tr("Simulator creation failed: Number of IDs are not enough.Please adjust the start ID or the count."));
                return false;
            }
        }
        _settings->id()->setRawValue(startID);
    } else if (_collides(startID, count)) {
        ZvtAppServices::instance()->showBannerMessage(tr("Simulator creation failed: ID already exists"));
        return false;
    }

    _request = Request{QGeoCoordinate(-35.363262, 149.165237, 584), structureTyp, count, startID, version, seperate};
    if (homePosition.isValid()) {
        _request.home = homePosition;
        _setRunning(true);
        _forgetAltQuery();
        auto *query = new TerrainAtCoordinateQuery(true);
        _altQuery = query;
        (void)connect(query, &TerrainAtCoordinateQuery::terrainDataReceived, this, &Simulator::onAltQueryCompleted);
        query->requestData({homePosition});
        _altQueryTimer.start();
        return false;
    }
    return _finishCreation();
}

void Simulator::_forgetAltQuery()
{
    if (_altQuery) {
        _altQuery->disconnect(this);
    }
    _altQuery = nullptr;
}

void Simulator::onAltQueryCompleted(bool success, QList<double> heights)
{
    if (success && !heights.isEmpty()) {
        _request.home.setAltitude(heights.first());
    } else {
        qCWarning(SimulatorLog) << "Query alt failed.";
    }
    _forgetAltQuery();
    _altQueryTimer.stop();
    _setRunning(false);
    (void)_finishCreation();
}

void Simulator::onAltQueryTimeout()
{
    _forgetAltQuery();
    _setRunning(false);
    (void)_finishCreation();
}

bool Simulator::_finishCreation()
{
    const Request request = _request;
    const VehicleType vehicleType = sitlVehicleTypeOf(request.structure);
    const int prepared = _prepareBuilds(vehicleType, request.version);
    if (prepared < 0) {
        return false;
    }
    if (request.seperate) {
        const QList<QGeoCoordinate> homes = sitlInstancePositions(request.home, request.count, instanceSpacingMeters);
        for (int i = 0; i < request.count; ++i) {
            _createOne(homes.at(i), prepared, vehicleType, request.structure, 1, request.startID + i, request.version);
        }
    } else {
        _createOne(request.home, prepared, vehicleType, request.structure, request.count, request.startID, request.version);
    }
    emit createCompleted();
    return true;
}

int Simulator::_prepareBuilds(VehicleType vehicleType, Version version)
{
    if (_downloading) {
        return 1;
    }
    if (version == NoneVersion && _downloader->checkFiles({QStringLiteral("vehicleinfo.py")}, false)) {
        return 0;
    }
    for (QObject *object : _connections->objectList()) {
        const auto *connection = qobject_cast<SITLConnection *>(object);
        if (connection && connection->state() != SITLConnection::DisconnectedState
            && connection->state() != SITLConnection::ErrorState) {
            return version != NoneVersion ? 0 : -1;
        }
    }
    _downloader->setVehicleType(vehicleType);
    _downloader->setVersion(version == NoneVersion ? StableVersion : version);
    if (!_downloader->download()) {
        return -1;
    }
    // A download refused at once (reported through errorOccurred) has already ended.
    return _downloading ? 1 : -1;
}

void Simulator::_createOne(const QGeoCoordinate &home, int prepared, VehicleType vehicleType, VehicleStructure structure,
                           int count, int startID, Version version)
{
    if (version == NoneVersion) {
        version = Version(_downloader->version());
    }
    auto *connection = new SITLConnection(_executor, _downloader, this);
    connection->setCount(uint(count));
    connection->setStartID(uint(startID));
    connection->setVersion(version);
    connection->setSeperate(false);
    connection->setVehicleType(vehicleType);
    connection->setStructureType(structure);
    connection->setHomePosition(home);
    if (prepared == 1) {
        _pending.append(connection);
        return;
    }
    _list(connection);
    connection->connectTo();
    _saveConnections();
}

void Simulator::_list(SITLConnection *connection)
{
    _connections->append(connection);
    (void)connect(connection, &SITLConnection::stateChanged, this, &Simulator::onConnStateChanged);
}

void Simulator::_setRunning(bool running)
{
    if (_running != running) {
        _running = running;
        emit runningChanged();
    }
}

void Simulator::_setDownloading(bool downloading)
{
    if (_downloading != downloading) {
        _downloading = downloading;
        emit downloadingChanged();
    }
}

void Simulator::onDownloadStarted()
{
    _setDownloading(true);
}

void Simulator::onDownloadProgress(qint64 received, qint64 total)
{
    _downloadProcess = total > 0 ? float(double(received) / double(total)) : 0.0f;
    emit downloadProcessChanged();
}

void Simulator::onDownloadComplete()
{
    const QList<SITLConnection *> pending = std::exchange(_pending, {});
    for (SITLConnection *connection : pending) {
        _list(connection);
        connection->connectTo();
    }
    _saveConnections();
    _setDownloading(false);
}

void Simulator::_discardPending()
{
    for (SITLConnection *connection : std::exchange(_pending, {})) {
        connection->deleteLater();
    }
}

void Simulator::onDownloadErrorOccurred(int, int, const QString &msg)
{
    _discardPending();
    ZvtAppServices::instance()->showBannerMessage(tr("SITL: Download failed: %1").arg(msg));
    _setDownloading(false);
}

void Simulator::onDownloadSslErrors(const QList<QSslError> &errors)
{
    onDownloadErrorOccurred(SimulationDownloader::NetworkError, 0,
                            errors.isEmpty() ? QStringLiteral("SSL Error") : errors.first().errorString());
}

void Simulator::onConnStateChanged()
{
    auto *connection = qobject_cast<SITLConnection *>(sender());
    if (!connection || _connections->indexOf(connection) < 0) {
        return;
    }
    switch (connection->state()) {
    case SITLConnection::ConnectingState:
        if (!_counted.contains(connection)) {
            _counted.insert(connection);
            ++_runningCount;
        }
        break;
    case SITLConnection::DisconnectedState:
    case SITLConnection::ErrorState:
        if (_counted.remove(connection)) {
            if (--_runningCount == 0) {
                emit idle();
            }
        }
        break;
    default:
        break;
    }
}

void Simulator::addConnectionForceUpdate(const QGeoCoordinate &homePosition, VehicleStructure structureTyp, int count,
                                         int startID, Version version, bool seperate)
{
    if (count < 1 || startID < 1 || startID > 255) {
        return;
    }
    if (_collides(startID, count)) {
        ZvtAppServices::instance()->showBannerMessage(tr("Simulator creation failed: ID already exists"));
        return;
    }
    if (version == NoneVersion || _runningCount == 0) {
        (void)addConnection(homePosition, structureTyp, count, startID, version, seperate);
        return;
    }
    _setRunning(true);
    _request = Request{homePosition, structureTyp, count, startID, version, seperate};
    (void)connect(this, &Simulator::idle, this, &Simulator::onForceUpdateCloseAll, Qt::UniqueConnection);
    for (QObject *object : _connections->objectList()) {
        auto *connection = qobject_cast<SITLConnection *>(object);
        if (connection && connection->state() != SITLConnection::DisconnectedState
            && connection->state() != SITLConnection::ErrorState) {
            connection->disconnectFrom();
        }
    }
}

void Simulator::onForceUpdateCloseAll()
{
    _setRunning(false);
    (void)disconnect(this, &Simulator::idle, this, &Simulator::onForceUpdateCloseAll);
    const Request request = _request;
    (void)addConnection(request.home, request.structure, request.count, request.startID, request.version, request.seperate);
}

void Simulator::removeConnection(SITLConnection *connection)
{
    if (!connection) {
        return;
    }
    const int index = _connections->indexOf(connection);
    if (index >= 0) {
        (void)_connections->removeAt(index);
        connection->disconnectFrom();
        connection->removeWorkingDirectories();
        if (connection->createdAt().isValid()) {
            const QString label = connection->createdAt().toString(kSaveTimeFormat);
            for (uint id = connection->startID(); id < connection->startID() + connection->count(); ++id) {
                PlanMasterController::deleteVehicleTempPlanFiles(int(id), label);
                PlanMasterController::unregisterVehicleTempPlanLabel(int(id));
            }
        }
        if (_counted.remove(connection) && --_runningCount == 0) {
            emit idle();
        }
        connection->disconnect(this);
        connection->deleteLater();
        _saveConnections();
    } else if (_pending.removeOne(connection)) {
        connection->deleteLater();
    }
}

QString Simulator::structureToDisplay(int structureTyp) const
{
    static const char *const texts[] = {QT_TR_NOOP("FixedWing"), QT_TR_NOOP("VTOL"),      QT_TR_NOOP("Quadrotor"),
                                        QT_TR_NOOP("Hexarotor"), QT_TR_NOOP("Octorotor"), QT_TR_NOOP("Y6"),
                                        QT_TR_NOOP("Octaquad"),  QT_TR_NOOP("Helicopter"), QT_TR_NOOP("Rover"),
                                        QT_TR_NOOP("Boat")};
    if (structureTyp < 0 || structureTyp >= int(std::size(texts))) {
        return tr("Unknown");
    }
    return tr(texts[structureTyp]);
}

void Simulator::_writeHomeSettings(const QGeoCoordinate &position)
{
    _settings->lng()->setRawValue(position.longitude());
    _settings->lat()->setRawValue(position.latitude());
}

void Simulator::setHomePosition(const QGeoCoordinate &position)
{
    if (position == _homePosition) {
        return;
    }
    _homePosition = position;
    _writeHomeSettings(position);
    emit homePositionChanged();
}

void Simulator::updateDefaultHomePosition()
{
    double lat = _settings->lat()->rawValue().toDouble();
    double lng = _settings->lng()->rawValue().toDouble();
    if (lat == 0 && lng == 0) {
        ZvtPositionManager *positions = ZvtPositionManager::instance();
        if (positions && positions->gcsPosition().isValid()) {
            lat = positions->gcsPosition().latitude();
            lng = positions->gcsPosition().longitude();
        }
    }
    if (lat == 0 && lng == 0) {
        const QGeoCoordinate map = ZavoltaQmlGlobal::lastFlightMapPosition();
        if (map.isValid()) {
            lat = map.latitude();
            lng = map.longitude();
        }
    }
    const QGeoCoordinate candidate(lat, lng);
    if (candidate != _homePosition) {
        _homePosition = candidate;
        _writeHomeSettings(candidate);
        emit homePositionChanged();
    }
}

void Simulator::_saveConnections() const
{
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->remove(QLatin1String(savedArrayName));
    settings->beginWriteArray(QLatin1String(savedArrayName));
    for (int i = 0; i < _connections->count(); ++i) {
        const auto *connection = _connections->value<SITLConnection *>(i);
        settings->setArrayIndex(i);
        settings->setValue(QStringLiteral("vehicle"), int(connection->vehicleType()));
        settings->setValue(QStringLiteral("structure"), int(connection->structureType()));
        settings->setValue(QStringLiteral("count"), int(connection->count()));
        settings->setValue(QStringLiteral("start_id"), int(connection->startID()));
        settings->setValue(QStringLiteral("version"), int(connection->version()));
        settings->setValue(QStringLiteral("homeLat"), connection->homePosition().latitude());
        settings->setValue(QStringLiteral("homeLng"), connection->homePosition().longitude());
        settings->setValue(QStringLiteral("homeAlt"), connection->homePosition().altitude());
        settings->setValue(QStringLiteral("createTime"), connection->createdAt());
    }
    settings->endArray();
}

void Simulator::_loadConnections()
{
    static const QStringList required = {QStringLiteral("vehicle"), QStringLiteral("structure"), QStringLiteral("count"),
                                         QStringLiteral("start_id"), QStringLiteral("version"), QStringLiteral("homeLat"),
                                         QStringLiteral("homeLng"), QStringLiteral("homeAlt")};
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    const int size = settings->beginReadArray(QLatin1String(savedArrayName));
    for (int i = 0; i < size; ++i) {
        settings->setArrayIndex(i);
        if (!std::all_of(required.begin(), required.end(), [&](const QString &key) { return settings->contains(key); })) {
            continue;
        }
        const uint count = settings->value(QStringLiteral("count")).toUInt();
        const uint startID = settings->value(QStringLiteral("start_id")).toUInt();
        if (count < 1 || startID < 1 || startID > 255 || count + startID > 256) {
            continue;
        }
        auto *connection = new SITLConnection(_executor, _downloader, this);
        connection->setCount(count);
        connection->setStartID(startID);
        connection->setVersion(Version(settings->value(QStringLiteral("version")).toInt()));
        connection->setSeperate(false);
        connection->setVehicleType(VehicleType(settings->value(QStringLiteral("vehicle")).toInt()));
        connection->setStructureType(VehicleStructure(settings->value(QStringLiteral("structure")).toInt()));
        connection->setHomePosition(QGeoCoordinate(settings->value(QStringLiteral("homeLat")).toDouble(),
                                                   settings->value(QStringLiteral("homeLng")).toDouble(),
                                                   settings->value(QStringLiteral("homeAlt")).toDouble()));
        connection->setCreatedAt(settings->value(QStringLiteral("createTime")).toDateTime());
        _list(connection);
    }
    settings->endArray();
}

} // namespace Mrv
