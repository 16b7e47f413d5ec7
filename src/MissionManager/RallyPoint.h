/*
 * Declares a point whose position lives in its facts alone: coordinate() is put together from them
 * on each call, so there is no second copy to keep in step. Editors can bind to the whole
 * coordinate or to the single facts, and coordinateChanged is the signal to follow for both.
 */
#pragma once

#include "Fact.h"

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

// One editable rally point: latitude, longitude and altitude above home as facts.
class RallyPoint : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate WRITE setCoordinate NOTIFY coordinateChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)
    Q_PROPERTY(QVariantList textFieldFacts MEMBER _textFieldFacts CONSTANT)

public:
    RallyPoint(const QGeoCoordinate &coordinate, QObject *parent = nullptr);
    RallyPoint(const RallyPoint &other, QObject *parent = nullptr);
    ~RallyPoint() override;

    QGeoCoordinate coordinate() const;
    void setCoordinate(const QGeoCoordinate &coordinate);
    bool dirty() const { return _dirty; }
    void setDirty(bool dirty);
    QVariantList textFieldFacts() const { return _textFieldFacts; }

    /// The metadata's default altitude of a new point.
    static double defaultAltitude();

signals:
    void coordinateChanged(const QGeoCoordinate &coordinate);
    void dirtyChanged(bool dirty);

private slots:
    void _sendCoordinateChanged();

private:
    void _setupFacts();
    static void _loadMetaData();

    // Starts false, but the constructor taking a coordinate may already have set it through
    // setCoordinate.
    bool _dirty = false;
    Fact _longitudeFact;
    Fact _latitudeFact;
    Fact _altitudeFact;
    QVariantList _textFieldFacts;

    // Static, so the points share these metadata objects and a change to one shows in them all.
    static QMap<QString, FactMetaData *> _metaDataMap;
};
