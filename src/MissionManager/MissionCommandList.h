#pragma once

#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>

class MissionCommandUIInfo;

// The command descriptions of one MavCmdInfo file: a base list describes every command whole, an override list
// changes single keys.
class MissionCommandList : public QObject
{
    Q_OBJECT

public:
    /// Reads the file at once.
    MissionCommandList(const QString &jsonFilename, bool baseCommandList, QObject *parent = nullptr);

    /// The entry of the command; null for one the file does not describe.
    MissionCommandUIInfo *infoForCommand(int command) const;
    /// Ascending; empty when the file could not be read whole.
    const QList<int> &commandIds() const { return _ids; }

private:
    void _loadCommandFile(const QString &jsonFilename, bool baseCommandList);

    QMap<int, MissionCommandUIInfo *> _infoMap;
    QList<int> _ids;
};
