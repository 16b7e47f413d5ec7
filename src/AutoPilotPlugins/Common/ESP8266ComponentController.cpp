#include "ESP8266ComponentController.h"

#include "Fact.h"
#include "FactWord.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QtEndian>

#include <cstring>

ZVT_LOGGING_CATEGORY(ESP8266ComponentControllerLog, "zvt.autopilotplugins.common.esp8266componentcontroller")

namespace {

// The bridge's own access-point address, shown when it does not report one.
const char kDefaultAddress[] = "192.168.4.1";
const int kBaudRates[] = {57600, 115200, 230400, 460800, 921600};

} // namespace

ESP8266ComponentController::ESP8266ComponentController(QObject *parent)
    : FactPanelController(parent)
    , _vehicle(qobject_cast<Vehicle *>(vehicle()))
{
    for (int channel = 1; channel <= 11; ++channel) {
        _channels << QString::number(channel);
    }
    for (const int rate : kBaudRates) {
        _baudRates << QString::number(rate);
    }
    if (_vehicle) {
        (void)connect(_vehicle, &Vehicle::mavCommandResult, this, &ESP8266ComponentController::_mavCommandResult);
    }
    _connectFact(QStringLiteral("WIFI_SSID4"), &ESP8266ComponentController::_ssidChanged);
    _connectFact(QStringLiteral("WIFI_PASSWORD4"), &ESP8266ComponentController::_passwordChanged);
    _connectFact(QStringLiteral("UART_BAUDRATE"), &ESP8266ComponentController::_baudChanged);
    _connectFact(QStringLiteral("SW_VER"), &ESP8266ComponentController::_versionChanged);
}

void ESP8266ComponentController::_connectFact(const QString &name,
                                              void (ESP8266ComponentController::*slot)(const QVariant &))
{
    if (Fact *fact = _fact(name)) {
        (void)connect(fact, &Fact::valueChanged, this, slot);
    }
}

Fact *ESP8266ComponentController::_fact(const QString &name) const
{
    auto *self = const_cast<ESP8266ComponentController *>(this);
    if (!parameterExists(kBridgeComponent, name)) {
        // The station settings are missing on older bridges; the others are reported.
        if (!name.startsWith(QLatin1String("WIFI_SSIDSTA")) && !name.startsWith(QLatin1String("WIFI_PWDSTA"))
            && name != QLatin1String("WIFI_IPADDRESS")) {
            self->_reportMissing(kBridgeComponent, name);
        }
        return nullptr;
    }
    return self->getParameterFact(kBridgeComponent, name);
}

QString ESP8266ComponentController::version() const
{
    const Fact *fact = _fact(QStringLiteral("SW_VER"));
    const quint32 v = FactWord::read(fact);
    return QStringLiteral("%1.%2.%3").arg(v >> 24).arg((v >> 16) & 0xFF).arg(v & 0xFFFF);
}

QString ESP8266ComponentController::wifiIPAddress()
{
    if (_ipAddress.isEmpty()) {
        if (parameterExists(kBridgeComponent, QStringLiteral("WIFI_IPADDRESS"))) {
            const quint32 address = FactWord::read(getParameterFact(kBridgeComponent, QStringLiteral("WIFI_IPADDRESS")));
            _ipAddress = QStringLiteral("%1.%2.%3.%4")
                             .arg(address & 0xFF)
                             .arg((address >> 8) & 0xFF)
                             .arg((address >> 16) & 0xFF)
                             .arg((address >> 24) & 0xFF);
        } else {
            _ipAddress = QLatin1String(kDefaultAddress);
        }
    }
    return _ipAddress;
}

QString ESP8266ComponentController::_text(const QString &prefix) const
{
    const bool optional = prefix == QLatin1String("WIFI_SSIDSTA") || prefix == QLatin1String("WIFI_PWDSTA");
    if (optional && !parameterExists(kBridgeComponent, prefix + QLatin1Char('1'))) {
        return QString();
    }
    char bytes[kTextBytes + 1] = {};
    for (int i = 0; i < 4; ++i) {
        const Fact *fact = _fact(prefix + QString::number(i + 1));
        qToLittleEndian<quint32>(FactWord::read(fact), bytes + 4 * i);
    }
    return QString::fromUtf8(bytes, qstrnlen(bytes, kTextBytes));
}

QByteArray ESP8266ComponentController::packableBytes(const QString &text)
{
    QByteArray bytes = text.toUtf8();
    if (bytes.size() <= kTextBytes) {
        return bytes;
    }
    int cut = kTextBytes;
    // Back off continuation bytes so that the cut falls before a character's first byte.
    while (cut > 0 && (uchar(bytes.at(cut)) & 0xC0) == 0x80) {
        --cut;
    }
    return bytes.left(cut);
}

void ESP8266ComponentController::_setText(const QString &prefix, const QString &text)
{
    const bool optional = prefix == QLatin1String("WIFI_SSIDSTA") || prefix == QLatin1String("WIFI_PWDSTA");
    if (optional && !parameterExists(kBridgeComponent, prefix + QLatin1Char('1'))) {
        return;
    }
    char bytes[kTextBytes] = {};
    const QByteArray packed = packableBytes(text);
    memcpy(bytes, packed.constData(), size_t(packed.size()));
    for (int i = 0; i < 4; ++i) {
        FactWord::write(_fact(prefix + QString::number(i + 1)), qFromLittleEndian<quint32>(bytes + 4 * i));
    }
}

int ESP8266ComponentController::statusInterval() const
{
    return ZvtTimerScale::ms(kStatusIntervalMs);
}

int ESP8266ComponentController::baudIndex() const
{
    const Fact *fact = _fact(QStringLiteral("UART_BAUDRATE"));
    const int rate = fact ? fact->rawValue().toInt() : 0;
    for (int i = 0; i < 4; ++i) {
        if (rate == kBaudRates[i]) {
            return i;
        }
    }
    return 4;
}

void ESP8266ComponentController::setBaudIndex(int index)
{
    if (index < 0 || index == baudIndex()) {
        return;
    }
    if (Fact *fact = _fact(QStringLiteral("UART_BAUDRATE"))) {
        fact->setRawValue(kBaudRates[qMin(index, 4)]);
    }
}

void ESP8266ComponentController::_setBusy(WaitType wait)
{
    if (wait != _waitType) {
        _waitType = wait;
        emit busyChanged();
    }
}

void ESP8266ComponentController::reboot()
{
    _setBusy(WaitReboot);
    if (_vehicle) {
        _vehicle->sendMavCommand(kBridgeComponent, MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN, true, 1.0f);
    }
    qCDebug(ESP8266ComponentControllerLog) << "_reboot()";
}

void ESP8266ComponentController::restoreDefaults()
{
    _setBusy(WaitRestore);
    if (_vehicle) {
        _vehicle->sendMavCommand(kBridgeComponent, MAV_CMD_PREFLIGHT_STORAGE, true, 2.0f);
    }
    qCDebug(ESP8266ComponentControllerLog) << "_restoreDefaults()";
}

void ESP8266ComponentController::_mavCommandResult(int vehicleId, int component, int command, int result,
                                                   int /*failureCode*/)
{
    if (component != kBridgeComponent || !_vehicle || vehicleId != _vehicle->id()) {
        return;
    }
    const bool awaited = (command == MAV_CMD_PREFLIGHT_REBOOT_SHUTDOWN && _waitType == WaitReboot)
                         || (command == MAV_CMD_PREFLIGHT_STORAGE && _waitType == WaitRestore);
    if (result != MAV_RESULT_ACCEPTED) {
        qCWarning(ESP8266ComponentControllerLog) << "ESP8266ComponentController command" << command << "rejected.";
        // A refused or unanswered command ends the wait too: a restarting bridge often never answers.
        if (awaited) {
            _setBusy(WaitNone);
        }
        return;
    }
    if (!awaited) {
        return;
    }
    qCDebug(ESP8266ComponentControllerLog) << "_commandAck for" << command;
    _setBusy(WaitNone);
    if (command == MAV_CMD_PREFLIGHT_STORAGE) {
        _vehicle->parameterManager()->refreshAllParameters(kBridgeComponent);
    }
}

void ESP8266ComponentController::_ssidChanged(const QVariant &)
{
    emit wifiSSIDChanged();
}

void ESP8266ComponentController::_passwordChanged(const QVariant &)
{
    emit wifiPasswordChanged();
}

void ESP8266ComponentController::_baudChanged(const QVariant &)
{
    emit baudIndexChanged();
}

void ESP8266ComponentController::_versionChanged(const QVariant &)
{
    emit versionChanged();
}
