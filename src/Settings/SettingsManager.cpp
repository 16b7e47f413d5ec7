/*
 * Creates the single settings manager on demand, builds its settings groups and connects two of
 * them to code outside the settings. instance() only makes an empty manager; init() then creates
 * the groups as its children, so they are deleted with it. The unit settings feed a provider in
 * FactMetaData, and the application settings feed the console log. Both links are callbacks that
 * hold guarded pointers, because they can be called after the group is gone. The holder's mutex
 * protects the manager pointer and the flag that ends its life.
 */
#include "SettingsManager.h"

#include "ADSBVehicleManagerSettings.h"
#include "APMMavlinkStreamRateSettings.h"
#include "AppSettings.h"
#include "AutoConnectSettings.h"
#include "BatteryIndicatorSettings.h"
#include "BrandImageSettings.h"
#include "FactMetaData.h"
#include "FirmwareUpgradeSettings.h"
#include "FlightMapSettings.h"
#include "FlightModeSettings.h"
#include "FlyViewSettings.h"
#include "GimbalControllerSettings.h"
#include "LogViewerSettings.h"
#include "MapsSettings.h"
#include "MavlinkActionsSettings.h"
#include "MavlinkSettings.h"
#include "OfflineMapsSettings.h"
#include "PlanViewSettings.h"
#include "RTKSettings.h"
#include "RemoteIDSettings.h"
#include "UnitsSettings.h"
#include "VideoSettings.h"
#include "Viewer3DSettings.h"
#include "ZvtLogging.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMutex>
#include <QtCore/QPointer>
#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(SettingsManagerLog, "zvt.settings.settingsmanager")

// Holds the one manager; its destruction at process exit ends the manager for good.
class SettingsManagerHolder
{
public:
    // After an application object has already taken the manager down, the pointer is null and the
    // delete does nothing.
    ~SettingsManagerHolder()
    {
        QMutexLocker locker(&mutex);
        gone = true;
        delete manager;
        manager = nullptr;
    }

    QMutex mutex;
    SettingsManager *manager = nullptr;
    bool gone = false;
};

namespace {

SettingsManagerHolder s_holder;

} // namespace

SettingsManager *SettingsManager::instance()
{
    // The lock lets simultaneous first calls create just one manager. It is not recursive, so the
    // manager's constructor must not call instance(); the groups are made in init(), outside the
    // lock, where their constructors can.
    QMutexLocker locker(&s_holder.mutex);
    if (s_holder.gone) {
        return nullptr;
    }
    if (!s_holder.manager) {
        s_holder.manager = new SettingsManager();
        // Without an application object there is nothing to connect to, and the manager lives
        // until the holder is destroyed.
        if (QCoreApplication *app = QCoreApplication::instance()) {
            SettingsManager *created = s_holder.manager;
            QObject::connect(app, &QObject::destroyed, [created]() {
                QMutexLocker destroyLocker(&s_holder.mutex);
                // The pointer is cleared only if it still refers to the manager this connection
                // was made for.
                if (s_holder.manager == created) {
                    s_holder.manager = nullptr;
                }
                // Released before the delete, because a destructor that calls instance() would
                // otherwise wait for this mutex forever.
                destroyLocker.unlock();
                delete created;
            });
        }
    }
    return s_holder.manager;
}

SettingsManager::SettingsManager()
    : QObject(nullptr)
{
    QQmlEngine::setObjectOwnership(this, QQmlEngine::CppOwnership);
}

SettingsManager::~SettingsManager()
{
    // The provider is kept outside this object, so it is cleared here, before the QObject base
    // destructor deletes the unit settings.
    FactMetaData::setUnitsOptionProvider({});
}

void SettingsManager::registerQmlTypes()
{
    qmlRegisterUncreatableType<SettingsManager>("Zavolta.SettingsManager", 1, 0, "SettingsManager",
                                                QStringLiteral("Reference only"));
    // The other groups register themselves when they are made; this one is declared a QML element of the
    // station's main module, which QML may not create.
    qmlRegisterUncreatableType<LogViewerSettings>("Zavolta", 1, 0, "LogViewerSettings", QString());
}

void SettingsManager::init()
{
    // The unit settings are the first group made, so their pointer also marks that init() has run.
    if (_unitsSettings) {
        qCWarning(SettingsManagerLog) << "init called twice";
        return;
    }
    // The order is fixed: the constructors' side effects (migrations, directories) run in it.
    _unitsSettings = new UnitsSettings(this);
    // Installed before any other group exists, so the metadata loaded by the later constructors
    // can already ask for the unit options.
    _installUnitsOptionProvider();
    _adsbVehicleManagerSettings = new ADSBVehicleManagerSettings(this);
    _apmMavlinkStreamRateSettings = new APMMavlinkStreamRateSettings(this);
    _appSettings = new AppSettings(this);
    // Needs _appSettings, so it cannot move above the line that creates it.
    _installConsoleLogSettings();
    _autoConnectSettings = new AutoConnectSettings(this);
    _batteryIndicatorSettings = new BatteryIndicatorSettings(this);
    _brandImageSettings = new BrandImageSettings(this);
    _mavlinkActionsSettings = new MavlinkActionsSettings(this);
    _firmwareUpgradeSettings = new FirmwareUpgradeSettings(this);
    _flightMapSettings = new FlightMapSettings(this);
    _flightModeSettings = new FlightModeSettings(this);
    _flyViewSettings = new FlyViewSettings(this);
    _gimbalControllerSettings = new GimbalControllerSettings(this);
    _mapsSettings = new MapsSettings(this);
    _offlineMapsSettings = new OfflineMapsSettings(this);
    _planViewSettings = new PlanViewSettings(this);
    _remoteIDSettings = new RemoteIDSettings(this);
    _rtkSettings = new RTKSettings(this);
    _videoSettings = new VideoSettings(this);
    _mavlinkSettings = new MavlinkSettings(this);
    _logViewerSettings = new LogViewerSettings(this);
    _viewer3DSettings = new Viewer3DSettings(this);
}

void SettingsManager::_installConsoleLogSettings()
{
    const QPointer<AppSettings> app = _appSettings;
    // The log gets a function instead of a fixed path, so each call returns the current save path,
    // or an empty string once the application settings are gone.
    ZvtLogging::setConsoleSavePathSource([app]() { return app ? app->consoleSavePath() : QString(); });
    // Both facts are read on each run, so a change to either one passes on the complete pair.
    const auto apply = [app]() {
        if (app) {
            ZvtLogging::setFileLogging(app->log2File()->rawValue().toBool(), app->log2FileLevel()->rawValue().toString());
        }
    };
    // The signals report later changes only; this call applies the values already loaded.
    apply();
    (void)connect(_appSettings->log2File(), &Fact::rawValueChanged, this, apply);
    (void)connect(_appSettings->log2FileLevel(), &Fact::rawValueChanged, this, apply);
}

void SettingsManager::_installUnitsOptionProvider()
{
    const QPointer<UnitsSettings> units = _unitsSettings;
    FactMetaData::setUnitsOptionProvider([units](FactMetaData::UnitsKind kind) -> uint {
        // With the unit settings gone, the static metric choice still gives an answer for the
        // requested kind.
        if (!units) {
            return UnitsSettings::metricOption(kind);
        }
        return units->option(kind);
    });
}
