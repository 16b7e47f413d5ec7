#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QMap>
#include <QtCore/QObject>

// What a firmware plug-in keeps per vehicle: among it the commands the vehicle was found to support.
class FirmwarePluginInstanceData : public QObject
{
    Q_OBJECT

public:
    enum CommandSupport {
        CommandSupported = 23,
        CommandNotSupported = 24,
        CommandSupportUnknown = 25,
    };
    Q_ENUM(CommandSupport)

    explicit FirmwarePluginInstanceData(QObject *parent = nullptr);

    /// The plug-in's fixed answer for a command; the base knows none.
    virtual CommandSupport anyVersionSupportsCommand(MAV_CMD command) const;
    /// Unsupported when the fixed answer says so, else what was learned, else unknown.
    CommandSupport commandSupported(MAV_CMD command) const;
    void setCommandSupported(MAV_CMD command, CommandSupport support) { _learnedCommandSupport[command] = support; }

private:
    QMap<MAV_CMD, CommandSupport> _learnedCommandSupport;
};
