#pragma once

#include <QtCore/QObject>

// A vehicle's cameras. So far only the start-up's QML registration: no camera types exist yet.
class ZvtCameraManager : public QObject
{
    Q_OBJECT

public:
    ZvtCameraManager() = delete;
    static void registerQmlTypes();
};
