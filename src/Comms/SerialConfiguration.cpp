/*
 * Holds the settings of a serial link and announces each change through its signal. Setters,
 * copying and loading all end in assign, so a signal is emitted only when a value really differs.
 * The port is kept twice, as the location to open and as a display name; setPortName derives the
 * second from the ports now present, while copying and loading can supply it directly for a device
 * that is unplugged.
 */
#include "SerialConfiguration.h"

#include "ZvtSerialPortInfo.h"

#include <QtCore/QSettings>
#include <QtSerialPort/QSerialPortInfo>

#include <algorithm>

namespace {

// Stores before emitting, so a slot that reads the property back sees the new value. An equal
// value emits nothing, which also ends loops between two properties that set each other.
template<typename T, typename Signal>
void assign(SerialConfiguration *self, T &field, const T &value, Signal signal)
{
    if (field != value) {
        field = value;
        emit (self->*signal)();
    }
}

} // namespace

SerialConfiguration::SerialConfiguration(const QString &name)
    : LinkConfiguration(name)
{
}

SerialConfiguration::SerialConfiguration(const SerialConfiguration *copy)
    : LinkConfiguration(copy)
{
    // Shared with copyFrom, so both ways of copying take the same fields. The source must not be
    // null here.
    _copyOwnFields(copy);
}

SerialConfiguration::~SerialConfiguration() = default;

void SerialConfiguration::setBaud(int baud) { assign(this, _baud, baud, &SerialConfiguration::baudChanged); }
void SerialConfiguration::setDataBits(int dataBits) { assign(this, _dataBits, dataBits, &SerialConfiguration::dataBitsChanged); }
void SerialConfiguration::setFlowControl(int flowControl)
{
    assign(this, _flowControl, flowControl, &SerialConfiguration::flowControlChanged);
}
void SerialConfiguration::setStopBits(int stopBits) { assign(this, _stopBits, stopBits, &SerialConfiguration::stopBitsChanged); }
void SerialConfiguration::setParity(int parity) { assign(this, _parity, parity, &SerialConfiguration::parityChanged); }
void SerialConfiguration::setUsbDirect(bool usbDirect)
{
    assign(this, _usbDirect, usbDirect, &SerialConfiguration::usbDirectChanged);
}
void SerialConfiguration::setBoardClass(const QString &boardClass)
{
    assign(this, _boardClass, boardClass, &SerialConfiguration::boardClassChanged);
}
void SerialConfiguration::_setPortDisplayName(const QString &displayName)
{
    assign(this, _portDisplayName, displayName, &SerialConfiguration::portDisplayNameChanged);
}

// Blank input is ignored and the former port stays. Otherwise the display name is looked up even
// when the location is unchanged, so setting the same port again refreshes it; with the device
// absent it becomes empty. Slots on portNameChanged run before that lookup and still see the old
// display name.
void SerialConfiguration::setPortName(const QString &name)
{
    const QString trimmed = name.trimmed();
    if (trimmed.isEmpty()) {
        return;
    }
    assign(this, _portName, trimmed, &SerialConfiguration::portNameChanged);
    _setPortDisplayName(portDisplayNameForLocation(trimmed));
}

void SerialConfiguration::_copyOwnFields(const SerialConfiguration *source)
{
    setBaud(source->baud());
    setDataBits(source->dataBits());
    setFlowControl(source->flowControl());
    setStopBits(source->stopBits());
    setParity(source->parity());
    // The source's display name comes along: no need to look the port up again.
    const QString portName = source->portName().trimmed();
    // As in setPortName, a blank name does not overwrite the port already set.
    if (!portName.isEmpty()) {
        assign(this, _portName, portName, &SerialConfiguration::portNameChanged);
    }
    _setPortDisplayName(source->portDisplayName());
    setUsbDirect(source->usbDirect());
}

void SerialConfiguration::copyFrom(const LinkConfiguration *source)
{
    LinkConfiguration::copyFrom(source);
    // The cast gives null for a configuration of another link type; then only the base class part
    // is copied.
    const auto *serialSource = qobject_cast<const SerialConfiguration *>(source);
    if (serialSource) {
        _copyOwnFields(serialSource);
    }
}

// The current value serves as the default of each read, so a missing key leaves its field
// unchanged. The port name has to be read before the display name: setPortName overwrites the
// display name with its lookup, and a stored one must come after that to win.
void SerialConfiguration::loadSettings(QSettings &settings, const QString &root)
{
    const QString prefix = root + QLatin1Char('/');
    setBaud(settings.value(prefix + QStringLiteral("baud"), _baud).toInt());
    setDataBits(settings.value(prefix + QStringLiteral("dataBits"), _dataBits).toInt());
    setFlowControl(settings.value(prefix + QStringLiteral("flowControl"), _flowControl).toInt());
    setStopBits(settings.value(prefix + QStringLiteral("stopBits"), _stopBits).toInt());
    setParity(settings.value(prefix + QStringLiteral("parity"), _parity).toInt());
    setPortName(settings.value(prefix + QStringLiteral("portName"), _portName).toString());
    // An absent device derives no display name: the stored one is kept.
    _setPortDisplayName(settings.value(prefix + QStringLiteral("portDisplayName"), _portDisplayName).toString());
}

// The keys must match those in loadSettings, as a renamed one would silently fall back to the
// current value there. With root "Link0" the baud rate is stored under "Link0/baud".
void SerialConfiguration::saveSettings(QSettings &settings, const QString &root) const
{
    const QString prefix = root + QLatin1Char('/');
    settings.setValue(prefix + QStringLiteral("baud"), _baud);
    settings.setValue(prefix + QStringLiteral("dataBits"), _dataBits);
    settings.setValue(prefix + QStringLiteral("flowControl"), _flowControl);
    settings.setValue(prefix + QStringLiteral("stopBits"), _stopBits);
    settings.setValue(prefix + QStringLiteral("parity"), _parity);
    settings.setValue(prefix + QStringLiteral("portName"), _portName);
    settings.setValue(prefix + QStringLiteral("portDisplayName"), _portDisplayName);
}

// Merges the fixed list with the rates the platform reports, without duplicates. If the platform
// reports 9600 and 1000000, the first is skipped and the second is added, ending up after 921600.
QStringList SerialConfiguration::supportedBaudRates()
{
    static const QList<qint32> fixedRates = {110,   300,    600,    1200,   2400,   4800,   9600,
                                             14400, 19200,  38400,  56000,  57600,  115200, 128000,
                                             230400, 256000, 460800, 500000, 921600};
    QList<qint32> rates = fixedRates;
    for (qint32 rate : QSerialPortInfo::standardBaudRates()) {
        if (!rates.contains(rate)) {
            rates.append(rate);
        }
    }
    // Sorted as numbers before conversion; as text, "115200" would come before "9600".
    std::sort(rates.begin(), rates.end());

    QStringList texts;
    texts.reserve(rates.size());
    for (qint32 rate : rates) {
        texts.append(QString::number(rate));
    }
    return texts;
}

// Returns the name of the first port at that location, or an empty string when none matches. The
// ports are enumerated anew on every call, so the result follows devices being plugged in and out.
QString SerialConfiguration::portDisplayNameForLocation(const QString &location)
{
    for (const ZvtSerialPortInfo &info : ZvtSerialPortInfo::availablePorts()) {
        // Compared through isSameLocation rather than by string equality, so that helper decides
        // which spellings count as one port.
        if (ZvtSerialPortInfo::isSameLocation(info.systemLocation(), location)) {
            return info.portName();
        }
    }
    return QString();
}
