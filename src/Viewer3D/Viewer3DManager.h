#pragma once

#include <QtCore/QObject>

// The 3D view. So far only the start-up's QML registration: no 3D types exist yet.
class Viewer3DManager : public QObject
{
    Q_OBJECT

public:
    Viewer3DManager() = delete;
    static void registerQmlTypes();
};
