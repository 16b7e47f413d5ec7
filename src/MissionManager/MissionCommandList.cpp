#include "MissionCommandList.h"

#include "JsonHelper.h"
#include "MissionCommandUIInfo.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QJsonArray>

Q_DECLARE_LOGGING_CATEGORY(MissionCommandsLog)

MissionCommandList::MissionCommandList(const QString &jsonFilename, bool baseCommandList, QObject *parent)
    : QObject(parent)
{
    _loadCommandFile(jsonFilename, baseCommandList);
}

MissionCommandUIInfo *MissionCommandList::infoForCommand(int command) const
{
    return _infoMap.value(command, nullptr);
}

void MissionCommandList::_loadCommandFile(const QString &jsonFilename, bool baseCommandList)
{
    if (jsonFilename.isEmpty()) {
        return;
    }
    qCDebug(MissionCommandsLog) << "Loading" << jsonFilename;

    int version = 0;
    QString errorString;
    const QJsonObject json = JsonHelper::openInternalJsonFile(jsonFilename, QStringLiteral("MavCmdInfo"), 1, 1, version,
                                                              errorString);
    if (!errorString.isEmpty()) {
        qCWarning(MissionCommandsLog) << "Internal Error: " + errorString;
        return;
    }
    const QJsonValue commands = json.value(QStringLiteral("mavCmdInfo"));
    if (!commands.isArray()) {
        qCWarning(MissionCommandsLog) << jsonFilename << "mavCmdInfo not array";
        return;
    }
    for (const QJsonValue &value : commands.toArray()) {
        if (!value.isObject()) {
            qCWarning(MissionCommandsLog) << jsonFilename << "mavCmdArray should contain objects";
            return;
        }
        auto *info = new MissionCommandUIInfo(this);
        if (!info->loadFromJson(value.toObject(), baseCommandList, errorString)) {
            info->deleteLater();
            qCWarning(MissionCommandsLog) << jsonFilename << errorString;
            return;
        }
        _infoMap[info->command()] = info;
    }
    _ids = _infoMap.keys();
}
