#pragma once

#include <QtCore/QObject>

// The process-wide owner of the link configurations and live links. So far only what the settings call:
// there are no live links yet.
class LinkManager : public QObject
{
    Q_OBJECT

public:
    static LinkManager *instance();

    /// Re-runs the MAVLink 2 signing set-up on every live link.
    void resetMavlinkSigning();

private:
    LinkManager();
};
