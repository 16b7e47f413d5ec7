/*
 * Builds the two lists of prototype checks, couples the checklist setting to the arming setting,
 * and makes the action types known to QML. The lists are filled in the constructor whether or not
 * the plug-in is enabled, while the settings are touched only by initialize() on an enabled one.
 * Type registration does not depend on either of them.
 */
#include "PrecheckList.h"

#include "AppSettings.h"
#include "Fact.h"
#include "PrecheckAirspeedAction.h"
#include "PrecheckFlightModeAction.h"
#include "PrecheckMotorAction.h"
#include "PrecheckRadioAction.h"
#include "PrecheckRudderAction.h"
#include "PrecheckSafeAction.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(PrecheckListLog, "gcs.plugins.prechecklist")

PrecheckList::PrecheckList(QObject *parent)
    : PluginsBase(parent)
    , _fixedWingActionList(new QmlObjectListModel(this))
    , _commonActionList(new QmlObjectListModel(this))
{
    qCDebug(PrecheckListLog) << (enabled() ? "PrecheckList plugin is enabled" : "PrecheckList plugin is disabled");
    // Every action is a child of the plug-in and is deleted with it. The two checks that need a
    // plane come first, followed by the four that both lists have.
    _fixedWingActionList->append(new PrecheckAirspeedAction(this));
    _fixedWingActionList->append(new PrecheckRudderAction(this));
    _fixedWingActionList->append(new PrecheckMotorAction(this));
    _fixedWingActionList->append(new PrecheckRadioAction(this));
    _fixedWingActionList->append(new PrecheckSafeAction(this));
    _fixedWingActionList->append(new PrecheckFlightModeAction(this));
    // These are new instances, not the ones above, so the two lists share no state such as the
    // chosen vehicle.
    _commonActionList->append(new PrecheckMotorAction(this));
    _commonActionList->append(new PrecheckRadioAction(this));
    _commonActionList->append(new PrecheckSafeAction(this));
    _commonActionList->append(new PrecheckFlightModeAction(this));
}

PrecheckList::~PrecheckList()
{
    qCDebug(PrecheckListLog) << "PrecheckList plugin cleaned up";
}

QString PrecheckList::displayName() const
{
    return QStringLiteral("预检查清单");
}

QString PrecheckList::description() const
{
    return QStringLiteral("提供飞行前预检查清单功能");
}

bool PrecheckList::initialize()
{
    // Being disabled counts as success, and both settings stay as they are.
    if (!enabled()) {
        qCDebug(PrecheckListLog) << "Plugin is disabled, skipping initialization";
        return true;
    }
    SettingsManager *settings = SettingsManager::instance();
    // Each step passes a null on, so a missing manager, group or fact skips the coupling without
    // failing the initialization.
    AppSettings *app = settings ? settings->appSettings() : nullptr;
    Fact *useChecklist = app ? app->useChecklist() : nullptr;
    Fact *enforceChecklist = app ? app->enforceChecklist() : nullptr;
    if (useChecklist && enforceChecklist) {
        // Turning the checklist on makes it a condition of arming; turning it off lifts that.
        if (useChecklist->rawValue().toBool()) {
            // Only "on" is copied at this point. With the checklist off and enforcement on,
            // enforcement stays on until the checklist setting next changes; from then on both
            // values are copied.
            enforceChecklist->setRawValue(true);
        }
        // Drops the binding of an earlier call, so that repeated initialization does not stack
        // handlers. On the first call the handle is empty and this does nothing.
        disconnect(_checklistBinding);
        // The enforcing fact is the context object, so the connection ends with it and the
        // captured pointer is not used after that.
        _checklistBinding = connect(useChecklist, &Fact::rawValueChanged, enforceChecklist,
                                    [enforceChecklist](const QVariant &value) { enforceChecklist->setRawValue(value.toBool()); });
    }
    qCDebug(PrecheckListLog) << "PrecheckList plugin initialized successfully";
    return true;
}

void PrecheckList::cleanup()
{
    qCDebug(PrecheckListLog) << "PrecheckList plugin cleaned up";
}

bool PrecheckList::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                    const QString &)
{
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    // The base class goes first: if it fails, none of the action types is registered.
    if (!PluginsBase::registerQmlTypes(engine, module, versionMajor, versionMinor, QStringLiteral("PrecheckList"))) {
        return false;
    }
    // The registrations keep the module name's pointer.
    static QList<QByteArray> s_modules;
    // The list is static and only grows. When it reallocates, the byte arrays move but their
    // character data stays put, so pointers handed out earlier remain valid.
    s_modules.append(module.toUtf8());
    const char *moduleName = s_modules.last().constData();
    qmlRegisterUncreatableType<PrecheckAction>(moduleName, 1, 0, "PrecheckAction", QStringLiteral("reference only"));
    qmlRegisterType<PrecheckAirspeedAction>(moduleName, 1, 0, "PrecheckAirspeedAction");
    qmlRegisterType<PrecheckRudderAction>(moduleName, 1, 0, "PrecheckRudderAction");
    qmlRegisterType<PrecheckMotorAction>(moduleName, 1, 0, "PrecheckMotorAction");
    qmlRegisterType<PrecheckRadioAction>(moduleName, 1, 0, "PrecheckRadioAction");
    qmlRegisterType<PrecheckSafeAction>(moduleName, 1, 0, "PrecheckSafeAction");
    qmlRegisterType<PrecheckFlightModeAction>(moduleName, 1, 0, "PrecheckFlightModeAction");
    return true;
}

void PrecheckList::setHidePlanCompleteDialog(bool hide)
{
    // Signalling only on a real change keeps two-way QML bindings from looping.
    if (hide != _hidePlanCompleteDialog) {
        _hidePlanCompleteDialog = hide;
        emit hidePlanCompleteDialogChanged();
    }
}
