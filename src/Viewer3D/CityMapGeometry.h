#pragma once

#include <QtCore/QPointer>
#include <QtCore/QVariant>
#include <QtQuick3D/QQuick3DGeometry>

class OsmParser;
class Viewer3DSettings;

// The buildings of the loaded OSM file as a Qt Quick 3D geometry: a triangle list of positions in the map's
// local frame, rebuilt whenever the map or the storey height changes.
class CityMapGeometry : public QQuick3DGeometry
{
    Q_OBJECT

    Q_PROPERTY(QString modelName READ modelName WRITE setModelName NOTIFY modelNameChanged)
    Q_PROPERTY(OsmParser *osmParser READ osmParser WRITE setOsmParser NOTIFY osmParserChanged)
    Q_MOC_INCLUDE("OsmParser.h")

public:
    explicit CityMapGeometry(QQuick3DObject *parent = nullptr);

    QString modelName() const { return _modelName; }
    void setModelName(const QString &modelName);
    OsmParser *osmParser() const { return _osmParser; }
    void setOsmParser(OsmParser *osmParser);
    QString osmFilePath() const { return _osmFilePath; }

public slots:
    void setOsmFilePath(QVariant value);
    void updateData();

signals:
    void modelNameChanged();
    void osmParserChanged();
    void osmFilePathChanged();

private:
    QString _modelName = QStringLiteral("city_map_defualt_name");
    QPointer<OsmParser> _osmParser;
    QString _osmFilePath;
    QByteArray _vertexData;
    Viewer3DSettings *_viewer3DSettings = nullptr;
};
