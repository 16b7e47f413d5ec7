/*
 * Keeps protocol entries for both serial ports in the setup group and again in the teardown group,
 * and picks for each run which of them are written. setSerialIndex selects the port, and setup
 * copies that choice to _setupSerialIndex. The completion handlers and teardown use the copy, so a
 * later change of selection does not redirect them. The handlers run on the MrvPeripheral signals
 * and record or release the port in the vehicle's MrvGPSSettings, which is looked up on each use
 * and may be null.
 */
#include "MrvAPMAutoGPS.h"

#include "FlightController.h"
#include "FlightControllerManager.h"
#include "GPSSettingsManager.h"
#include "MrvGPSSettings.h"
#include "MrvParameter.h"
#include "MrvParameterGroup.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>

ZVT_LOGGING_CATEGORY(MrvAPMAutoGPSLog, "MrvAPMAutoGPSLog")

namespace {

// Indexed by port number, so the order must agree with serialIndex and with supportedSerialNames.
const char *const kPortProtocols[2] = {"SERIAL3_PROTOCOL", "SERIAL4_PROTOCOL"};

MrvGPSSettings *gpsSettingsOf(Vehicle *vehicle)
{
    GPSSettingsManager *manager = GPSSettingsManager::instance();
    return manager ? manager->getGPSSettings(vehicle) : nullptr;
}

} // namespace

MrvAPMAutoGPS::MrvAPMAutoGPS(int instance, Vehicle *vehicle, QObject *parent)
    : MrvAPMGPS(instance, vehicle, parent)
    , _teardownGroup(new MrvParameterGroup(this))
{
    _build();
}

MrvAPMAutoGPS::MrvAPMAutoGPS(const QString &name, const QString &image, int instance, Vehicle *vehicle,
                             QObject *parent)
    : MrvAPMGPS(name, image, instance, vehicle, parent)
    , _teardownGroup(new MrvParameterGroup(this))
{
    _build();
}

// Runs inside the constructors, so the call to the virtual addSerialParameters reaches this
// class's version even if a derived class overrides it.
void MrvAPMAutoGPS::_build()
{
    MrvParameterGroup *group = setupGroup();
    addTypeParameter(group, 1);
    addPositionKeys(group);
    addMovingBaselineReset(group);
    addSerialParameters(group);
    for (int port = 0; port < 2; port++) {
        _teardownPorts[port] = _teardownGroup->addPostRefreshParameter(QString::fromLatin1(kPortProtocols[port]),
                                                                       noProtocol);
    }
    connect(this, &MrvPeripheral::setupCompleted, this, &MrvAPMAutoGPS::onSetupCompleted);
    connect(this, &MrvPeripheral::teardownCompleted, this, &MrvAPMAutoGPS::onTeardownCompleted);
    connect(this, &MrvPeripheral::setupFailed, this, &MrvAPMAutoGPS::onSetupFailed);
    connect(this, &MrvPeripheral::teardownFailed, this, &MrvAPMAutoGPS::onTeardownFailed);
    // Must follow addSerialParameters, because it dereferences the _setupPorts entries;
    // _serialIndex is still -1 here, so the call is not dropped as unchanged.
    setSerialIndex(0);
}

void MrvAPMAutoGPS::addSerialParameters(MrvParameterGroup *group)
{
    for (int port = 0; port < 2; port++) {
        _setupPorts[port] = group->addPostRefreshParameter(QString::fromLatin1(kPortProtocols[port]), float(gpsProtocol));
    }
    group->addPostRefreshParameter(QStringLiteral("GPS%1_CAN_OVRIDE").arg(instance()), 0.0, MrvParameter::Assign,
                                   false, false, true);
}

QString MrvAPMAutoGPS::settingsURL() const
{
    return QStringLiteral("qrc:/Plugins/GPSSettingsManager/qml/GPSAutoGPSExtraParams.qml");
}

void MrvAPMAutoGPS::setSerialIndex(int serialIndex)
{
    if (serialIndex == _serialIndex) {
        return;
    }
    if (serialIndex != 0 && serialIndex != 1) {
        qCWarning(MrvAPMAutoGPSLog) << "serial index" << serialIndex << "refused: only ports 0 and 1 exist";
        return;
    }
    // Only the selected port's protocol is verified; the other port may hold another value.
    _setupPorts[serialIndex]->setSkipVerify(false);
    _setupPorts[1 - serialIndex]->setSkipVerify(true);
    _serialIndex = serialIndex;
    emit serialIndexChanged();
}

void MrvAPMAutoGPS::setSetupSerialIndex(int setupSerialIndex)
{
    if (setupSerialIndex != _setupSerialIndex) {
        _setupSerialIndex = setupSerialIndex;
        emit setupSerialIndexChanged();
    }
}

void MrvAPMAutoGPS::setAutoSerial(bool autoSerial)
{
    if (autoSerial != _autoSerial) {
        _autoSerial = autoSerial;
        emit autoSerialChanged();
    }
}

QStringList MrvAPMAutoGPS::supportedSerialNames() const
{
    // The lists differ only in the label of port 1. Being static, they are translated once, on the
    // first call.
    static const QStringList general{QCoreApplication::translate("MrvAPMAutoGPS", "GPS&Safety"),
                                     QCoreApplication::translate("MrvAPMAutoGPS", "UART4")};
    static const QStringList secondGps{QCoreApplication::translate("MrvAPMAutoGPS", "GPS&Safety"),
                                       QCoreApplication::translate("MrvAPMAutoGPS", "GPS2")};
    FlightControllerManager *manager = FlightControllerManager::instance();
    Mrv::FlightController *controller = manager ? manager->getFlightController(vehicle()) : nullptr;
    if (controller
        && (controller->productID() == Mrv::FlightController::ProductIDDobrek
            || controller->productID() == Mrv::FlightController::ProductIDGantor)) {
        return secondGps;
    }
    return general;
}

bool MrvAPMAutoGPS::isSetupAllowed(MrvGPS *current)
{
    Q_UNUSED(current);
    return gpsSettingsOf(vehicle()) != nullptr;
}

// Returns -1 before changing anything when the vehicle has no GPS settings, the same condition
// isSetupAllowed tests.
int MrvAPMAutoGPS::setup(int timeoutMs)
{
    if (!gpsSettingsOf(vehicle())) {
        return -1;
    }
    setSetupSerialIndex(_serialIndex);
    // Skip flags persist from earlier runs, so everything is switched off first and only the
    // needed ports are switched on again.
    for (int port = 0; port < 2; port++) {
        _setupPorts[port]->setSkipWrite(true);
        _teardownPorts[port]->setSkipWrite(true);
    }
    _setupPorts[_serialIndex]->setSkipWrite(false);
    _setupPorts[_serialIndex]->setValue(gpsProtocol);
    // With port 1 selected, SERIAL4_PROTOCOL becomes 5 and SERIAL3_PROTOCOL -1; if the first port
    // is shared, SERIAL3_PROTOCOL is not written. With port 0 selected, only SERIAL3_PROTOCOL is
    // written and port 1 is left as it is.
    if (_serialIndex > 0 && !_firstPortShared) {
        // Port 0 no longer runs the GPS protocol.
        _setupPorts[0]->setSkipWrite(false);
        _setupPorts[0]->setValue(noProtocol);
    }
    return MrvAPMGPS::setup(timeoutMs);
}

bool MrvAPMAutoGPS::teardown(int timeoutMs)
{
    for (int port = 0; port < 2; port++) {
        _teardownPorts[port]->setSkipWrite(true);
    }
    // The index is -1 until a setup has run, and its setter accepts any integer, so it is checked
    // before it indexes the array. Outside 0 and 1 no port is written, but the base teardown still
    // runs.
    if (_setupSerialIndex == 0 || _setupSerialIndex == 1) {
        _teardownPorts[_setupSerialIndex]->setSkipWrite(false);
        _teardownPorts[_setupSerialIndex]->setValue(noProtocol);
    }
    return MrvAPMGPS::teardown(timeoutMs);
}

void MrvAPMAutoGPS::onSetupCompleted()
{
    if (MrvGPSSettings *settings = gpsSettingsOf(vehicle())) {
        settings->setPortOwner(instance(), _setupSerialIndex);
    }
}

void MrvAPMAutoGPS::onSetupFailed(bool timeout)
{
    Q_UNUSED(timeout);
}

void MrvAPMAutoGPS::onTeardownCompleted()
{
    if (MrvGPSSettings *settings = gpsSettingsOf(vehicle())) {
        // The port must be released before the index is reset, since the index says which port to
        // release.
        settings->setPortOwner(-1, _setupSerialIndex);
        setSetupSerialIndex(-1);
    }
}

void MrvAPMAutoGPS::onTeardownFailed(bool timeout)
{
    Q_UNUSED(timeout);
    // A failed or timed-out teardown drops the port record and resets the index just as a
    // successful one does.
    onTeardownCompleted();
}
