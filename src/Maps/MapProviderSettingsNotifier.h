#pragma once

#include "MapProviderSettings.h"

#include <QtCore/QObject>

// Tells the maps that a setting of the tile URLs changed (a token entered, another custom URL), so that the
// tiles that failed without it are asked for again.
class MapProviderSettingsNotifier : public QObject
{
    Q_OBJECT

public:
    /// The one notifier, made on first use on the thread that first asks.
    static MapProviderSettingsNotifier *instance();

signals:
    /// key is a MapProviderSettings::Key.
    void changed(int key);

private:
    MapProviderSettingsNotifier() = default;
};
