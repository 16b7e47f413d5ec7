/*
 * Keeps a list of rebooters, one for each vehicle, and passes reboot-required notices on to the
 * right one. An entry is made when a vehicle is added or when getRebooter first asks for it; both
 * ways go through _getOrCreate, which prevents duplicates. The vehicle manager's signals are
 * connected once the application is initialized.
 */
#include "RebootManager.h"
#include "MrvPluginHooks.h"

#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "Rebooter.h"
#include "Vehicle.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(RebootManagerLog, "gcs.plugins.rebootmanager")

RebootManager *RebootManager::_instance = nullptr;

RebootManager::RebootManager(QObject *parent)
    : PluginsBase(parent)
{
    // Looks the manager up at call time instead of capturing this, so a notice that comes after
    // its destruction finds null and is ignored.
    MrvPluginHooks::setRebootRequiredHandler(this, [](Vehicle *vehicle, const QString &text) {
        if (RebootManager *manager = RebootManager::instance()) {
            if (Rebooter *rebooter = manager->getRebooter(vehicle)) {
                rebooter->showRebootMessage(text, QString());
            }
        }
    });
    // The first manager stays the shared one; the destructor clears the pointer only when it is
    // its own.
    if (!_instance) {
        _instance = this;
    }
    qCDebug(RebootManagerLog).noquote()
        << (enabled() ? QStringLiteral("RebootManager plugin is enabled") : QStringLiteral("RebootManager plugin is disabled"));
    qmlRegisterUncreatableType<Rebooter>(defaultModuleUri, 1, 0, "Rebooter", QStringLiteral("Reference only"));
    if (ZvtApplication *app = zvtApp()) {
        connect(app, &ZvtApplication::appInitialized, this, &RebootManager::_onAppInitialized);
    }
}

RebootManager::~RebootManager()
{
    if (_instance == this) {
        _instance = nullptr;
    }
}

QString RebootManager::displayName() const
{
    return QStringLiteral("重启管理");
}

QString RebootManager::description() const
{
    return QStringLiteral("重启管理");
}

RebootManager *RebootManager::instance()
{
    return _instance;
}

void RebootManager::_onAppInitialized()
{
    MultiVehicleManager *manager = MultiVehicleManager::instance();
    if (!manager) {
        return;
    }
    // The unique connection keeps a repeated initialization signal from connecting the slots
    // twice.
    connect(manager, &MultiVehicleManager::vehicleAdded, this, &RebootManager::onVehicleAdded, Qt::UniqueConnection);
    connect(manager, &MultiVehicleManager::vehicleRemoved, this, &RebootManager::onVehicleRemoved, Qt::UniqueConnection);
}

Rebooter *RebootManager::getRebooter(Vehicle *vehicle)
{
    MultiVehicleManager *manager = MultiVehicleManager::instance();
    // Without the list test, a late call for a removed vehicle would create a rebooter after
    // onVehicleRemoved had done its work.
    if (!vehicle || !manager || manager->vehicles()->indexOf(vehicle) < 0) {
        return nullptr;
    }
    return _getOrCreate(vehicle);
}

void RebootManager::onVehicleAdded(Vehicle *vehicle)
{
    if (vehicle) {
        (void)_getOrCreate(vehicle);
    }
}

Rebooter *RebootManager::_getOrCreate(Vehicle *vehicle)
{
    for (Rebooter *rebooter : std::as_const(_rebooters)) {
        if (rebooter->vehicle() == vehicle) {
            return rebooter;
        }
    }
    auto *rebooter = new Rebooter(vehicle, this);
    _rebooters.append(rebooter);
    return rebooter;
}

void RebootManager::onVehicleRemoved(Vehicle *vehicle)
{
    for (qsizetype i = 0; i < _rebooters.size(); i++) {
        Rebooter *rebooter = _rebooters.at(i);
        if (rebooter->vehicle() != vehicle) {
            continue;
        }
        // Deferred deletion lets a call or signal that still involves this rebooter return first.
        rebooter->deleteLater();
        // The last entry fills the gap, so order is not kept: removing A from A, B, C leaves C, B.
        // If the match is itself the last, it is copied onto itself and dropped.
        _rebooters[i] = _rebooters.last();
        _rebooters.removeLast();
        return;
    }
}
