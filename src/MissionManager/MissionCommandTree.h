#pragma once

#include <QtCore/QObject>

// The mission-command catalogue. So far only the instance the QML global hands out: no commands are loaded yet.
class MissionCommandTree : public QObject
{
    Q_OBJECT

public:
    /// The one catalogue, created on first use; deleted with the application object.
    static MissionCommandTree *instance();

private:
    MissionCommandTree();
};
