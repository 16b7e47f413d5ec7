/*
 * Default hooks that change nothing, and a destructor that withdraws the object's registration.
 */
#include "ZvtControlsHooks.h"

ZvtControlsHooks::~ZvtControlsHooks()
{
    unregister(this);
}

void ZvtControlsHooks::adjustPaletteColors(const QString & /*colorName*/, ZvtPalette::ColorSet & /*colors*/)
{
}

void ZvtControlsHooks::factValueGridCreateDefaultSettings(FactValueGrid * /*factValueGrid*/)
{
}
