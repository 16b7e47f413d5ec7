#include "NTRIP.h"

#include "AppSettings.h"
#include "GPSManager.h"
#include "GPSRTKFactGroup.h"
#include "GPSRtk.h"
#include "MultiVehicleManager.h"
#include "NTRIPSettings.h"
#include "NtripSourceTableRequest.h"
#include "RTCMMessage.h"
#include "RTCMMessage1005.h"
#include "RTCMMessage1006.h"
#include "QmlObjectListModel.h"
#include "RTKRTCMMavlink.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "ZvtApplication.h"
#include "ZvtCorePlugin.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>

#include <cmath>

ZVT_LOGGING_CATEGORY(NTRIPLog, "mrv.plugins.networkrtk.ntrip")

NTRIP::NTRIP(NTRIPSettings *settings, QObject *parent)
    : QObject(parent)
    , _settings(settings)
{
    _bandwidthTimer.setInterval(ZvtTimerScale::ms(kBandwidthIntervalMs));
    connect(&_bandwidthTimer, &QTimer::timeout, this, &NTRIP::_onBandwidthUpdate);
    connect(this, &NTRIP::connectedChanged, this, &NTRIP::_onConnectedChanged);
}

NTRIP::~NTRIP()
{
    _clearMountPoint();
}

void NTRIP::init()
{
    connect(_settings->ntripServerConnectEnabled(), &Fact::rawValueChanged, this,
            &NTRIP::_onNtripServerConnectedEnabledChanged);
    for (Fact *fact : {_settings->ntripServerHostAddress(), _settings->ntripServerPort(),
                       _settings->ntripServerWithSecure()}) {
        connect(fact, &Fact::rawValueChanged, this, &NTRIP::_clearMountPoint);
    }
    connect(_settings->ntripServerAutoConnect(), &Fact::rawValueChanged, this, [this](const QVariant &value) {
        if (value.toBool()) {
            _autoConnectTimer.start();
        } else {
            _autoConnectTimer.stop();
        }
    });
    if (GPSManager *manager = GPSManager::instance(); manager && manager->rtkSession()
                                                      && manager->rtkSession()->statusFactGroup()) {
        connect(manager->rtkSession()->statusFactGroup()->connected(), &Fact::rawValueChanged, this,
                &NTRIP::_checkRtkGpsConflict);
    }
    connect(this, &NTRIP::connectedChanged, this, &NTRIP::_checkRtkGpsConflict);
    _autoConnectTimer.setInterval(ZvtTimerScale::ms(kAutoConnectIntervalMs));
    connect(&_autoConnectTimer, &QTimer::timeout, this, &NTRIP::_autoConnectNtripServer);
    if (_settings->ntripServerAutoConnect()->rawValue().toBool()) {
        _autoConnectTimer.start();
    }
}

QVariantList NTRIP::sourceTable() const
{
    QVariantList list;
    for (const NtripSource &source : _sources) {
        list.append(QVariant::fromValue(source));
    }
    return list;
}

void NTRIP::setCurrentSource(int index)
{
    if (index != _currentSource) {
        _currentSource = index;
        emit currentSourceChanged();
    }
}

void NTRIP::setSourceTableLoading(bool loading)
{
    if (loading != _sourceTableLoading) {
        _sourceTableLoading = loading;
        emit sourceTableLoadingChanged();
    }
}

void NTRIP::setRtkCoord(const QGeoCoordinate &coordinate)
{
    if (coordinate != _rtkCoord) {
        _rtkCoord = coordinate;
        emit rtkCoordChanged();
    }
}

void NTRIP::setBaseCoordinate(const QGeoCoordinate &coordinate)
{
    if (coordinate != _baseCoordinate) {
        _baseCoordinate = coordinate;
        emit baseCoordinateChanged();
    }
}

void NTRIP::_setConnectionState(NtripConnect::ConnectionState state)
{
    if (state == NtripConnect::ConnectedState) {
        _clearFailure();
    }
    if (state != _connectionState) {
        _connectionState = state;
        emit connectionStateChanged();
    }
}

void NTRIP::_setBandwidth(double bandwidth)
{
    if (!qFuzzyCompare(1.0 + bandwidth, 1.0 + _bandwidth)) {
        _bandwidth = bandwidth;
        emit bandwidthChanged();
    }
}

bool NTRIP::rtkGpsConnected() const
{
    GPSManager *manager = GPSManager::instance();
    if (!manager || !manager->rtkSession() || !manager->rtkSession()->statusFactGroup()) {
        return false;
    }
    return manager->rtkSession()->statusFactGroup()->connected()->rawValue().toBool();
}

void NTRIP::_checkRtkGpsConflict()
{
    emit rtkGpsConnectedChanged();
    if (rtkGpsConnected() && _connected) {
        _showAppMessage(tr("NTRIP: rtk/gps device has been connected, may cause conflict"));
    }
}

void NTRIP::setConnected(bool connected)
{
    if (connected == _connected) {
        return;
    }
    _connected = connected;
    if (connected) {
        _bandwidthClock.restart();
        _byteCount = 0;
        _setBandwidth(0);
        if (!_bandwidthTimer.isActive()) {
            _bandwidthTimer.start();
        }
    } else {
        _setBandwidth(0);
        _bandwidthTimer.stop();
    }
    emit connectedChanged();
}

void NTRIP::_onBandwidthUpdate()
{
    const qint64 elapsed = _bandwidthClock.restart();
    const double value = elapsed > 0 ? double(_byteCount) / double(elapsed) * 1000.0 / 1024.0 : 0.0;
    _byteCount = 0;
    _setBandwidth(value);
}

QUrl NTRIP::_url(const QString &path) const
{
    QUrl url;
    url.setScheme(_settings->ntripServerWithSecure()->rawValue().toBool() ? QStringLiteral("https")
                                                                          : QStringLiteral("http"));
    url.setHost(_settings->ntripServerHostAddress()->rawValue().toString());
    url.setPort(_settings->ntripServerPort()->rawValue().toInt());
    url.setUserName(_settings->ntripUsername()->rawValue().toString());
    url.setPassword(_settings->ntripPassword());
    url.setPath(path);
    return url;
}

void NTRIP::getMountPointList()
{
    _settings->ntripServerConnectEnabled()->setRawValue(false);
    _settings->ntripServerConnectEnabled()->setRawValue(true);
}

void NTRIP::_onNtripServerConnectedEnabledChanged()
{
    if (_settings->ntripServerConnectEnabled()->rawValue().toBool()) {
        _requestSourceTable();
    } else {
        _clearMountPoint();
    }
}

void NTRIP::_requestSourceTable()
{
    auto *request = new NtripSourceTableRequest(this);
    _request = request;
    connect(request, &NtripSourceTableRequest::beginSourceTable, this, &NTRIP::_onNtripSourceTableRequestBegin);
    connect(request, &NtripSourceTableRequest::newSource, this, &NTRIP::_onNtripNewSource);
    connect(request, &NtripSourceTableRequest::endSourceTable, this, &NTRIP::_onNtripSourceTableRequestEnd);
    connect(request, &NtripSourceTableRequest::errorOccurred, this, &NTRIP::_onNtripSourceTableRequestError);
    connect(request, &NtripSourceTableRequest::closed, this, &NTRIP::_onNtripClosed);
    connect(this, &NTRIP::_stop, request, &NtripSourceTableRequest::close);
    (void)request->start(_url(QStringLiteral("/")));
}

void NTRIP::_onNtripSourceTableRequestBegin()
{
    _sources.clear();
    emit sourceTableChanged();
    setSourceTableLoading(true);
}

void NTRIP::_onNtripNewSource(const NtripSource &source)
{
    _sources.append(source);
}

void NTRIP::_onNtripSourceTableRequestEnd()
{
    _clearFailure();
    if (auto *request = qobject_cast<NtripSourceTableRequest *>(sender())) {
        (void)request->close();
    }
    emit sourceTableChanged();
    setSourceTableLoading(false);
}

void NTRIP::_onNtripSourceTableRequestError(const QString &message)
{
    _sources.clear();
    emit sourceTableChanged();
    _tcpError(message);
    setSourceTableLoading(false);
    // A request that failed before it connected never reports closed.
    if (auto *request = qobject_cast<NtripSourceTableRequest *>(sender()); request && !request->close()) {
        request->deleteLater();
    }
}

void NTRIP::_onNtripClosed()
{
    if (QObject *request = sender()) {
        request->deleteLater();
    }
}

bool NTRIP::_currentSourceOf(NtripSource &source, bool *fromTable) const
{
    if (fromTable) {
        *fromTable = false;
    }
    if (!_sources.isEmpty() && _currentSource >= 0 && _currentSource < _sources.size()) {
        source = _sources.at(_currentSource);
        if (fromTable) {
            *fromTable = true;
        }
        return true;
    }
    const QString fixed = _settings->ntripFixedMountPoint()->rawValue().toString();
    if (fixed.isEmpty()) {
        return false;
    }
    source = NtripSource();
    source.mountPoint = fixed;
    source.nmea = true;
    source.dataFormat = QStringLiteral("rtcmx");
    source.type = QStringLiteral("unknow");
    return true;
}

void NTRIP::connectTo()
{
    _checkRtkGpsConflict();
    NtripSource source;
    if (!_currentSourceOf(source)) {
        qCWarning(NTRIPLog) << "could not get current source item for ntrip";
        return;
    }
    bool ok = false;
    if (!source.nmea) {
        ok = _connectWithCoordinate(QGeoCoordinate());
    } else if (_settings->ntripUseDeviceGPS()->rawValue().toBool()) {
        ok = _connectWithDevicePosition();
    } else {
        Vehicle *vehicle = MultiVehicleManager::instance()->activeVehicle();
        if (!vehicle) {
            _showCriticalMessage(tr("NTRIP: vehicle connection not detected, Home Point required as reference coordinate."));
            qCWarning(NTRIPLog) << "failed to connect ntrip, current active vehicle is null";
        } else if (!vehicle->homePosition().isValid()) {
            _showCriticalMessage(
                tr("NTRIP: The current home point is invalid. A home point is required as the reference coordinate."));
            qCWarning(NTRIPLog) << "could not get vehicle home for ntrip base coordinate";
        } else {
            ok = _connectWithCoordinate(vehicle->homePosition());
        }
    }
    if (ok) {
        setConnected(true);
        _autoConnectTimer.stop();
    }
}

bool NTRIP::_connectWithDevicePosition()
{
    QGeoPositionInfoSource *source = ZvtCorePlugin::instance() ? ZvtCorePlugin::instance()->newPositionSource(this)
                                                               : nullptr;
    if (!source) {
        source = QGeoPositionInfoSource::createDefaultSource(this);
    }
    if (!source) {
        return false;
    }
    _positionSource = source;
    _setConnectionState(NtripConnect::ConnectingState);
    connect(source, &QGeoPositionInfoSource::positionUpdated, this, &NTRIP::_onDeviceGeoPositionUpdated,
            Qt::QueuedConnection);
    connect(source, &QGeoPositionInfoSource::errorOccurred, this, &NTRIP::_onDeviceGeoPositionError,
            Qt::QueuedConnection);
    connect(this, &NTRIP::_stop, source, &QGeoPositionInfoSource::stopUpdates);
    connect(this, &NTRIP::_stop, source, &QObject::deleteLater);
    source->startUpdates();
    return true;
}

void NTRIP::_releasePositionSource()
{
    if (QGeoPositionInfoSource *source = _positionSource) {
        source->disconnect(this);
        disconnect(this, nullptr, source, nullptr);
        source->stopUpdates();
        source->deleteLater();
    }
    _positionSource = nullptr;
}

void NTRIP::_onDeviceGeoPositionUpdated(const QGeoPositionInfo &info)
{
    // A fix queued before the wait ended has no source any more.
    if (!_positionSource || sender() != _positionSource || !info.isValid() || !info.coordinate().isValid()) {
        return;
    }
    _releasePositionSource();
    QGeoCoordinate coordinate = info.coordinate();
    if (coordinate.type() == QGeoCoordinate::Coordinate2D) {
        coordinate.setAltitude(0);
    }
    (void)_connectWithCoordinate(coordinate);
}

void NTRIP::_onDeviceGeoPositionError(QGeoPositionInfoSource::Error error)
{
    if (!_positionSource || sender() != _positionSource || error == QGeoPositionInfoSource::NoError) {
        return;
    }
    _releasePositionSource();
    _showCriticalMessage(error == QGeoPositionInfoSource::UpdateTimeoutError
                             ? tr("NTRIP:  could not get device position for NMEA, timeout")
                             : tr("NTRIP: could not get device position for NMEA"));
    _setConnectionState(NtripConnect::DisconnectedState);
    setConnected(false);
}

bool NTRIP::_connectWithCoordinate(const QGeoCoordinate &coordinate)
{
    NtripSource source;
    if (!_currentSourceOf(source)) {
        return false;
    }
    _forwarder = new RTKRTCMMavlink(this);
    NtripConnectConfig config;
    config.readTimeoutMs = _settings->ntripReadTimeout()->rawValue().toInt();
    config.connectTimeoutMs = _settings->ntripConnectTimeout()->rawValue().toInt();
    config.nmeaIntervalMs = _settings->ntripNMEAUpdateInterval()->rawValue().toInt();
    config.url = _url(QLatin1Char('/') + source.mountPoint);
    config.source = source;
    config.referenceCoordinate = coordinate;

    _ntripConnect = new NtripConnect(config);
    // The connection's signals come queued: those it sent before it was stopped arrive after the stop, and are
    // dropped once it is gone.
    const QPointer<NtripConnect> connection(_ntripConnect);
    const auto current = [this, connection] { return connection && connection == _ntripConnect; };
    connect(_ntripConnect, &NtripConnect::errorOccurred, this,
            [this, current](const QString &message) { if (current()) { _tcpError(message); } }, Qt::QueuedConnection);
    RTKRTCMMavlink *forwarder = _forwarder;
    connect(_ntripConnect, &NtripConnect::RTCMDataUpdate, forwarder,
            [forwarder, current](const QByteArray &frame) { if (current()) { forwarder->RTCMDataUpdate(frame); } });
    connect(_ntripConnect, &NtripConnect::RTCMDataUpdate, this,
            [this, current](const QByteArray &frame) { if (current()) { _onNtripRTCMDataUpdate(frame); } });
    connect(_ntripConnect, &NtripConnect::closed, this, [this, current] { if (current()) { _onNtripDataClosed(); } });
    connect(_ntripConnect, &NtripConnect::connectionStateChanged, this,
            [this, current](NtripConnect::ConnectionState state) { if (current()) { _setConnectionState(state); } });
    connect(_ntripConnect, &NtripConnect::warning, this,
            [this, current](const QString &message) { if (current()) { _onNtripRTCMWarning(message); } });
    _ntripConnect->start();
    setBaseCoordinate(coordinate);
    return true;
}

void NTRIP::_stopConnection()
{
    if (_ntripConnect) {
        _ntripConnect->disconnect(this);
        if (_forwarder) {
            _ntripConnect->disconnect(_forwarder);
        }
        _ntripConnect->stopAndWait();
        delete _ntripConnect;
        _ntripConnect = nullptr;
    }
    if (_forwarder) {
        _forwarder->deleteLater();
        _forwarder = nullptr;
    }
    _setConnectionState(NtripConnect::DisconnectedState);
}

void NTRIP::disconnectFrom()
{
    _autoConnectTimer.stop();
    // A wait for the device position ends here too, so that no stream starts after the unmount.
    _releasePositionSource();
    _stopConnection();
    if (_connected) {
        setConnected(false);
    }
}

void NTRIP::_clearMountPoint()
{
    _clearFailure(); // another caster
    disconnectFrom();
    emit _stop();
    if (!_sources.isEmpty()) {
        _sources.clear();
        emit sourceTableChanged();
    }
    setBaseCoordinate(QGeoCoordinate());
}

void NTRIP::_onNtripDataClosed()
{
    if (_connected) {
        _stopConnection();
        setConnected(false);
    }
}

void NTRIP::_tcpError(const QString &errorMsg)
{
    _onNtripDataClosed();
    _reportFailure(errorMsg);
    _setConnectionState(NtripConnect::DisconnectedState);
}

void NTRIP::_reportFailure(const QString &message)
{
    // One message for a caster that keeps failing the same way, however often it is tried.
    if (message != _lastFailure) {
        _lastFailure = message;
        _showAppMessage(tr("NTRIP error: %1").arg(message));
    }
    _retryDelayMs = qMin(qMax(2 * _retryDelayMs, kAutoConnectIntervalMs), kMaxAutoConnectDelayMs);
    _retryAfter.setRemainingTime(ZvtTimerScale::ms(_retryDelayMs));
}

void NTRIP::_clearFailure()
{
    _lastFailure.clear();
    _retryDelayMs = 0;
    _retryAfter = QDeadlineTimer();
}

void NTRIP::_onNtripRTCMWarning(const QString &message)
{
    _showCriticalMessage(message);
}

void NTRIP::_onNtripRTCMDataUpdate(const QByteArray &message)
{
    _byteCount += int(message.size());
    const int type = RTCMMessage::messageType(message);
    std::unique_ptr<RTCMMessage> station;
    if (type == 1005) {
        station = std::make_unique<RTCMMessage1005>();
    } else if (type == 1006) {
        station = std::make_unique<RTCMMessage1006>();
    }
    if (station && station->decode(message)) {
        const auto &ecef = station->ecef();
        const RTCMMessage::Geodetic geodetic = RTCMMessage::ecefToGeodetic(ecef[0], ecef[1], ecef[2]);
        setRtkCoord(QGeoCoordinate(geodetic.latitudeRad * RTCMMessage::kRadToDeg,
                                   geodetic.longitudeRad * RTCMMessage::kRadToDeg, geodetic.height));
    }
    if (_openCaptureFile() && _captureFile.write(message) != message.size()) {
        qCWarning(NTRIPLog) << "Could not write rtcm file, file:" << _captureFile.fileName()
                            << ", error:" << _captureFile.errorString();
    }
}

QString NTRIP::captureExtension(const QString &dataFormat)
{
    QString extension = dataFormat.section(QLatin1Char('.'), 0, 0);
    extension.remove(QLatin1Char(' '));
    extension = extension.toLower();
    for (const QChar c : std::as_const(extension)) {
        if (!((c >= QLatin1Char('a') && c <= QLatin1Char('z')) || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))) {
            return QStringLiteral("rtcmx");
        }
    }
    return extension.isEmpty() ? QStringLiteral("rtcmx") : extension;
}

bool NTRIP::_openCaptureFile()
{
    if (_captureFile.isOpen()) {
        return true;
    }
    AppSettings *appSettings = SettingsManager::instance() ? SettingsManager::instance()->appSettings() : nullptr;
    if (!_settings->ntripSaveAsFile()->rawValue().toBool() || !appSettings) {
        return false;
    }
    const QString directory = appSettings->savePath()->rawValue().toString() + QStringLiteral("/NTRIP/");
    if (!QDir().mkpath(directory)) {
        qCWarning(NTRIPLog).noquote() << "could not create rtcm directory, path: [" + directory + "]";
        return false;
    }
    NtripSource source;
    bool fromTable = false;
    if (!_currentSourceOf(source, &fromTable) || !fromTable) {
        return false;
    }
    const QString stamp = QDateTime::currentDateTime().toString(QStringLiteral("yyyy_MM_dd_hh_mm_ss"));
    const QString name = QStringLiteral("%1rtk_%2.%3").arg(directory, stamp, captureExtension(source.dataFormat));
    _captureFile.setFileName(name);
    if (!_captureFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
        qCWarning(NTRIPLog) << "Could not open file for save rtcm, file:" << name << ", error:"
                            << _captureFile.errorString() << ", use rtcm3 suffix retry";
        const QString retry = QStringLiteral("%1rtk_%2.rtcm3").arg(directory, stamp);
        _captureFile.setFileName(retry);
        if (!_captureFile.open(QIODevice::WriteOnly | QIODevice::Truncate)) {
            qCWarning(NTRIPLog) << "Could not open file for save rtcm, file:" << retry << ", error:"
                                << _captureFile.errorString();
            return false;
        }
    }
    qCInfo(NTRIPLog).noquote() << "Create a new rtcm file for data, path is [" + _captureFile.fileName() + "]";
    return true;
}

void NTRIP::_onConnectedChanged()
{
    if (!_connected && _captureFile.isOpen()) {
        _captureFile.close();
    }
}

void NTRIP::_autoConnectNtripServer()
{
    if (_connected || _connectionState == NtripConnect::ConnectingState || !_retryAfter.hasExpired()) {
        return;
    }
    if (!_settings) {
        qCDebug(NTRIPLog) << "Settings is null.";
        return;
    }
    if (_settings->ntripServerHostAddress()->rawValue().toString().isEmpty()
        || _settings->ntripServerPort()->rawValue().toString().isEmpty() || _settings->ntripPassword().isEmpty()
        || _settings->ntripUsername()->rawValue().toString().isEmpty()) {
        qCDebug(NTRIPLog) << "Settings is not completed.";
        return;
    }
    if (_sources.isEmpty() && _settings->ntripFixedMountPoint()->rawValue().toString().isEmpty() && !_request) {
        qCDebug(NTRIPLog) << "Try to get mount point.";
        _requestSourceTable();
        return;
    }
    if (_sources.isEmpty() && _settings->ntripFixedMountPoint()->rawValue().toString().isEmpty()) {
        return; // the fetch is still under way
    }
    if (!_settings->ntripUseDeviceGPS()->rawValue().toBool()) {
        MultiVehicleManager *manager = MultiVehicleManager::instance();
        if (manager->vehicles()->count() == 0) {
            return;
        }
        Vehicle *vehicle = manager->activeVehicle();
        if (!vehicle || !vehicle->homePosition().isValid()) {
            qCDebug(NTRIPLog) << "Use activeVehicle position, but activeVehicle is null or activeVehicle home position is invalid.";
            return;
        }
    }
    qCDebug(NTRIPLog) << "Try to connect ntrip server.";
    connectTo();
}

void NTRIP::_showCriticalMessage(const QString &message)
{
    if (ZvtApplication *app = zvtApp()) {
        app->showCriticalVehicleMessage(message);
    } else {
        _showAppMessage(message);
    }
}

void NTRIP::_showAppMessage(const QString &message)
{
    ZvtAppServices::instance()->showAppMessage(message);
}
