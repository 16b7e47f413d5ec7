#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QObject>
#include <QtCore/QString>

// The mission-command catalogue. So far no commands are loaded: every command is unknown to it.
class MissionCommandTree : public QObject
{
    Q_OBJECT

public:
    /// The one catalogue, created on first use; deleted with the application object.
    static MissionCommandTree *instance();

    /// The command's raw name; "MAV_CMD(<number>)" for a command the catalogue does not know.
    QString rawName(MAV_CMD command) const;

private:
    MissionCommandTree();
};
