#pragma once

#include "ZvtPalette.h"
#include "ZvtRegisteredInstance.h"

class FactValueGrid;

// The edition's say over the QML controls: palette colours and the value grid's default layout. The core
// plug-in registers itself (setInstance); without it the colours stay as built and a grid starts empty.
class ZvtControlsHooks : public ZvtRegisteredInstance<ZvtControlsHooks>
{
public:
    virtual ~ZvtControlsHooks();

    /// Called for each colour while the palette builds its colour table.
    virtual void adjustPaletteColors(const QString &colorName, ZvtPalette::ColorSet &colors);
    /// Fills a value grid that has no saved layout.
    virtual void factValueGridCreateDefaultSettings(FactValueGrid *factValueGrid);
};
