/*
 * Judges calibration from stored offsets alone: a compass in use needs all three to be nonzero,
 * the accelerometer at least one. triggerParameterNames() lists the parameters these two checks
 * read, so a parameter added to a check belongs in that list too.
 */
#include "APMSensorsComponent.h"


namespace {

// Per compass: device id, use flag, the three offsets.
struct CompassParameters
{
    const char *deviceId;
    const char *use;
    const char *offsets[3];
};

// Both the trigger list and compassSetupNeeded() run over this table, so a new row extends the two
// together.
constexpr CompassParameters kCompasses[] = {
    {"COMPASS_DEV_ID", "COMPASS_USE", {"COMPASS_OFS_X", "COMPASS_OFS_Y", "COMPASS_OFS_Z"}},
    {"COMPASS_DEV_ID2", "COMPASS_USE2", {"COMPASS_OFS2_X", "COMPASS_OFS2_Y", "COMPASS_OFS2_Z"}},
    {"COMPASS_DEV_ID3", "COMPASS_USE3", {"COMPASS_OFS3_X", "COMPASS_OFS3_Y", "COMPASS_OFS3_Z"}},
};

constexpr const char *kAccelOffsets[] = {"INS_ACCOFFS_X", "INS_ACCOFFS_Y", "INS_ACCOFFS_Z"};

} // namespace

APMSensorsComponent::APMSensorsComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(vehicle, autopilot, AutoPilotPlugin::KnownSensorsVehicleComponent,
                       {tr("Sensors"), tr("Sensors Setup is used to calibrate the sensors within your vehicle."),
                        QStringLiteral("/qmlimages/SensorsComponentIcon.png"),
                        QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/APM/APMSensorsComponent.qml")),
                        QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/APM/APMSensorsComponentSummary.qml")),
                        true},
                       parent)
{
}

bool APMSensorsComponent::setupComplete() const
{
    return !compassSetupNeeded() && !accelSetupNeeded();
}

QStringList APMSensorsComponent::triggerParameterNames() const
{
    QStringList names;
    // The names are grouped by kind, not by compass: three device ids, three use flags, nine
    // compass offsets, then three accelerometer offsets, 18 in all.
    for (const CompassParameters &compass : kCompasses) {
        names << QLatin1String(compass.deviceId);
    }
    for (const CompassParameters &compass : kCompasses) {
        names << QLatin1String(compass.use);
    }
    for (const CompassParameters &compass : kCompasses) {
        for (const char *offset : compass.offsets) {
            names << QLatin1String(offset);
        }
    }
    for (const char *offset : kAccelOffsets) {
        names << QLatin1String(offset);
    }
    return names;
}

bool APMSensorsComponent::compassSetupNeeded() const
{
    for (const CompassParameters &compass : kCompasses) {
        // A parameter the vehicle lacks reads as 0, so an absent compass is skipped like an unused
        // one, and a vehicle without any compass needs no compass setup.
        if (_value(QLatin1String(compass.deviceId)) == 0.0F || _value(QLatin1String(compass.use)) == 0.0F) {
            continue;
        }
        for (const char *offset : compass.offsets) {
            // Offsets of 12, 0 and -7 still ask for a calibration, because one zero is enough.
            if (_value(QLatin1String(offset)) == 0.0F) {
                return true;
            }
        }
    }
    return false;
}

bool APMSensorsComponent::accelSetupNeeded() const
{
    // Here one nonzero offset is enough: 0, 0 and 0.02 count as calibrated. Missing parameters
    // read as 0 and so ask for setup.
    for (const char *offset : kAccelOffsets) {
        if (_value(QLatin1String(offset)) != 0.0F) {
            return false;
        }
    }
    return true;
}
