/*
 * Supplies the neutral answers a vehicle gets while nothing else is registered in this class's
 * place: filters and permission questions answer yes, factories and services answer nullptr, empty
 * or false, and notifications do nothing. The methods keep no state and do not look at the vehicle
 * they are given, so a subclass can override one of them without calling the base and without
 * touching the rest.
 */
#include "ZvtVehicleHooks.h"

#include <QtPositioning/QGeoCoordinate>

ZvtVehicleHooks::~ZvtVehicleHooks()
{
    // A subclass's own destructor has already run here, so a call reaching the object at this
    // point would get the defaults below, not the overrides.
    unregister(this);
}

bool ZvtVehicleHooks::filterVehicleMessage(Vehicle * /*vehicle*/, LinkInterface * /*link*/, mavlink_message_t & /*message*/)
{
    return true;
}

bool ZvtVehicleHooks::multiVehicleEnabled()
{
    return true;
}

bool ZvtVehicleHooks::checkFirmwareVersion()
{
    return true;
}

QStringList ZvtVehicleHooks::surveyBuiltInPresetNames()
{
    return QStringList();
}

void ZvtVehicleHooks::showSystemIdConflictDialog()
{
}

void ZvtVehicleHooks::showCriticalVehicleMessage(const QString & /*message*/)
{
}

QString ZvtVehicleHooks::mavCommandName(int command)
{
    // The number itself stands in for the name, so command 400 gives "MAV_CMD(400)".
    return QStringLiteral("MAV_CMD(%1)").arg(command);
}

QObject *ZvtVehicleHooks::createPlanManager(Vehicle * /*vehicle*/, int /*planType*/)
{
    return nullptr;
}

void ZvtVehicleHooks::removeVehicleTempPlansInSync(Vehicle * /*vehicle*/)
{
}

void ZvtVehicleHooks::adsbVehicleMessageReceived(const mavlink_message_t & /*message*/)
{
}

QObject *ZvtVehicleHooks::requestTerrainHeight(const QGeoCoordinate & /*coordinate*/)
{
    return nullptr;
}

bool ZvtVehicleHooks::terrainAltitudesForCoordinates(const QList<QGeoCoordinate> & /*coordinates*/,
                                                     QList<double> & /*altitudes*/, bool &error)
{
    // Clearing error keeps this answer apart from a lookup that worked but lacked a height;
    // altitudes stays as the caller passed it.
    error = false;
    return false;
}

QObject *ZvtVehicleHooks::gcsPositionSource()
{
    return nullptr;
}

QObject *ZvtVehicleHooks::canRemoteIDMonitor(Vehicle * /*vehicle*/)
{
    return nullptr;
}

bool ZvtVehicleHooks::missionItemCoordinate(Vehicle * /*vehicle*/, int /*index*/, QGeoCoordinate * /*coordinate*/)
{
    // The coordinate is not written, so the caller must test the result before reading it.
    return false;
}

void ZvtVehicleHooks::stopVideo()
{
}

bool ZvtVehicleHooks::isActionAllowed(Vehicle * /*vehicle*/, const VehicleGatedAction & /*action*/)
{
    return true;
}

void ZvtVehicleHooks::vehicleRebooting(Vehicle * /*vehicle*/)
{
}

QObject *ZvtVehicleHooks::advancedUISource()
{
    return nullptr;
}

QObject *ZvtVehicleHooks::joystickManager()
{
    return nullptr;
}

QString ZvtVehicleHooks::activeJoystickName()
{
    return QString();
}

int ZvtVehicleHooks::joystickCount()
{
    return 0;
}

void ZvtVehicleHooks::startJoystickPolling(Vehicle * /*vehicle*/)
{
}

QLocale ZvtVehicleHooks::currentLanguage()
{
    return QLocale::system();
}

QObject *ZvtVehicleHooks::createMapCircle(QObject * /*parent*/)
{
    return nullptr;
}

QObject *ZvtVehicleHooks::createGimbalController(Vehicle * /*vehicle*/)
{
    return nullptr;
}

QObject *ZvtVehicleHooks::createActuators(Vehicle * /*vehicle*/)
{
    return nullptr;
}

void ZvtVehicleHooks::loadActuatorMetadata(QObject * /*actuators*/, const QString & /*file*/)
{
}

QVariantList ZvtVehicleHooks::staticCameraList(QObject * /*cameraManager*/)
{
    return QVariantList();
}

void ZvtVehicleHooks::sendPlanToVehicle(Vehicle * /*vehicle*/, const QString & /*planFile*/)
{
}

void ZvtVehicleHooks::setVehicleImage(int /*vehicleId*/, const QImage & /*image*/)
{
}

QObject *ZvtVehicleHooks::createCoordinateObject(const QGeoCoordinate & /*coordinate*/, QObject * /*parent*/)
{
    return nullptr;
}
