/*
 * Works out which flight mode slot the transmitter's switch selects. Each rcChannelsChanged from
 * the vehicle refreshes the channel list; then the switch channel's calibration parameters and its
 * pulse width go through modeSlot and the result is signalled. A slot of 0 stands for no active
 * mode.
 */
#include "PX4SimpleFlightModesController.h"

#include "Fact.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(PX4SimpleFlightModesControllerLog, "zvt.autopilotplugins.px4.px4simpleflightmodescontroller")

PX4SimpleFlightModesController::PX4SimpleFlightModesController(QObject *parent)
    : FactPanelController(parent)
{
    const QStringList names{"COM_FLTMODE1", "COM_FLTMODE2", "COM_FLTMODE3", "COM_FLTMODE4",
                            "COM_FLTMODE5", "COM_FLTMODE6", "RC_MAP_FLTMODE"};
    // The local variable hides the vehicle() method, hence the explicit this.
    auto *vehicle = qobject_cast<Vehicle *>(this->vehicle());
    if (vehicle && _allParametersExists(-1, names)) {
        (void)connect(vehicle, &Vehicle::rcChannelsChanged, this, &PX4SimpleFlightModesController::_rcChannelsChanged);
    }
}

int PX4SimpleFlightModesController::modeSlot(int pwm, int rev, int min, int max, int trim, int dz)
{
    // Stays 0 inside the dead zone. Each side is scaled by its own span, so an off-centre trim
    // still gives -1 at min and 1 at max.
    float x = 0.0f;
    if (pwm > trim + dz) {
        x = float(pwm - trim - dz) / float(max - trim - dz);
    } else if (pwm < trim - dz) {
        x = float(pwm - trim + dz) / float(trim - dz - min);
    }
    // With min 1000, trim 1500, max 2000, dz 10 and rev 1, a pulse of 1000 gives v 0.39 and slot
    // 1, 1500 gives 3.25 and slot 4, and 2000 gives 6.10, which the cap below turns into slot 6.
    const float v = ((float(rev) * x + 1.05f) * 6.0f + 1.0f / 6.0f) / 2.1f + 1.0f / 6.0f;
    int slot = int(v);
    if (slot >= 6) {
        slot = 5;
    }
    return slot + 1;
}

void PX4SimpleFlightModesController::_rcChannelsChanged(int channelCount, int *pwmValues)
{
    _rcChannelValues.clear();
    for (int i = 0; i < channelCount && i < Vehicle::maxRcChannels; ++i) {
        _rcChannelValues.append(pwmValues[i]);
    }
    // Sent before the mode lookup, so the channel values update even when the code below returns
    // early.
    emit rcChannelValuesChanged();

    Fact *modeChannel = parameterExists(-1, QStringLiteral("RC_MAP_FLTMODE"))
                            ? getParameterFact(-1, QStringLiteral("RC_MAP_FLTMODE"))
                            : nullptr;
    if (!modeChannel) {
        qCCritical(PX4SimpleFlightModesControllerLog) << "RC_MAP_FLTMODE Fact is NULL in" << Q_FUNC_INFO;
        return;
    }
    const int channel = modeChannel->rawValue().toInt();
    if (channel == 0) {
        _activeFlightMode = 0;
        emit activeFlightModeChanged(0);
        return;
    }
    int values[5] = {};
    const char *formats[5] = {"RC%1_REV", "RC%1_MIN", "RC%1_MAX", "RC%1_TRIM", "RC%1_DZ"};
    for (int i = 0; i < 5; ++i) {
        const QString name = QString::fromLatin1(formats[i]).arg(channel);
        Fact *fact = parameterExists(-1, name) ? getParameterFact(-1, name) : nullptr;
        if (!fact) {
            qCCritical(PX4SimpleFlightModesControllerLog) << name << "Fact is NULL in" << Q_FUNC_INFO;
            return;
        }
        values[i] = fact->rawValue().toInt();
    }
    // Guards the array index below; the previous slot is kept and no signal is sent.
    if (channel < 1 || channel > channelCount) {
        return;
    }
    _activeFlightMode = 0;
    const int pwm = pwmValues[channel - 1];
    // A pulse of -1 marks a channel without a value and leaves the slot at 0.
    if (pwm != -1) {
        _activeFlightMode = modeSlot(pwm, values[0], values[1], values[2], values[3], values[4]);
    }
    emit activeFlightModeChanged(_activeFlightMode);
}
