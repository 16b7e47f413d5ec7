/*
 * Fills a list model with command buttons read from a JSON file whose name comes from a settings
 * fact. Setting the fact, or a change of its value, runs _loadActionsFile, which empties the model
 * and builds it again. Loading is all or nothing: the first bad entry goes to _fail, which drops
 * the actions already built and tells the user. No name or no file simply leaves the list empty.
 */
#include "MavlinkActionManager.h"

#include "AppSettings.h"
#include "Fact.h"
#include "JsonHelper.h"
#include "MavlinkAction.h"
#include "SettingsManager.h"
#include "ZvtAppServices.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonArray>
#include "ZvtLoggingCategory.h"
#include <QtQml/QJSEngine>

ZVT_LOGGING_CATEGORY(MavlinkActionManagerLog, "zvt.qmlcontrols.mavlinkactionmanager")

MavlinkActionManager::MavlinkActionManager(QObject *parent)
    : QObject(parent)
{
}

MavlinkActionManager::MavlinkActionManager(Fact *actionFileNameFact, QObject *parent)
    : QObject(parent)
{
    setActionFileNameFact(actionFileNameFact);
}

MavlinkActionManager::~MavlinkActionManager()
{
    _actions.clearAndDeleteContents();
}

void MavlinkActionManager::setActionFileNameFact(Fact *actionFileNameFact)
{
    // Drops the links from the old fact, which would otherwise go on triggering reloads.
    if (_actionFileNameFact) {
        disconnect(_actionFileNameFact, nullptr, this, nullptr);
    }
    _actionFileNameFact = actionFileNameFact;
    emit actionFileNameFactChanged();
    if (_actionFileNameFact) {
        connect(_actionFileNameFact, &Fact::rawValueChanged, this, &MavlinkActionManager::_loadActionsFile);
    }
    // Loads at once, as the new fact may already hold a name and would send no signal for it.
    _loadActionsFile();
}

void MavlinkActionManager::_fail(const QString &message)
{
    _actions.clearAndDeleteContents();
    ZvtAppServices::instance()->showAppMessage(message);
}

void MavlinkActionManager::_loadActionsFile()
{
    _actions.clearAndDeleteContents();
    const QString name = _actionFileNameFact ? _actionFileNameFact->rawValue().toString() : QString();
    if (name.isEmpty()) {
        return;
    }
    QString saveDirectory;
    if (SettingsManager *settings = SettingsManager::instance()) {
        saveDirectory = settings->appSettings()->mavlinkActionsSavePath();
    }
    // absoluteFilePath returns a name that is already absolute unchanged, so the save directory
    // matters only for relative names.
    const QString path = QDir(saveDirectory).absoluteFilePath(name);
    if (!QFileInfo::exists(path)) {
        return;
    }

    int version = 0;
    QString errorString;
    const QJsonObject root = JsonHelper::openInternalJsonFile(path, QStringLiteral("MavlinkActions"), 1, 1, version,
                                                              errorString);
    if (!errorString.isEmpty()) {
        _fail(tr("Failed to load custom actions file: `%1` error: `%2`").arg(path, errorString));
        return;
    }
    static const QList<JsonHelper::KeyValidateInfo> rootKeys{{"actions", QJsonValue::Array, true}};
    if (!JsonHelper::validateKeys(root, rootKeys, errorString)) {
        _fail(tr("Custom actions file - incorrect format: %1").arg(errorString));
        return;
    }

    // The last field marks a key as required: an action must have label, description and mavCmd,
    // while compId and the parameters fall back to the defaults below.
    static const QList<JsonHelper::KeyValidateInfo> actionKeys{
        {"label", QJsonValue::String, true},   {"description", QJsonValue::String, true},
        {"mavCmd", QJsonValue::Double, true},  {"compId", QJsonValue::Double, false},
        {"param1", QJsonValue::Double, false}, {"param2", QJsonValue::Double, false},
        {"param3", QJsonValue::Double, false}, {"param4", QJsonValue::Double, false},
        {"param5", QJsonValue::Double, false}, {"param6", QJsonValue::Double, false},
        {"param7", QJsonValue::Double, false},
    };
    for (const QJsonValue &value : root.value(QStringLiteral("actions")).toArray()) {
        if (!value.isObject()) {
            _fail(tr("Custom actions file - incorrect format: JsonValue not an object"));
            return;
        }
        const QJsonObject object = value.toObject();
        if (!JsonHelper::validateKeys(object, actionKeys, errorString)) {
            _fail(tr("Custom actions file - incorrect format: %1").arg(errorString));
            return;
        }
        // n runs from 1 to 7 and builds the key, so param(3) reads param3; an absent key gives 0.
        auto param = [&object](int n) { return float(object.value(QStringLiteral("param%1").arg(n)).toDouble(0)); };
        // toInt returns its default when the number is not whole, so a mavCmd of 16.5 becomes 0.
        // An absent compId gives 1.
        auto *action = new MavlinkAction(object.value(QStringLiteral("label")).toString(),
                                         object.value(QStringLiteral("description")).toString(),
                                         object.value(QStringLiteral("mavCmd")).toInt(0),
                                         object.value(QStringLiteral("compId")).toInt(1), param(1), param(2),
                                         param(3), param(4), param(5), param(6), param(7), this);
        // Keeps the QML garbage collector from deleting an action that the model still lists;
        // clearAndDeleteContents is what frees it.
        QJSEngine::setObjectOwnership(action, QJSEngine::CppOwnership);
        _actions.append(action);
    }
}
