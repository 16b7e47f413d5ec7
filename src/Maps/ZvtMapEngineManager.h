#pragma once

#include <QtCore/QObject>

// The offline-map manager. So far only the instance the QML global hands out and the selection signal of its
// tile sets.
class ZvtMapEngineManager : public QObject
{
    Q_OBJECT

public:
    /// The one manager, created on first use; deleted with the application object.
    static ZvtMapEngineManager *instance();

signals:
    /// A tile set of the manager was selected or deselected.
    void selectedCountChanged();

private:
    ZvtMapEngineManager();
};
