/*
 * Holds the limits a map camera has to respect, as a plain value that is copied and compared.
 * ZvtGeoTiledMap reads it from the active map type or from the engine, clamps the zoom with it,
 * refuses bearing changes with it and picks the tile zoom from its range.
 */
#pragma once

#include <QtCore/QMetaType>

// What the camera of a map type can do: tile size, zoom range, bearing, tilt, roll and field of view.
class ZvtGeoCameraCapabilities
{
public:
    bool isValid() const { return _valid; }

    int tileSize() const { return _tileSize; }
    void setTileSize(int tileSize);
    double minimumZoomLevel() const { return _minimumZoomLevel; }
    void setMinimumZoomLevel(double zoom);
    double maximumZoomLevel() const { return _maximumZoomLevel; }
    void setMaximumZoomLevel(double zoom);
    bool supportsBearing() const { return _supportsBearing; }
    void setSupportsBearing(bool supports);
    bool supportsRolling() const { return _supportsRolling; }
    void setSupportsRolling(bool supports);
    bool supportsTilting() const { return _supportsTilting; }
    void setSupportsTilting(bool supports);
    double minimumTilt() const { return _minimumTilt; }
    void setMinimumTilt(double tilt);
    double maximumTilt() const { return _maximumTilt; }
    void setMaximumTilt(double tilt);
    double minimumFieldOfView() const { return _minimumFieldOfView; }
    void setMinimumFieldOfView(double fieldOfView);
    double maximumFieldOfView() const { return _maximumFieldOfView; }
    void setMaximumFieldOfView(double fieldOfView);
    bool overzoomEnabled() const { return _overzoomEnabled; }
    void setOverzoomEnabled(bool enabled);

    /// The zoom clamped to the range; NaN gives the minimum.
    double clampZoom(double zoom) const;

    bool operator==(const ZvtGeoCameraCapabilities &other) const;
    bool operator!=(const ZvtGeoCameraCapabilities &other) const { return !(*this == other); }

private:
    // False in a new object; while it is false on a map type, ZvtGeoTiledMap::cameraCapabilities
    // turns to the engine's capabilities.
    bool _valid = false;
    int _tileSize = 256;
    double _minimumZoomLevel = 0.0;
    double _maximumZoomLevel = 30.0;
    bool _supportsBearing = false;
    bool _supportsRolling = false;
    bool _supportsTilting = false;
    // Tilt starts as the span 0 to 0 and the field of view as 45 to 45: each leaves one possible
    // value until a wider range is set.
    double _minimumTilt = 0.0;
    double _maximumTilt = 0.0;
    double _minimumFieldOfView = 45.0;
    double _maximumFieldOfView = 45.0;
    bool _overzoomEnabled = false;
};

Q_DECLARE_METATYPE(ZvtGeoCameraCapabilities)
