/*
 * Placing the group over the whole map is done by its inline updatePlacement.
 */
#include "ZvtQuickMapItemGroup.h"

ZvtQuickMapItemGroup::ZvtQuickMapItemGroup(QQuickItem *parent)
    : ZvtQuickMapItemBase(parent)
{
}
