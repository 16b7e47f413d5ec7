/*
 * Judges the radio setup by following the four RCMAP_ parameters to the channels they name and
 * comparing those channels' ranges with the defaults. The same lookup picks the parameters to
 * watch, so a changed mapping must also move the watches, which _triggerChanged() sees to.
 */
#include "APMRadioComponent.h"

#include "APMPageUrl.h"
#include "Fact.h"
#include "ParameterManager.h"
#include "Vehicle.h"

namespace {

const char *const kMapParams[] = {"RCMAP_ROLL", "RCMAP_PITCH", "RCMAP_YAW", "RCMAP_THROTTLE"};
const char *const kChannelParams[] = {"RC%1_MIN", "RC%1_MAX", "RC%1_TRIM"};
// A channel still at these values has not been calibrated.
constexpr int kDefaultMin = 1100;
constexpr int kDefaultMax = 1900;
constexpr int kDefaultTrim = 1500;

} // namespace

APMRadioComponent::APMRadioComponent(Vehicle *vehicle, AutoPilotPlugin *autopilot, QObject *parent)
    : VehicleComponent(
          vehicle, autopilot, AutoPilotPlugin::KnownRadioVehicleComponent,
          {tr("Radio"),
           tr("The Radio Component is used to setup which channels on your RC Transmitter you will use for each "
              "vehicle control such as Roll, Pitch, Yaw and Throttle. It also allows you to assign switches and "
              "dials to the various flight modes. Prior to flight you must also calibrate the extents for all of "
              "your channels."),
           QStringLiteral("/qmlimages/RadioComponentIcon.png"),
           QUrl(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/Common/RadioComponent.qml")),
           apmPageUrl("APMRadioComponentSummary.qml"), true},
          parent)
{
    // These connections are made once and kept out of _triggerFacts, so rebuilding the channel
    // watches does not drop them.
    for (const char *name : kMapParams) {
        if (Fact *fact = _fact(QLatin1String(name))) {
            (void)connect(fact, &Fact::valueChanged, this, &APMRadioComponent::_triggerChanged);
        }
    }
    _connectSetupTriggers();
}

Fact *APMRadioComponent::_fact(const QString &name) const
{
    return _parameterExists(name) ? _vehicle->parameterManager()->getParameter(kDefaultComponentId, name) : nullptr;
}

void APMRadioComponent::_connectSetupTriggers()
{
    // The old watches go first, so that a channel that is no longer mapped stops raising changes.
    for (Fact *fact : std::as_const(_triggerFacts)) {
        (void)disconnect(fact, &Fact::valueChanged, this, &APMRadioComponent::_triggerChanged);
    }
    _triggerFacts.clear();
    for (const char *mapParam : kMapParams) {
        // RCMAP_ROLL at 3 leads to RC3_MIN, RC3_MAX and RC3_TRIM. Names the vehicle lacks give a
        // null fact and are passed over.
        const int channel = _parameterValue(QLatin1String(mapParam)).toInt();
        for (const char *channelParam : kChannelParams) {
            if (Fact *fact = _fact(QString::fromLatin1(channelParam).arg(channel))) {
                // Two controls mapped to one channel list its facts twice, but the unique
                // connection keeps the slot from running twice per change.
                _triggerFacts.append(fact);
                (void)connect(fact, &Fact::valueChanged, this, &APMRadioComponent::_triggerChanged,
                              Qt::UniqueConnection);
            }
        }
    }
}

QStringList APMRadioComponent::watchedParameterNames() const
{
    QStringList names;
    for (const Fact *fact : _triggerFacts) {
        names << fact->name();
    }
    return names;
}

void APMRadioComponent::_triggerChanged()
{
    // Listeners may be told before the watches move, because setupComplete() reads the parameters
    // afresh and does not use _triggerFacts.
    emit setupCompleteChanged();
    _connectSetupTriggers();
}

bool APMRadioComponent::setupComplete() const
{
    // An unmapped control means not set up, whatever the channel ranges say, so this check covers
    // all four before any range is read.
    for (const char *mapParam : kMapParams) {
        if (_parameterValue(QLatin1String(mapParam)).toInt() < 1) {
            return false;
        }
    }
    for (const char *mapParam : kMapParams) {
        const int channel = _parameterValue(QLatin1String(mapParam)).toInt();
        const auto value = [this, channel](int index) {
            return _parameterValue(QString::fromLatin1(kChannelParams[index]).arg(channel)).toInt();
        };
        // One differing value on one channel is enough: RC1_MIN at 1101 with everything else at
        // its default returns true.
        if (value(0) != kDefaultMin || value(1) != kDefaultMax || value(2) != kDefaultTrim) {
            return true;
        }
    }
    return false;
}
