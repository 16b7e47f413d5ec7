/*
 * Ties the remote-ID receiver into the application. The constructor builds the settings and then
 * the registry that works with them; the application's appInitialized signal later sets up the
 * scanners and connects the signals. QML reaches the objects through types registered under the
 * module name, and a request for the scanner view ends in a call into the QML root object. On the
 * way out cleanup() shuts the registry down, and the destructor deletes it.
 */
#include "RemoteIdScanner.h"

#include "DroneCan.h"
#include "Identification.h"
#include "Location.h"
#include "MrvQmlModuleFiles.h"
#include "OpenDroneID.h"
#include "OpenDroneIDManager.h"
#include "OperatorID.h"
#include "RemoteIdScannerSettings.h"
#include "SelfID.h"
#include "System.h"
#include "Vehicle.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(RemoteIdScannerLog, "gcs.plugins.remoteId_Scanner")

using namespace Mrv::remote_id;

namespace {

RemoteIdScanner *&remoteIdScannerInstance()
{
    static RemoteIdScanner *plugin = nullptr;
    return plugin;
}

const QString ridReferenceOnly = QStringLiteral("refrence only");

} // namespace

// _settings is declared before _manager in the class, so it is already built when its raw pointer
// is passed on. The order of the declarations matters here, not the order of this list.
RemoteIdScanner::RemoteIdScanner(QObject *parent)
    : PluginsBase(parent)
    , _settings(std::make_unique<RemoteIdScannerSettings>())
    , _manager(new OpenDroneIDManager(_settings.get(), this))
{
    remoteIdScannerInstance() = this;
    logEnabledState(RemoteIdScannerLog(), QStringLiteral("RemoteIdScanner"));
    if (ZvtApplication *app = zvtApp()) {
        (void)connect(app, &ZvtApplication::appInitialized, this, &RemoteIdScanner::_onApplicationInit);
    }
}

// Left to QObject's child deletion, the registry would go only after the members, when _settings
// has already been released.
RemoteIdScanner::~RemoteIdScanner()
{
    // A later plug-in may have taken the slot: with A made before B, destroying A leaves B
    // registered, and destroying B clears it.
    if (remoteIdScannerInstance() == this) {
        remoteIdScannerInstance() = nullptr;
    }
    // The registry reads the settings: it goes first.
    delete _manager;
    _manager = nullptr;
}

RemoteIdScanner *RemoteIdScanner::instance()
{
    return remoteIdScannerInstance();
}

void RemoteIdScanner::cleanup()
{
    if (_manager) {
        _manager->shutdown();
    }
}

bool RemoteIdScanner::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                       const QString &)
{
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    if (!PluginsBase::registerQmlTypes(engine, module, versionMajor, versionMinor, QStringLiteral("RemoteIdScanner"))) {
        return false;
    }
    // The registrations keep the module name's pointer.
    static QList<QByteArray> modules;
    // Appending may move the QByteArray objects, but their characters stay in their own heap
    // buffers, so pointers from earlier calls remain valid.
    modules.append(module.toUtf8());
    const char *name = modules.last().constData();
    qmlRegisterUncreatableType<RemoteIdScannerSettings>(name, 1, 0, "RemoteIdScannerSettings", ridReferenceOnly);
    qmlRegisterUncreatableType<OpenDroneIDManager>(name, 1, 0, "OpenDroneIDManager", ridReferenceOnly);
    qmlRegisterUncreatableType<OpenDroneID>(name, 1, 0, "OpenDroneID", ridReferenceOnly);
    qmlRegisterUncreatableType<Identification>(name, 1, 0, "Identification", ridReferenceOnly);
    qmlRegisterUncreatableType<OperatorID>(name, 1, 0, "OperatorID", ridReferenceOnly);
    qmlRegisterUncreatableType<SelfID>(name, 1, 0, "SelfID", ridReferenceOnly);
    qmlRegisterUncreatableType<System>(name, 1, 0, "System", ridReferenceOnly);
    qmlRegisterUncreatableType<Location>(name, 1, 0, "Location", ridReferenceOnly);
    // The scanner view and its dialogs are types of the module too.
    MrvQmlModuleFiles::registerFiles(name, QStringLiteral("qrc:/Plugins/RemoteIdScanner/qml/Indicator/"),
                                     {QStringLiteral("RemoteIDScannerView"), QStringLiteral("RemoteIdScannerTools"),
                                      QStringLiteral("ScannerTimingDialog"), QStringLiteral("ProximityAlarmDialog")});
    return true;
}

void RemoteIdScanner::_onApplicationInit()
{
    // Runs before the connection below, so a showIndicatorChanged emitted during the set-up itself
    // does not open the view.
    _manager->setupScanners();
    (void)connect(_manager, &OpenDroneIDManager::showIndicatorChanged, this, &RemoteIdScanner::_onShowIndicatorChanged,
                  Qt::UniqueConnection);
    // Without DroneCan the settings hear of no vehicle monitors, and their list of connected
    // aircraft stays empty.
    if (DroneCan *droneCan = DroneCan::instance()) {
        (void)connect(droneCan, &DroneCan::ridMonitorAdded, _settings.get(), &RemoteIdScannerSettings::onRidMonitorAdded,
                      Qt::UniqueConnection);
        (void)connect(droneCan, &DroneCan::ridMonitorRemoved, _settings.get(),
                      &RemoteIdScannerSettings::onRidMonitorRemoved, Qt::UniqueConnection);
    }
}

void RemoteIdScanner::_onShowIndicatorChanged(int)
{
    showRemoteIdScanner();
}

void RemoteIdScanner::showRemoteIdScanner()
{
    ZvtApplication *app = zvtApp();
    QQmlApplicationEngine *engine = app ? app->qmlEngine() : nullptr;
    // constFirst() needs a non-empty list, and there is no root object until the main QML has
    // loaded. A request before that is dropped, not postponed.
    if (!engine || engine->rootObjects().isEmpty()) {
        return;
    }
    (void)QMetaObject::invokeMethod(engine->rootObjects().constFirst(), "showRemoteIdScanner");
}
