/*
 * Passes the parent on to FactValueGrid and adds no behaviour.
 */
#include "HorizontalFactValueGrid.h"

HorizontalFactValueGrid::HorizontalFactValueGrid(QQuickItem *parent)
    : FactValueGrid(parent)
{
}

HorizontalFactValueGrid::~HorizontalFactValueGrid() = default;
