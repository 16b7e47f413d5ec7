/*
 * Sets up the plugin in two stages: the constructor creates the settings and registers the QML
 * types, and the NTRIP controller follows once the application reports that it is initialized. The
 * controller works on the settings object made here, and both are children of the plugin.
 */
#include "NetworkRTK.h"

#include "NTRIP.h"
#include "NTRIPSettings.h"
#include "NtripConnect.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(NetworkRTKLog, "gcs.plugins.networkrtk")

NetworkRTK *NetworkRTK::_instance = nullptr;

NetworkRTK::NetworkRTK(QObject *parent)
    : PluginsBase(parent)
    , _ntripSettings(new NTRIPSettings(this))
{
    _instance = this;
    logEnabledState(NetworkRTKLog(), pluginName());
    const char *module = defaultModuleUri;
    const QString reason = QStringLiteral("Reference only");
    qmlRegisterUncreatableType<NTRIP>(module, 1, 0, "NTRIP", reason);
    qmlRegisterUncreatableType<NtripConnect>(module, 1, 0, "NtripConnect", reason);
    qmlRegisterUncreatableType<NTRIPSettings>(module, 1, 0, "NTRIPSettings", reason);
    if (ZvtApplication *app = zvtApp()) {
        connect(app, &ZvtApplication::appInitialized, this, &NetworkRTK::_onAppInitialized);
    }
}

NetworkRTK::~NetworkRTK()
{
    // Only the registered instance clears the pointer, so destroying an older one leaves a newer
    // one reachable.
    if (_instance == this) {
        _instance = nullptr;
    }
}

NetworkRTK *NetworkRTK::instance()
{
    return _instance;
}

QString NetworkRTK::displayName() const
{
    return QStringLiteral("网络RTK插件");
}

QString NetworkRTK::description() const
{
    return QStringLiteral("这是一个网络RTK插件");
}

void NetworkRTK::cleanup()
{
    // The controller is null until the application is initialized, so cleanup may come before it
    // exists.
    if (_ntrip && _ntrip->connected()) {
        _ntrip->disconnectFrom();
    }
}

void NetworkRTK::_onAppInitialized()
{
    if (!_ntripSettings) {
        _ntripSettings = new NTRIPSettings(this);
        emit ntripSettingsChanged();
    }
    // The check keeps a repeated signal from creating a second controller, and init() runs once,
    // before the change signal announces the object.
    if (!_ntrip) {
        _ntrip = new NTRIP(_ntripSettings, this);
        _ntrip->init();
        emit ntripChanged();
    }
}
