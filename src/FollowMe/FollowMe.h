#pragma once

#include <QtCore/QObject>

// Streams the ground station's position to vehicles in follow-me mode. So far only what the start-up calls.
class FollowMe : public QObject
{
    Q_OBJECT

public:
    /// The one instance, created on first use; deleted with the application object.
    static FollowMe *instance();
    /// Sets up the follow-me reports once.
    void init();

private:
    FollowMe();
};
