#include "SettingsManager.h"

#include "ADSBVehicleManagerSettings.h"
#include "APMMavlinkStreamRateSettings.h"
#include "AppSettings.h"
#include "BrandImageSettings.h"
#include "FactMetaData.h"
#include "FirmwareUpgradeSettings.h"
#include "FlightMapSettings.h"
#include "MavlinkSettings.h"
#include "UnitsSettings.h"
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
    QMutexLocker locker(&s_holder.mutex);
    if (s_holder.gone) {
        return nullptr;
    }
    if (!s_holder.manager) {
        s_holder.manager = new SettingsManager();
        if (QCoreApplication *app = QCoreApplication::instance()) {
            SettingsManager *created = s_holder.manager;
            QObject::connect(app, &QObject::destroyed, [created]() {
                QMutexLocker destroyLocker(&s_holder.mutex);
                if (s_holder.manager == created) {
                    s_holder.manager = nullptr;
                }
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
    FactMetaData::setUnitsOptionProvider({});
}

void SettingsManager::registerQmlTypes()
{
    qmlRegisterUncreatableType<SettingsManager>("Zavolta.SettingsManager", 1, 0, "SettingsManager",
                                                QStringLiteral("Reference only"));
}

void SettingsManager::init()
{
    if (_unitsSettings) {
        qCWarning(SettingsManagerLog) << "init called twice";
        return;
    }
    // The order is fixed: the constructors' side effects (migrations, directories) run in it.
    _unitsSettings = new UnitsSettings(this);
    _installUnitsOptionProvider();
    _adsbVehicleManagerSettings = new ADSBVehicleManagerSettings(this);
    _apmMavlinkStreamRateSettings = new APMMavlinkStreamRateSettings(this);
    _appSettings = new AppSettings(this);
    // AutoConnectSettings, BatteryIndicatorSettings
    _brandImageSettings = new BrandImageSettings(this);
    // MavlinkActionsSettings
    _firmwareUpgradeSettings = new FirmwareUpgradeSettings(this);
    _flightMapSettings = new FlightMapSettings(this);
    // FlightModeSettings, FlyViewSettings, GimbalControllerSettings, MapsSettings, OfflineMapsSettings,
    // PlanViewSettings, RemoteIDSettings, RTKSettings, VideoSettings
    _mavlinkSettings = new MavlinkSettings(this);
    // LogViewerSettings, Viewer3DSettings
}

void SettingsManager::_installUnitsOptionProvider()
{
    const QPointer<UnitsSettings> units = _unitsSettings;
    FactMetaData::setUnitsOptionProvider([units](FactMetaData::UnitsKind kind) -> uint {
        if (!units) {
            return UnitsSettings::metricOption(kind);
        }
        return units->option(kind);
    });
}
