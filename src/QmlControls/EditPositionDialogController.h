#pragma once

#include <QtCore/QObject>
#include <QtPositioning/QGeoCoordinate>

class Fact;

// Backs the position editor: one coordinate shown as latitude/longitude, UTM and MGRS, moved from any of the
// three forms or to the active vehicle's position.
class EditPositionDialogController : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_PROPERTY(QGeoCoordinate coordinate READ coordinate WRITE setCoordinate NOTIFY coordinateChanged)
    Q_PROPERTY(Fact *latitude READ latitude CONSTANT)
    Q_PROPERTY(Fact *longitude READ longitude CONSTANT)
    Q_PROPERTY(Fact *zone READ zone CONSTANT)
    Q_PROPERTY(Fact *hemisphere READ hemisphere CONSTANT)
    Q_PROPERTY(Fact *easting READ easting CONSTANT)
    Q_PROPERTY(Fact *northing READ northing CONSTANT)
    Q_PROPERTY(Fact *mgrs READ mgrs CONSTANT)

public:
    explicit EditPositionDialogController(QObject *parent = nullptr);

    QGeoCoordinate coordinate() const { return _coordinate; }
    /// Emits coordinateChanged only when the coordinate differs.
    void setCoordinate(const QGeoCoordinate &coordinate);

    Fact *latitude() const { return _latitudeFact; }
    Fact *longitude() const { return _longitudeFact; }
    Fact *zone() const { return _zoneFact; }
    Fact *hemisphere() const { return _hemisphereFact; }
    Fact *easting() const { return _eastingFact; }
    Fact *northing() const { return _northingFact; }
    Fact *mgrs() const { return _mgrsFact; }

    /// Fills the facts from the coordinate; the UTM facts only inside the UTM zones.
    Q_INVOKABLE void initValues();
    /// Always emits coordinateChanged; the altitude stays.
    Q_INVOKABLE void setFromGeo();
    /// An entry that does not convert leaves the coordinate and restores the facts from it.
    Q_INVOKABLE void setFromUTM();
    Q_INVOKABLE void setFromMGRS();
    /// The active vehicle's position, altitude included; nothing without an active vehicle.
    Q_INVOKABLE void setFromVehicle();

signals:
    void coordinateChanged(const QGeoCoordinate &coordinate);

private:
    Fact *_createFact(const QString &name, int valueType);

    QGeoCoordinate _coordinate;
    Fact *_latitudeFact = nullptr;
    Fact *_longitudeFact = nullptr;
    Fact *_zoneFact = nullptr;
    Fact *_hemisphereFact = nullptr;
    Fact *_eastingFact = nullptr;
    Fact *_northingFact = nullptr;
    Fact *_mgrsFact = nullptr;
};
