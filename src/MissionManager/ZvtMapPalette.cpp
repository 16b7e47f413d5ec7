/*
 * Overlay colours come from two-entry tables indexed by lightColors; no colour is stored, so one
 * paletteChanged makes bindings read both again.
 */
#include "ZvtMapPalette.h"

namespace {

// Index 0: dark maps (lightColors true), index 1: light maps.
const QColor kText[2] = {QColor(255, 255, 255), QColor(0, 0, 0)};
// Alpha 192 of 255 makes the outline about 75 % opaque.
const QColor kTextOutline[2] = {QColor(0, 0, 0, 192), QColor(255, 255, 255, 192)};

} // namespace

ZvtMapPalette::ZvtMapPalette(QObject *parent)
    : QObject(parent)
{
}

void ZvtMapPalette::setLightColors(bool lightColors)
{
    if (lightColors != _lightColors) {
        _lightColors = lightColors;
        emit paletteChanged();
    }
}

QColor ZvtMapPalette::text() const
{
    return kText[_lightColors ? 0 : 1];
}

QColor ZvtMapPalette::textOutline() const
{
    return kTextOutline[_lightColors ? 0 : 1];
}
