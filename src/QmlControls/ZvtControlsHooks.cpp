#include "ZvtControlsHooks.h"

ZvtControlsHooks::~ZvtControlsHooks()
{
    unregister(this);
}

void ZvtControlsHooks::adjustPaletteColor(const QString & /*colorName*/, ZvtPalette::ColorSet & /*colors*/)
{
}

void ZvtControlsHooks::factValueGridCreateDefaultSettings(FactValueGrid * /*factValueGrid*/)
{
}
