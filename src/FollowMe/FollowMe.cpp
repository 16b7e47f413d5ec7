#include "FollowMe.h"

#include "AppSettings.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "GCSMotionReport.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"
#include "ZvtPositionManager.h"
#include "ZvtTimerScale.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtPositioning/QGeoPositionInfo>

#include <cmath>

ZVT_LOGGING_CATEGORY(FollowMeLog, "zvt.followme")

namespace {

QPointer<FollowMe> s_instance;
bool s_destroyed = false;

} // namespace

FollowMe::FollowMe()
    : QObject(QCoreApplication::instance())
{
    _gcsMotionReportTimer.setParent(this);
    _gcsMotionReportTimer.setInterval(ZvtTimerScale::ms(kReportIntervalMs));
    _gcsMotionReportTimer.setSingleShot(false);
}

FollowMe::~FollowMe()
{
    s_destroyed = true;
}

FollowMe *FollowMe::instance()
{
    static QMutex mutex;
    QMutexLocker locker(&mutex);
    if (!s_instance && !s_destroyed) {
        s_instance = new FollowMe();
    }
    return s_instance;
}

void FollowMe::init()
{
    if (_initialized) {
        return;
    }
    _initialized = true;
    qCDebug(FollowMeLog) << "Follow-me reports set up";
    (void)connect(&_gcsMotionReportTimer, &QTimer::timeout, this, &FollowMe::_sendGCSMotionReport);
    Fact *followTarget = SettingsManager::instance()->appSettings()->followTarget();
    (void)connect(followTarget, &Fact::rawValueChanged, this, &FollowMe::_settingsChanged);
    _settingsChanged(followTarget->rawValue());
}

void FollowMe::_settingsChanged(const QVariant &value)
{
    _currentMode = value.toUInt();
    MultiVehicleManager *manager = MultiVehicleManager::instance();
    switch (_currentMode) {
    case ModeNever:
        (void)disconnect(manager, &MultiVehicleManager::vehicleAdded, this, &FollowMe::_vehicleAdded);
        (void)disconnect(manager, &MultiVehicleManager::vehicleRemoved, this, &FollowMe::_vehicleRemoved);
        _gcsMotionReportTimer.stop();
        break;
    case ModeAlways:
    case ModeFollowFlightMode:
        (void)connect(manager, &MultiVehicleManager::vehicleAdded, this, &FollowMe::_vehicleAdded,
                      Qt::UniqueConnection);
        (void)connect(manager, &MultiVehicleManager::vehicleRemoved, this, &FollowMe::_vehicleRemoved,
                      Qt::UniqueConnection);
        if (_currentMode == ModeAlways) {
            if (!_gcsMotionReportTimer.isActive()) {
                _gcsMotionReportTimer.start(ZvtTimerScale::ms(kReportIntervalMs));
            }
        } else {
            _enableIfVehicleInFollow();
        }
        break;
    default:
        break;
    }
}

void FollowMe::_vehicleAdded(Vehicle *vehicle)
{
    (void)connect(vehicle, &Vehicle::flightModeChanged, this, &FollowMe::_enableIfVehicleInFollow,
                  Qt::UniqueConnection);
    _enableIfVehicleInFollow();
}

void FollowMe::_vehicleRemoved(Vehicle *vehicle)
{
    (void)disconnect(vehicle, &Vehicle::flightModeChanged, this, &FollowMe::_enableIfVehicleInFollow);
    _enableIfVehicleInFollow();
}

bool FollowMe::_isFollowFlightMode(const Vehicle *vehicle)
{
    return vehicle && vehicle->flightMode() == vehicle->followFlightMode();
}

bool FollowMe::_anyVehicleInFollow() const
{
    QmlObjectListModel *vehicles = MultiVehicleManager::instance()->vehicles();
    for (int i = 0; i < vehicles->count(); ++i) {
        if (_isFollowFlightMode(vehicles->value<Vehicle *>(i))) {
            return true;
        }
    }
    return false;
}

void FollowMe::_enableIfVehicleInFollow()
{
    if (_currentMode == ModeAlways) {
        return;
    }
    if (_anyVehicleInFollow()) {
        if (!_gcsMotionReportTimer.isActive()) {
            _gcsMotionReportTimer.start(ZvtTimerScale::ms(kReportIntervalMs));
        }
    } else {
        _gcsMotionReportTimer.stop();
    }
}

GCSMotionReport FollowMe::motionReport(const QGeoPositionInfo &info, uint8_t &capabilities)
{
    GCSMotionReport report;
    const QGeoCoordinate coordinate = info.coordinate();
    // Truncated toward zero.
    report.lat_int = int32_t(coordinate.latitude() * 1e7);
    report.lon_int = int32_t(coordinate.longitude() * 1e7);
    report.altMetersAMSL = coordinate.altitude();
    capabilities = CapabilityPosition;

    const bool hasDirection = info.hasAttribute(QGeoPositionInfo::Direction);
    if (hasDirection) {
        report.headingDegrees = info.attribute(QGeoPositionInfo::Direction);
        capabilities |= CapabilityHeading;
    }
    if (info.hasAttribute(QGeoPositionInfo::HorizontalAccuracy)) {
        report.pos_std_dev[0] = report.pos_std_dev[1] = info.attribute(QGeoPositionInfo::HorizontalAccuracy);
    }
    if (info.hasAttribute(QGeoPositionInfo::VerticalAccuracy)) {
        report.pos_std_dev[2] = info.attribute(QGeoPositionInfo::VerticalAccuracy);
    }
    if (info.hasAttribute(QGeoPositionInfo::VerticalSpeed)) {
        report.vzMetersPerSec = info.attribute(QGeoPositionInfo::VerticalSpeed);
    }
    if (hasDirection && info.hasAttribute(QGeoPositionInfo::GroundSpeed)) {
        const double radians = report.headingDegrees * 0.017453292519943295;
        const double speed = info.attribute(QGeoPositionInfo::GroundSpeed);
        report.vxMetersPerSec = std::cos(radians) * speed;
        report.vyMetersPerSec = std::sin(radians) * speed;
        capabilities |= CapabilityVelocity;
    }
    return report;
}

void FollowMe::_sendGCSMotionReport()
{
    const QGeoPositionInfo info = ZvtPositionManager::instance()->lastPositionInfo();
    if (!info.isValid()) {
        return;
    }
    if (_currentMode != ModeAlways && !(_currentMode == ModeFollowFlightMode && _anyVehicleInFollow())) {
        return;
    }

    uint8_t capabilities = 0;
    const GCSMotionReport report = motionReport(info, capabilities);

    QmlObjectListModel *vehicles = MultiVehicleManager::instance()->vehicles();
    for (int i = 0; i < vehicles->count(); ++i) {
        auto *vehicle = vehicles->value<Vehicle *>(i);
        if (!vehicle || (_currentMode == ModeFollowFlightMode && !_isFollowFlightMode(vehicle))) {
            continue;
        }
        qCDebug(FollowMeLog) << "sendGCSMotionReport latInt:lonInt:altMetersAMSL" << report.lat_int
                             << report.lon_int << report.altMetersAMSL;
        vehicle->firmwarePlugin()->sendGCSMotionReport(vehicle, report, capabilities);
    }
}
