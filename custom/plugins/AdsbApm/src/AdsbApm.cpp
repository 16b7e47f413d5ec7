/*
 * Turns the chosen ADS-B rate into a message-interval command for each ArduPilot vehicle.
 * initialize covers the vehicles already connected and subscribes to later ones, setFrequency
 * reaches them all again through frequencyChanged, and these paths meet in _request. _executors
 * holds at most one running command per vehicle, so a new request first removes the former one.
 */
#include "AdsbApm.h"

#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "VehicleCommandExecutor.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(AdsbApmLog, "gcs.plugins.adsbapm")

AdsbApm::AdsbApm(QObject *parent)
    : PluginsBase(parent)
{
    // setFrequency itself sends nothing; this connection is what passes a new rate on to the
    // vehicles.
    connect(this, &AdsbApm::frequencyChanged, this, &AdsbApm::onFrequencyChanged);
    qCDebug(AdsbApmLog).noquote()
        << (enabled() ? QStringLiteral("AdsbApm plugin is enabled") : QStringLiteral("AdsbApm plugin is disabled"));
}

AdsbApm::~AdsbApm() = default;

bool AdsbApm::initialize()
{
    if (!enabled()) {
        qCDebug(AdsbApmLog) << "Plugin is disabled, skipping initialization";
        return true;
    }
    if (MultiVehicleManager *manager = MultiVehicleManager::instance()) {
        // vehicleAdded reports later arrivals only, so the loop below serves those already in the
        // list. UniqueConnection keeps a second initialize from doubling the requests.
        connect(manager, &MultiVehicleManager::vehicleAdded, this, &AdsbApm::onVehicleAdded, Qt::UniqueConnection);
        QmlObjectListModel *vehicles = manager->vehicles();
        for (int i = 0; i < vehicles->count(); i++) {
            _request(vehicles->value<Vehicle *>(i));
        }
    }
    _initialized = true;
    qCDebug(AdsbApmLog) << "AdsbApm plugin initialized successfully";
    return true;
}

void AdsbApm::cleanup()
{
    qCDebug(AdsbApmLog) << "AdsbApm plugin cleaned up";
}

bool AdsbApm::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                               const QString &typeName)
{
    // An empty type name falls back to the plug-in's name, and an empty uri below to the default
    // module.
    const QString name = typeName.isEmpty() ? pluginName() : typeName;
    if (!PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, name)) {
        return false;
    }
    const QByteArray module = (uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri).toUtf8();
    qmlRegisterUncreatableType<VehicleCommandExecutor>(module.constData(), versionMajor, versionMinor,
                                                       "VehicleCommandExecutor", QStringLiteral("reference only"));
    qCDebug(AdsbApmLog) << "Registered VehicleCommandExecutor type in module:" << module;
    return true;
}

void AdsbApm::setFrequency(uint frequency)
{
    // Refusing 0 also protects the division by _frequency in _request.
    if (frequency == 0 || frequency == _frequency) {
        return;
    }
    _frequency = frequency;
    emit frequencyChanged();
}

void AdsbApm::onVehicleAdded(Vehicle *vehicle)
{
    _request(vehicle);
}

void AdsbApm::onFrequencyChanged()
{
    MultiVehicleManager *manager = MultiVehicleManager::instance();
    if (!manager) {
        return;
    }
    QmlObjectListModel *vehicles = manager->vehicles();
    for (int i = 0; i < vehicles->count(); i++) {
        _request(vehicles->value<Vehicle *>(i));
    }
}

void AdsbApm::_request(Vehicle *vehicle)
{
    if (!vehicle || vehicle->firmwareType() != MAV_AUTOPILOT_ARDUPILOTMEGA) {
        return;
    }
    // An older rate still being retried must not land after this one.
    for (auto it = _executors.begin(); it != _executors.end();) {
        // Executors delete themselves when done or go with their vehicle, which leaves null
        // QPointers behind; those entries are dropped here.
        it = it.value() ? std::next(it) : _executors.erase(it);
    }
    // Deleting the old executor also stops its retry timer. Without an entry this deletes null,
    // which does nothing.
    delete _executors.take(vehicle).data();

    // Owned by the vehicle, so it does not outlive it.
    auto *executor = new VehicleCommandExecutor(vehicle, vehicle);
    _executors.insert(vehicle, executor);
    connect(executor, &VehicleCommandExecutor::accepted, executor, &QObject::deleteLater);
    connect(executor, &VehicleCommandExecutor::failed, executor, [executor]() {
        qCWarning(AdsbApmLog) << "could not execute set message interval, msg is MAVLINK_MSG_ID_ADSB_VEHICLE";
        executor->deleteLater();
    });
    // The command takes the interval in microseconds: 50 Hz gives 1000000 / 50 = 20000.
    const float interval = 1000000.0f / float(_frequency);
    if (!executor->execute(MAV_CMD_SET_MESSAGE_INTERVAL, float(MAVLINK_MSG_ID_ADSB_VEHICLE), interval)) {
        qCWarning(AdsbApmLog) << "could not execute set message interval, msg is MAVLINK_MSG_ID_ADSB_VEHICLE";
    }
}
