#pragma once

#include "ZvtQuickMapItemBase.h"

// QML "MapItemGroup": map items kept together (and shown, hidden or stacked as one) inside a map.
class ZvtQuickMapItemGroup : public ZvtQuickMapItemBase
{
    Q_OBJECT

public:
    explicit ZvtQuickMapItemGroup(QQuickItem *parent = nullptr);

protected:
    void updatePlacement() override { coverMap(); }
};
