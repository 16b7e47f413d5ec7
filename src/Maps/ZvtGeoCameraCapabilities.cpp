/*
 * Keeps a camera's limits and supported movements as values that can be compared. The setters
 * store what they get without checking it and mark the object valid, even when the value equals
 * the default. Limits may therefore be set in any order; clampZoom() copes with a minimum above
 * the maximum.
 */
#include "ZvtGeoCameraCapabilities.h"

#include <QtCore/QtNumeric>

#include <algorithm>

void ZvtGeoCameraCapabilities::setTileSize(int tileSize)
{
    _tileSize = tileSize;
    _valid = true;
}

void ZvtGeoCameraCapabilities::setMinimumZoomLevel(double zoom)
{
    _minimumZoomLevel = zoom;
    _valid = true;
}

void ZvtGeoCameraCapabilities::setMaximumZoomLevel(double zoom)
{
    _maximumZoomLevel = zoom;
    _valid = true;
}

void ZvtGeoCameraCapabilities::setSupportsBearing(bool supports)
{
    _supportsBearing = supports;
    _valid = true;
}

void ZvtGeoCameraCapabilities::setSupportsRolling(bool supports)
{
    _supportsRolling = supports;
    _valid = true;
}

void ZvtGeoCameraCapabilities::setSupportsTilting(bool supports)
{
    _supportsTilting = supports;
    _valid = true;
}

void ZvtGeoCameraCapabilities::setMinimumTilt(double tilt)
{
    _minimumTilt = tilt;
    _valid = true;
}

void ZvtGeoCameraCapabilities::setMaximumTilt(double tilt)
{
    _maximumTilt = tilt;
    _valid = true;
}

void ZvtGeoCameraCapabilities::setMinimumFieldOfView(double fieldOfView)
{
    _minimumFieldOfView = fieldOfView;
    _valid = true;
}

void ZvtGeoCameraCapabilities::setMaximumFieldOfView(double fieldOfView)
{
    _maximumFieldOfView = fieldOfView;
    _valid = true;
}

void ZvtGeoCameraCapabilities::setOverzoomEnabled(bool enabled)
{
    _overzoomEnabled = enabled;
    _valid = true;
}

double ZvtGeoCameraCapabilities::clampZoom(double zoom) const
{
    // NaN compares false with everything, so std::clamp would pass it through.
    if (qIsNaN(zoom)) {
        return _minimumZoomLevel;
    }
    // std::clamp needs its lower bound not above the upper one. With 2 to 18, a zoom of 20 gives
    // 18; with a minimum of 5 and a maximum of 3, the result is 5.
    return std::clamp(zoom, _minimumZoomLevel, std::max(_minimumZoomLevel, _maximumZoomLevel));
}

bool ZvtGeoCameraCapabilities::operator==(const ZvtGeoCameraCapabilities &other) const
{
    // Compares exactly, without tolerance. A new field must be added here, or objects differing
    // only in it compare equal.
    return (_valid == other._valid) && (_tileSize == other._tileSize) && (_minimumZoomLevel == other._minimumZoomLevel)
           && (_maximumZoomLevel == other._maximumZoomLevel) && (_supportsBearing == other._supportsBearing)
           && (_supportsRolling == other._supportsRolling) && (_supportsTilting == other._supportsTilting)
           && (_minimumTilt == other._minimumTilt) && (_maximumTilt == other._maximumTilt)
           && (_minimumFieldOfView == other._minimumFieldOfView) && (_maximumFieldOfView == other._maximumFieldOfView)
           && (_overzoomEnabled == other._overzoomEnabled);
}
