/*
 * Keeps a camera source object for each vehicle the vehicle manager reports and tracks which one
 * belongs to the active vehicle. initialize connects to the manager's signals and then replays its
 * current state through the same slots, so vehicles present beforehand are treated like later
 * arrivals. The slots share the source list and the active pointer, and the pointer must be moved
 * off a source before that source is deleted. Changes of the active source reach QML through
 * activeCameraSourceChanged.
 */
#include "CameraSourceExtension.h"

#include "CameraSource.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(CameraSourceExtensionLog, "gcs.plugins.camerasourceextension")

CameraSourceExtension::CameraSourceExtension(QObject *parent)
    : PluginsBase(parent)
{
    qCDebug(CameraSourceExtensionLog).noquote()
        << (enabled() ? QStringLiteral("CameraSourceExtension plugin is enabled")
                      : QStringLiteral("CameraSourceExtension plugin is disabled"));
}

CameraSourceExtension::~CameraSourceExtension()
{
    // Called from the destructor, this runs this class's own cleanup; after an earlier cleanup it
    // finds an empty list and deletes nothing.
    cleanup();
}

bool CameraSourceExtension::initialize()
{
    // Being disabled counts as success: no signals are connected and no sources are created.
    if (!enabled()) {
        qCDebug(CameraSourceExtensionLog) << "Plugin is disabled, skipping initialization";
        return true;
    }
    // Unique connections keep a repeated initialize from running a slot twice for one signal.
    if (MultiVehicleManager *manager = MultiVehicleManager::instance()) {
        connect(manager, &MultiVehicleManager::vehicleAdded, this, &CameraSourceExtension::_vehicleAdded,
                Qt::UniqueConnection);
        connect(manager, &MultiVehicleManager::vehicleRemoved, this, &CameraSourceExtension::_vehicleRemoved,
                Qt::UniqueConnection);
        connect(manager, &MultiVehicleManager::activeVehicleChanged, this,
                &CameraSourceExtension::_activeVehicleChanged, Qt::UniqueConnection);
        // Vehicles that connected before this point have already had their vehicleAdded signal, so
        // they are added by hand. One that is already in the list is skipped by _vehicleAdded.
        QmlObjectListModel *vehicles = manager->vehicles();
        for (int i = 0; i < vehicles->count(); i++) {
            _vehicleAdded(vehicles->value<Vehicle *>(i));
        }
        // Runs after the loop, so the active vehicle normally has its source by now.
        if (Vehicle *active = manager->activeVehicle()) {
            _activeVehicleChanged(active);
        }
    }
    qCDebug(CameraSourceExtensionLog) << "CameraSourceExtension plugin initialized successfully";
    return true;
}

void CameraSourceExtension::cleanup()
{
    // Cleared before the sources are deleted, so that activeCameraSource() can't return a dangling
    // pointer.
    _activeCameraSource = nullptr;
    qDeleteAll(_cameraSources);
    _cameraSources.clear();
    qCDebug(CameraSourceExtensionLog) << "CameraSourceExtension plugin cleaned up";
}

bool CameraSourceExtension::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor,
                                             int versionMinor, const QString &typeName)
{
    // An empty type name falls back to the plugin's name, and an empty uri below to the default
    // module.
    const QString name = typeName.isEmpty() ? pluginName() : typeName;
    if (!PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, name)) {
        return false;
    }
    const QByteArray module = (uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri).toUtf8();
    // Uncreatable in QML because a source needs its vehicle; registering it still gives QML the
    // CameraSourceMode enum values.
    qmlRegisterUncreatableType<CameraSource>(module.constData(), versionMajor, versionMinor, "CameraSource",
                                             QStringLiteral("get from activeCameraSource"));
    qCDebug(CameraSourceExtensionLog) << "Registered CameraSource type in module:" << module;
    return true;
}

CameraSource *CameraSourceExtension::cameraSource(Vehicle *vehicle) const
{
    for (CameraSource *source : _cameraSources) {
        if (source->vehicle() == vehicle) {
            return source;
        }
    }
    return nullptr;
}

void CameraSourceExtension::_vehicleAdded(Vehicle *vehicle)
{
    // Keeps one source per vehicle, even if the vehicle is announced twice or was already added by
    // _activeVehicleChanged.
    if (!vehicle || cameraSource(vehicle)) {
        return;
    }
    _cameraSources.append(new CameraSource(vehicle, this));
    qCDebug(CameraSourceExtensionLog) << "Added camera source for vehicle" << vehicle->id();
}

void CameraSourceExtension::_vehicleRemoved(Vehicle *vehicle)
{
    CameraSource *source = cameraSource(vehicle);
    if (!source) {
        return;
    }
    // Goes through the setter so that QML drops the source before it is deleted below.
    if (source == _activeCameraSource) {
        _setActiveCameraSource(nullptr);
    }
    _cameraSources.removeOne(source);
    delete source;
    qCDebug(CameraSourceExtensionLog) << "Removed camera source for vehicle" << vehicle->id();
}

void CameraSourceExtension::_activeVehicleChanged(Vehicle *vehicle)
{
    if (!vehicle) {
        _setActiveCameraSource(nullptr);
        return;
    }
    // Covers a vehicle that becomes active before its vehicleAdded signal arrives; the later
    // signal then finds the source and does nothing.
    if (!cameraSource(vehicle)) {
        _vehicleAdded(vehicle);
    }
    _setActiveCameraSource(cameraSource(vehicle));
}

void CameraSourceExtension::_setActiveCameraSource(CameraSource *source)
{
    if (_activeCameraSource == source) {
        return;
    }
    _activeCameraSource = source;
    emit activeCameraSourceChanged();
    qCDebug(CameraSourceExtensionLog) << "Active camera source changed";
}
