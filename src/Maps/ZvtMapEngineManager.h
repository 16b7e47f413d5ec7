#pragma once

#include <QtCore/QObject>

// The offline-map manager. So far only the instance the QML global hands out: no tile cache runs yet.
class ZvtMapEngineManager : public QObject
{
    Q_OBJECT

public:
    /// The one manager, created on first use; deleted with the application object.
    static ZvtMapEngineManager *instance();

private:
    ZvtMapEngineManager();
};
