#pragma once

#include <QtCore/QObject>

class OsmParser;
class Viewer3DQmlBackend;

// What the 3D window's QML reaches first: the OSM parser and the backend holding the scene's reference point.
// registerQmlTypes makes the 3D view's types known to QML.
class Viewer3DManager : public QObject
{
    Q_OBJECT

    Q_MOC_INCLUDE("OsmParser.h")
    Q_MOC_INCLUDE("Viewer3DQmlBackend.h")
    Q_PROPERTY(OsmParser *osmParser READ osmParser CONSTANT)
    Q_PROPERTY(Viewer3DQmlBackend *qmlBackend READ qmlBackend CONSTANT)

public:
    explicit Viewer3DManager(QObject *parent = nullptr);
    ~Viewer3DManager() override;

    OsmParser *osmParser() const { return _osmParser; }
    Viewer3DQmlBackend *qmlBackend() const { return _qmlBackend; }

    static void registerQmlTypes();

    static constexpr const char *qmlModule = "Zavolta.Viewer3D";

private:
    Viewer3DQmlBackend *_qmlBackend = nullptr;
    OsmParser *_osmParser = nullptr;
};
