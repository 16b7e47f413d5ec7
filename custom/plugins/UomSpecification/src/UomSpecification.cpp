/*
 * Ties the registration and reporting service into the ground station: it adds an arming gate and
 * a settings page, and keeps a settings object alive while the remote-ID region is CN. The
 * constructor registers the hooks, and the rest starts when the application announces that it is
 * initialized: the region is applied, the vehicle signals are followed and the network clock
 * starts. Nearly everything hangs on _settings, which is null outside the CN region; then no
 * vehicle is listed and arming is allowed without a check. The active vehicle is kept as an index
 * into the filtered vehicle list, not as a pointer.
 */
#include "UomSpecification.h"
#include "MrvPluginHooks.h"
#include "QmlComponentInfo.h"
#include "VehicleGatedAction.h"

#include "Fact.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "RemoteIDSettings.h"
#include "SettingsManager.h"
#include "TimerWorkerInterface.h"
#include "UomDeployment.h"
#include "UomSettings.h"
#include "UomSpecificationSettings.h"
#include "UomVerifyManager.h"
#include "Vehicle.h"
#include "ZvtAppServices.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"
#include "ZvtThreadStartHook.h"

#include <QtCore/QFile>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtQml/QQmlEngine>

#include <memory>

ZVT_LOGGING_CATEGORY(UomSpecificationLog, "gcs.plugins.uom")

namespace {

// Set at the end of the constructor and cleared in the destructor, so the hooks can find the
// plug-in or learn that it is gone.
UomSpecification *s_instance = nullptr;

// Yields 0 when the manager, the settings or the fact is missing. Since 0 differs from regionCN
// (2), an unknown region leads to no registration check.
int regionValue()
{
    SettingsManager *manager = SettingsManager::instance();
    RemoteIDSettings *remoteID = manager ? manager->remoteIDSettings() : nullptr;
    Fact *region = remoteID ? remoteID->region() : nullptr;
    return region ? region->rawValue().toInt() : 0;
}

} // namespace

UomSpecification::UomSpecification(QObject *parent)
    : PluginsBase(parent)
{
    // Arming meets the registration check after the zones.
    MrvPluginHooks::addActionGate(this, MrvPluginHooks::RegistrationGate, [](Vehicle *vehicle, const VehicleGatedAction &action) {
        // Looked up at the time of the call and not captured, so a gate that outlives the plug-in
        // sees null and lets the action pass. Actions other than Arm pass without asking it.
        UomSpecification *plugin = UomSpecification::instance();
        return action.kind != VehicleGatedAction::Arm || !plugin || plugin->isArmAllowed(vehicle);
    });
    // The operation-management page, offered while the remote-ID region is CN (2).
    MrvPluginHooks::addSettingsPage(this, MrvPluginHooks::UomPage, [](QObject *parent) {
        auto *uom = new QmlComponentInfo(tr("UOM Specification"),
                                         QUrl(QStringLiteral("qrc:/Plugins/UomSpecification/qml/UomSpecificationSetup.qml")),
                                         QUrl(), parent);
        Fact *region = SettingsManager::instance()->remoteIDSettings()->region();
        const auto follow = [uom, region]() { uom->setVisible(region->rawValue().toInt() == 2); };
        // Applied once by hand, because rawValueChanged reports later changes but not the present
        // value. The page is the connection's context object, so the connection ends with it.
        follow();
        (void)connect(region, &Fact::rawValueChanged, uom, follow);
        return uom;
    });
    s_instance = this;
    qCDebug(UomSpecificationLog) << (enabled() ? "Plugin UomSpecification is enabled" : "Plugin UomSpecification is disabled");
    if (ZvtApplication *app = zvtApp()) {
        (void)connect(app, &ZvtApplication::appInitialized, this, &UomSpecification::_onApplicationInit);
    }
    // Once, nobody waits for it: it touches only record files older than any the workers write.
    QThreadPool::globalInstance()->start([]() {
        // Runs at the start of the job, on the pool thread itself, before the record files are
        // touched.
        ZvtThreadStartHook::run();
        TimerWorkerInterface::removeExpiredRecordFiles();
    });
}

UomSpecification::~UomSpecification()
{
    // Clears the pointer only when it still refers to this object, so destroying one instance does
    // not hide another that has since registered itself.
    if (s_instance == this) {
        s_instance = nullptr;
    }
    // Deleted here and not left to the QObject parent, so the settings go while the clock and the
    // other members still exist. Deleting a null pointer does nothing.
    delete _settings;
}

void UomSpecification::cleanup()
{
    _clock.stop();
}

UomSpecification *UomSpecification::instance()
{
    return s_instance;
}

UomSpecificationSettings *UomSpecification::settings() const
{
    return _settings;
}

bool UomSpecification::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                        const QString &)
{
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    // The base class registers first; if it fails, the types below are not registered and the
    // failure is passed on.
    if (!PluginsBase::registerQmlTypes(engine, module, versionMajor, versionMinor, QStringLiteral("UomSpecification"))) {
        return false;
    }
    // The registrations keep the module name's pointer.
    static QList<QByteArray> modules;
    // The static list keeps the bytes alive for the rest of the run. A pointer into the temporary
    // from toUtf8() would dangle as soon as the statement ended. A later append may move the
    // QByteArray objects, but not the character data they refer to.
    modules.append(module.toUtf8());
    const char *name = modules.last().constData();
    const QString reason = QStringLiteral("refrence only");
    // Uncreatable types can be named in QML for their properties and enums, but not instantiated
    // there; the reason is the text QML reports on an attempt.
    qmlRegisterUncreatableType<UomSettings>(name, versionMajor, versionMinor, "UomSettings", reason);
    qmlRegisterUncreatableType<UomVerifyManager>(name, versionMajor, versionMinor, "UomVerifyManager", reason);
    qmlRegisterUncreatableType<UomSpecificationSettings>(name, versionMajor, versionMinor, "UomSpecificationSettings",
                                                         reason);
    return true;
}

void UomSpecification::_onApplicationInit()
{
    MultiVehicleManager *vehicles = MultiVehicleManager::instance();
    (void)connect(vehicles->vehicles(), &QmlObjectListModel::countChanged, this, &UomSpecification::vehiclesChanged,
                  Qt::UniqueConnection);
    (void)connect(vehicles, &MultiVehicleManager::activeVehicleChanged, this, &UomSpecification::_activeVehicleChanged,
                  Qt::UniqueConnection);
    RemoteIDSettings *remoteID = SettingsManager::instance()->remoteIDSettings();
    if (Fact *region = remoteID ? remoteID->region() : nullptr) {
        (void)connect(region, &Fact::valueChanged, this, &UomSpecification::_onIsCNRegionChanged, Qt::UniqueConnection);
        // The signal tells of changes only, so the region already stored is applied by hand; with
        // CN stored, this call creates the settings at start-up.
        _onIsCNRegionChanged(region->rawValue());
    }
    (void)connect(&_clock, &NetworkClockHTTP::timeSynced, this, [](const QDateTime &utcTime) {
        qCDebug(UomSpecificationLog).noquote() << "校准到:" << utcTime.toLocalTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    });
    (void)connect(&_clock, &NetworkClockHTTP::syncFailed, this, [](const QString &error) {
        qCWarning(UomSpecificationLog).noquote() << "同步失败:" << error;
    });
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(QString::fromLatin1(UomSpecificationSettings::settingsGroup));
    // An address in the settings group takes precedence over the built-in one. It is set before
    // start(), so the first request already uses it.
    _clock.setUrl(QUrl(settings->value(QStringLiteral("networkClockUrl"), QStringLiteral(MRV_UOM_NETWORK_CLOCK_URL)).toString()));
    // The period is 600000 ms, that is ten minutes.
    _clock.start(clockPeriodMs);
}

void UomSpecification::_onIsCNRegionChanged(const QVariant &value)
{
    if (value.toInt() == regionCN) {
        // A repeated CN value replaces the settings object with a fresh one, so pointers obtained
        // from settings() must not be kept across a region change.
        delete _settings;
        auto *settings = new UomSpecificationSettings(this);
        // Stored before setUp(), so that code reached from there finds the new object through
        // settings().
        _settings = settings;
        settings->setUp();
    } else if (_settings) {
        UomSpecificationSettings *settings = _settings;
        // Cleared before the delete, so anything that asks for the settings during their
        // destruction gets null.
        _settings = nullptr;
        delete settings;
    }
    emit settingsChanged();
}

bool UomSpecification::_isEligible(Vehicle *vehicle) const
{
    // Rovers and submarines are left out, and so are simulators when the settings ask for it.
    // Without settings the simulator test is skipped, but _eligibleVehicles() is empty then
    // anyway.
    return vehicle && !vehicle->rover() && !vehicle->sub()
           && !(_settings && _settings->skipUomForSimulator() && _settings->vehicleIsSimulator(vehicle));
}

QList<Vehicle *> UomSpecification::_eligibleVehicles() const
{
    QList<Vehicle *> eligible;
    if (!_settings) {
        return eligible;
    }
    QmlObjectListModel *list = MultiVehicleManager::instance()->vehicles();
    for (int i = 0; i < list->count(); ++i) {
        auto *vehicle = list->value<Vehicle *>(i);
        if (_isEligible(vehicle)) {
            eligible.append(vehicle);
        }
    }
    return eligible;
}

QStringList UomSpecification::vehicles() const
{
    QStringList names;
    for (Vehicle *vehicle : _eligibleVehicles()) {
        // The names come in the order of _eligibleVehicles(), so a position in this list is a
        // valid activeVehicleIndex.
        names << tr("Vehicle %1").arg(vehicle->id());
    }
    return names;
}

Vehicle *UomSpecification::activeVehicle() const
{
    // The index is resolved anew on each call; -1 or an index past the end gives null.
    return _eligibleVehicles().value(_activeVehicleIndex, nullptr);
}

void UomSpecification::setActiveVehicleIndex(int activeVehicleIndex)
{
    if (_activeVehicleIndex != activeVehicleIndex) {
        _activeVehicleIndex = activeVehicleIndex;
        emit activeVehicleIndexChanged();
    }
}

void UomSpecification::_activeVehicleChanged(Vehicle *activeVehicle)
{
    if (!_settings || !_isEligible(activeVehicle)) {
        setActiveVehicleIndex(-1);
        return;
    }
    const QList<Vehicle *> eligible = _eligibleVehicles();
    for (int i = 0; i < eligible.size(); ++i) {
        // The index counts eligible vehicles only. With vehicles 1, 2 and 3, where 2 is a rover,
        // the active vehicle 3 gets index 1.
        if (eligible.at(i)->id() == activeVehicle->id()) {
            setActiveVehicleIndex(i);
            return;
        }
    }
}

// Works in two stages: the registration check can refuse arming, while the reporting check after
// it only shows a warning.
bool UomSpecification::isArmAllowed(Vehicle *vehicle)
{
    const int region = regionValue();
    // The query below runs an event loop, during which the vehicle can be deleted; the raw
    // parameter would not show that, the guard does.
    const QPointer<Vehicle> guard(vehicle);
    if (_settings && _settings->needToActive() && region == regionCN) {
        const QPointer<UomVerifyManager> manager = _settings->obtainUomVerifyManager(vehicle);
        if (manager) {
            // Events are served meanwhile: the vehicle, the manager or the settings may go.
            QString text = manager->queryRegisterStatusWaitResult();
            // With the vehicle gone there is nothing to arm and nothing to tell the user, so it
            // refuses without a banner.
            if (!guard) {
                return false;
            }
            // A non-empty text is the query's own failure message. The manager is tested again
            // because it may have been deleted during the wait, and the switch reads from it.
            bool refused = !text.isEmpty() || !manager;
            if (!refused) {
                switch (manager->errorType()) {
                case UomVerifyManager::NoError:
                    // Registration is tested before activation, so an aircraft lacking both gets
                    // the registration message first.
                    if (manager->registerStatus() != UomVerifyManager::RegisteredStatus) {
                        refused = true;
                        text = tr("It has been detected that the drone has not undergone real-name registration. "
                                  "Please log in to the UOM system to complete the real-name registration first.");
                    } else if (!manager->actived()) {
                        refused = true;
                        text = tr("It has been detected that the drone is not activated. Please activate the drone first.");
                    }
                    break;
                case UomVerifyManager::NetworkError:
                    // An unknown status counts as a refusal: without a network the aircraft cannot
                    // be armed while this check applies.
                    refused = true;
                    text = tr("Network abnormality detected. The real-name registration status of the drone is unknown. "
                              "Please check the network.");
                    break;
                default:
                    refused = true;
                    text = manager->submitErrorMsg();
                    break;
                }
            }
            if (refused) {
                ZvtAppServices::instance()->showBannerMessage(text);
                return false;
            }
        }
    }
    // _settings is tested again because a region change during the wait may have removed it.
    if (_settings && _settings->enabledSend()) {
        UomSettings *settings = _settings->obtainUomSettings(vehicle);
        if (settings && !settings->isValid()) {
            ZvtAppServices::instance()->showBannerMessage(tr("Network (UOM)") + QStringLiteral(": ") + settings->submitErrorMsg());
        }
    }
    return true;
}

QString UomSpecification::getUserManualFileName()
{
    // The copy is reused while it still exists; if it has been deleted from the temporary folder,
    // it is made again.
    if (!_userManualPath.isEmpty() && QFile::exists(_userManualPath)) {
        return _userManualPath;
    }
    // Static, so the folder lasts until the program ends and is removed then; a local one would
    // take the file with it on return.
    static QTemporaryDir s_folder;
    if (!s_folder.isValid() || s_folder.path().isEmpty()) {
        qCWarning(UomSpecificationLog).noquote() << "临时文件夹错误，不存在！";
        return QString();
    }
    const QString target = s_folder.path() + QStringLiteral("/Uom-User-Manaul.pdf");
    // QFile::copy() does not overwrite, so a leftover file has to go first.
    if (QFile::exists(target)) {
        (void)QFile::remove(target);
    }
    if (!QFile::copy(QStringLiteral("://Plugins/UomSpecification/res/pdf/Uom-User-Manaul.pdf"), target)) {
        qCWarning(UomSpecificationLog).noquote() << "资源文件拷贝失败！";
        return QString();
    }
    // Remembered only after a successful copy, so a failed call is tried afresh next time.
    _userManualPath = target;
    return target;
}
