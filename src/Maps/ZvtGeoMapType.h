/*
 * Describes a map type as a value whose fields are filled by the constructor and read through
 * getters, with no setters. ZvtGeoTiledMap copies the active one, puts its plug-in name and map id
 * into each tile address and lets its camera capabilities, when valid, replace the engine's.
 */
#pragma once

#include "ZvtGeoCameraCapabilities.h"

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

// One selectable map type of the map plug-in: its style, names, camera and the map id that tile requests carry.
class ZvtGeoMapType
{
    // A gadget exposes the properties to QML without making the type a QObject, so it stays
    // copyable; CONSTANT fits since there are no setters.
    Q_GADGET
    Q_PROPERTY(MapStyle style READ style CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(bool mobile READ mobile CONSTANT)
    Q_PROPERTY(bool night READ night CONSTANT)
    Q_PROPERTY(int mapId READ mapId CONSTANT)
    Q_PROPERTY(QString pluginName READ pluginName CONSTANT)
    Q_PROPERTY(QVariantMap metadata READ metadata CONSTANT)

public:
    /// The map styles a tile source can report.
    enum MapStyle {
        NoMap = 0,
        StreetMap = 1,
        SatelliteMapDay = 2,
        SatelliteMapNight = 3,
        TerrainMap = 4,
        HybridMap = 5,
        TransitMap = 6,
        GrayStreetMap = 7,
        PedestrianMap = 8,
        CarNavigationMap = 9,
        CycleMap = 10,
        CustomMap = 100
    };
    Q_ENUM(MapStyle)

    ZvtGeoMapType() = default;
    // Leaving out the camera capabilities gives an invalid set, so the map falls back to the
    // engine's.
    ZvtGeoMapType(MapStyle style, const QString &name, const QString &description, bool mobile, bool night, int mapId,
                  const QString &pluginName, const ZvtGeoCameraCapabilities &cameraCapabilities = {},
                  const QVariantMap &metadata = {});

    MapStyle style() const { return _style; }
    QString name() const { return _name; }
    QString description() const { return _description; }
    bool mobile() const { return _mobile; }
    bool night() const { return _night; }
    int mapId() const { return _mapId; }
    QString pluginName() const { return _pluginName; }
    ZvtGeoCameraCapabilities cameraCapabilities() const { return _cameraCapabilities; }
    QVariantMap metadata() const { return _metadata; }

    bool operator==(const ZvtGeoMapType &other) const;
    bool operator!=(const ZvtGeoMapType &other) const { return !(*this == other); }

private:
    MapStyle _style = NoMap;
    QString _name;
    QString _description;
    bool _mobile = false;
    bool _night = false;
    // A default type has id 0, for which ZvtGeoTiledMap::updateTiles requests nothing, as it needs
    // an id above 0.
    int _mapId = 0;
    QString _pluginName;
    ZvtGeoCameraCapabilities _cameraCapabilities;
    QVariantMap _metadata;
};

Q_DECLARE_METATYPE(ZvtGeoMapType)
