#pragma once

#include "ZvtRegisteredInstance.h"

#include <QtCore/QList>
#include <QtCore/QLocale>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class QGeoCoordinate;
class QImage;

class LinkInterface;
class QObject;
class Vehicle;
class VehicleGatedAction;
typedef struct __mavlink_message mavlink_message_t;

// What the vehicles ask of the layers above them: the core plug-in's message filter and options, the
// application's dialogs, and the services of later subsystems (plan transfer engines, temporary plan files,
// the command catalogue, ADS-B traffic). The core plug-in registers itself (setInstance); without it every
// message passes, both options are on and the services answer as "none built". The hooks marked as waiting
// belong to subsystems not built yet; until those answer them, the defaults here stand.
class ZvtVehicleHooks : public ZvtRegisteredInstance<ZvtVehicleHooks>
{
public:
    virtual ~ZvtVehicleHooks();

    /// Asked for every message of a vehicle's system after the firmware plug-in; false drops it.
    virtual bool filterVehicleMessage(Vehicle *vehicle, LinkInterface *link, mavlink_message_t &message);
    /// False lets only one vehicle exist at a time.
    virtual bool multiVehicleEnabled();
    /// The core plug-in as an object with the signal showAdvancedUIChanged(bool): the vehicles' flight-mode
    /// lists follow it. nullptr when there is none.
    virtual QObject *advancedUISource();
    /// True lets a new vehicle ask its firmware plug-in whether a newer stable firmware exists.
    virtual bool checkFirmwareVersion();
    /// The names of the survey presets that the edition builds in and the user cannot delete; none by default.
    virtual QStringList surveyBuiltInPresetNames();

    /// Shows the system id conflict dialog of the main window.
    virtual void showSystemIdConflictDialog();
    /// Shows a critical message of the active vehicle in the main window.
    virtual void showCriticalVehicleMessage(const QString &message);

    /// The catalogue's raw name of a MAV_CMD: "MAV_CMD(<number>)" for one it does not know.
    virtual QString mavCommandName(int command);
    /// A new plan transfer engine for the vehicle and plan type (0 mission, 1 geofence, 2 rally points), with
    /// the vehicle as parent; nullptr when none is built in. The vehicle reaches it by signal and slot names.
    virtual QObject *createPlanManager(Vehicle *vehicle, int planType);
    /// Deletes the vehicle's temporary plan files that carry no edited marker.
    virtual void removeVehicleTempPlansInSync(Vehicle *vehicle);
    /// An ADSB_VEHICLE message of a vehicle, for the traffic list.
    virtual void adsbVehicleMessageReceived(const mavlink_message_t &message);

    /// Starts a terrain height query for one coordinate and returns it: a self-deleting object that later
    /// emits terrainDataReceived(bool success, QList<double> heights); nullptr when no terrain service exists.
    virtual QObject *requestTerrainHeight(const QGeoCoordinate &coordinate);
    /// Heights (metres above mean sea level) of coordinates, looked up at once in the terrain tile cache: false
    /// when a tile is not in memory yet (its fetch is started; the heights are incomplete); true with the heights
    /// in order, error set when a cached tile had no height for a coordinate. False when no terrain service exists.
    virtual bool terrainAltitudesForCoordinates(const QList<QGeoCoordinate> &coordinates, QList<double> &altitudes,
                                                bool &error);
    /// The ground station's position source: an object with the properties "gcsPosition" (QGeoCoordinate) and
    /// "geoPositionInfo" (QGeoPositionInfo, the last update of the active source) and the signals
    /// gcsPositionChanged(QGeoCoordinate) and positionInfoUpdated(QGeoPositionInfo); nullptr when there is none.
    virtual QObject *gcsPositionSource();
    /// The edition's CAN remote-ID monitor of the vehicle: an object with the bool property
    /// "isFindedTargetDevice" and the signal isFindedTargetDeviceChanged(); nullptr when there is none.
    /// Waits for the edition's DroneCAN tools.
    virtual QObject *canRemoteIDMonitor(Vehicle *vehicle);
    /// The mission item coordinate at index of the vehicle's mission; false when there is no such item.
    virtual bool missionItemCoordinate(Vehicle *vehicle, int index, QGeoCoordinate *coordinate);
    /// Stops the video stream (the vehicle was disarmed and video follows arming); the core plug-in answers it
    /// with the video manager.
    virtual void stopVideo();

    /// The one gate of what arms a vehicle or takes it somewhere new (arming, take-off, go-to, orbit, change of
    /// altitude, mission start and continue, a new current item, a mission upload), asked by the vehicle before the
    /// command or message leaves; false refuses and nothing is sent (the gate tells the user why). The edition
    /// answers with its zone, height and registration checks. It may serve events for a while; the vehicle may be
    /// gone when it returns false.
    virtual bool isActionAllowed(Vehicle *vehicle, const VehicleGatedAction &action);
    /// The vehicle is about to be rebooted by the station. Waits for the edition's no-fly-zone manager.
    virtual void vehicleRebooting(Vehicle *vehicle);

    // The joystick hooks: the core plug-in answers them with the joystick manager.
    /// The joystick manager: an object with the signal activeJoystickChanged; nullptr when none is built in.
    virtual QObject *joystickManager();
    /// The name of the active joystick; empty when there is none.
    virtual QString activeJoystickName();
    /// The number of joysticks the manager knows.
    virtual int joystickCount();
    /// Binds the active joystick to the vehicle: its polling sends the vehicle's manual control.
    virtual void startJoystickPolling(Vehicle *vehicle);

    /// The vehicle's objects of later subsystems, each new with the vehicle as parent (the vehicle deletes
    /// them); nullptr when the subsystem is not built in. The set-up plug-in and the camera manager come from
    /// the firmware plug-in instead.
    virtual QObject *createGimbalController(Vehicle *vehicle);
    virtual QObject *createActuators(Vehicle *vehicle);
    /// Hands an actuator metadata file to an object made by createActuators.
    virtual void loadActuatorMetadata(QObject *actuators, const QString &file);
    /// The cameras that need no camera protocol, of the vehicle's camera manager.
    virtual QVariantList staticCameraList(QObject *cameraManager);
    /// Loads a plan file into a temporary plan controller and sends it to the vehicle.
    virtual void sendPlanToVehicle(Vehicle *vehicle, const QString &planFile);
    /// Stores an image a vehicle sent for QML, under the vehicle's id.
    virtual void setVehicleImage(int vehicleId, const QImage &image);
    /// The locale of the user-interface language (the system locale when none is chosen).
    virtual QLocale currentLanguage();
    /// A map circle (properties "radius" (Fact*), "center", "clockwiseRotation", "showRotation") owned by
    /// parent; nullptr when no map shapes are built in.
    virtual QObject *createMapCircle(QObject *parent);
    /// An object holding one coordinate (property "coordinate") owned by parent; nullptr when none is built in.
    virtual QObject *createCoordinateObject(const QGeoCoordinate &coordinate, QObject *parent);
};
