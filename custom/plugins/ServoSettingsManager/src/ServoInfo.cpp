/*
 * Binds one servo output to its vehicle parameters and to its bit in the shared SERVO_GPIO_MASK.
 * The parameters are looked up once, during construction, through the panel controller; one that
 * the vehicle lacks stays null. The GPIO flag is a local copy of the mask bit, and changing it
 * writes the whole mask back.
 */
#include "ServoInfo.h"

#include "Fact.h"
#include "FactPanelController.h"

namespace {

constexpr int kServoParameterComponent = -1;
const char kServoGpioMaskParam[] = "SERVO_GPIO_MASK";

} // namespace

ServoInfo::ServoInfo(int index, FactPanelController *controller, QObject *parent)
    : QObject(parent)
    , _controller(controller)
    , _index(index)
{
    _onIndexChanged();
}

Fact *ServoInfo::_parameter(const QString &name) const
{
    if (!_controller || !_controller->parameterExists(kServoParameterComponent, name)) {
        return nullptr;
    }
    return _controller->getParameterFact(kServoParameterComponent, name, false);
}

void ServoInfo::_onIndexChanged()
{
    if (!_controller || _index <= 0) {
        return;
    }
    // The names are put together from the output number: output 5 looks up SERVO5_FUNCTION,
    // SERVO5_MAX and so on.
    const QString prefix = QStringLiteral("SERVO%1_").arg(_index);
    _func = _parameter(prefix + QStringLiteral("FUNCTION"));
    _max = _parameter(prefix + QStringLiteral("MAX"));
    _min = _parameter(prefix + QStringLiteral("MIN"));
    _reversed = _parameter(prefix + QStringLiteral("REVERSED"));
    _trim = _parameter(prefix + QStringLiteral("TRIM"));
    _gpioMaskFact = _parameter(QString::fromLatin1(kServoGpioMaskParam));
    if (_gpioMaskFact) {
        // Output n owns bit n - 1. With a mask of 5 (binary 101), outputs 1 and 3 are GPIOs: for
        // output 3, 5 >> 2 is 1.
        const bool set = (_gpioMaskFact->rawValue().toLongLong() >> (_index - 1)) & 1;
        if (set != _gpioMask) {
            _gpioMask = set;
            emit gpioMaskChanged();
        }
    }
}

void ServoInfo::setIndex(int index)
{
    if (index != _index) {
        _index = index;
        emit indexChanged();
    }
}

void ServoInfo::setGpioMask(bool gpioMask)
{
    if (gpioMask != _gpioMask) {
        _gpioMask = gpioMask;
        emit gpioMaskChanged();
    }
    // The mask is handled as a 32-bit int, so outputs above 32 have no bit in it. The local flag
    // has already changed by then, with or without the parameter.
    if (!_gpioMaskFact || _index <= 0 || _index > 32) {
        return;
    }
    // The mask is read again at each change because the other rows write the same parameter, and
    // their bits must survive. Clearing output 3 in a mask of 5 gives 5 & ~4 = 1, which leaves
    // output 1 set.
    int mask = _gpioMaskFact->rawValue().toInt();
    const int bit = 1 << (_index - 1);
    mask = gpioMask ? (mask | bit) : (mask & ~bit);
    _gpioMaskFact->setRawValue(mask);
}

void ServoInfo::setCurrentValue(int currentValue)
{
    // Telemetry repeats the same width many times; the signal goes out on a change alone, so
    // bindings are not evaluated for nothing.
    if (currentValue != _currentValue) {
        _currentValue = currentValue;
        emit currentValueChanged();
    }
}
