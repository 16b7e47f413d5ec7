#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

class Fact;
class FactMetaData;

// A circle on the map: a center and a radius fact, with the view flags of an editing handle and of a
// rotation-direction indicator (loiter and orbit circles). Any change of center or radius marks it dirty.
class ZvtMapCircle : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)
    Q_PROPERTY(QGeoCoordinate center READ center WRITE setCenter NOTIFY centerChanged)
    Q_PROPERTY(Fact *radius READ radius CONSTANT)
    Q_PROPERTY(bool interactive READ interactive WRITE setInteractive NOTIFY interactiveChanged)
    Q_PROPERTY(bool showRotation READ showRotation WRITE setShowRotation NOTIFY showRotationChanged)
    Q_PROPERTY(bool clockwiseRotation READ clockwiseRotation WRITE setClockwiseRotation NOTIFY clockwiseRotationChanged)

public:
    explicit ZvtMapCircle(QObject *parent = nullptr);
    ZvtMapCircle(const QGeoCoordinate &center, double radius, bool showRotation, bool clockwiseRotation,
                 QObject *parent = nullptr);
    ZvtMapCircle(const ZvtMapCircle &other, QObject *parent = nullptr);
    ZvtMapCircle &operator=(const ZvtMapCircle &other);

    static constexpr const char *jsonCircleKey = "circle";
    static constexpr const char *jsonCenterKey = "center";
    static constexpr const char *jsonRadiusKey = "radius";

    /// Reads the "circle" key; leaves the circle dirty on success (the owner clears it after a complete load).
    bool loadFromJson(const QJsonObject &json, QString &errorString);
    /// Writes the "circle" key; dirty stays as it is.
    void saveToJson(QJsonObject &json) const;

    bool dirty() const { return _dirty; }
    void setDirty(bool dirty);
    QGeoCoordinate center() const { return _center; }
    void setCenter(const QGeoCoordinate &center);
    Fact *radius() const { return _radius; }
    bool interactive() const { return _interactive; }
    void setInteractive(bool interactive);
    bool showRotation() const { return _showRotation; }
    void setShowRotation(bool showRotation);
    bool clockwiseRotation() const { return _clockwiseRotation; }
    void setClockwiseRotation(bool clockwiseRotation);

signals:
    void dirtyChanged(bool dirty);
    void centerChanged(const QGeoCoordinate &center);
    void interactiveChanged(bool interactive);
    void showRotationChanged(bool showRotation);
    void clockwiseRotationChanged(bool clockwiseRotation);

private slots:
    void _setDirty();

private:
    void _init();

    bool _dirty = false;
    QGeoCoordinate _center;
    Fact *_radius = nullptr;
    bool _interactive = false;
    bool _showRotation = false;
    bool _clockwiseRotation = true;
    QMap<QString, FactMetaData *> _nameToFactMetaDataMap;
};
