/*
 * Shared helpers for plan sections: flags that signal only real changes, a tolerant parameter
 * comparison, and access to and removal of items in the visual list.
 */
#include "Section.h"

#include "PlanMasterController.h"
#include "QmlObjectListModel.h"
#include "SimpleMissionItem.h"

#include <cmath>

Section::Section(PlanMasterController *masterController, QObject *parent)
    : QObject(parent)
    , _masterController(masterController)
{
}

Vehicle *Section::_controllerVehicle() const
{
    return _masterController ? _masterController->controllerVehicle() : nullptr;
}

void Section::setAvailable(bool available)
{
    if (_available != available) {
        _available = available;
        emit availableChanged(available);
    }
}

void Section::setDirty(bool dirty)
{
    if (_dirty != dirty) {
        _dirty = dirty;
        emit dirtyChanged(dirty);
    }
}

bool Section::paramEquals(double value, double expected)
{
    // Not a number matches nothing, not even itself.
    if (std::isnan(value) || std::isnan(expected)) {
        return false;
    }
    // Single precision keeps about seven significant digits.
    constexpr double relativeTolerance = 1e-6;
    // The tolerance grows with the expected value: 2000 allows 0.002, while anything up to 1
    // allows 0.000001, so an expected 0 still accepts tiny rounding errors.
    return std::abs(value - expected) <= relativeTolerance * std::max(1.0, std::abs(expected));
}

SimpleMissionItem *Section::simpleItemAt(QmlObjectListModel *visualItems, int index)
{
    if (!visualItems || index < 0 || index >= visualItems->count()) {
        return nullptr;
    }
    return visualItems->value<SimpleMissionItem *>(index);
}

void Section::takeItemAt(QmlObjectListModel *visualItems, int index)
{
    // The list must not be null here, unlike in simpleItemAt. Deferred deletion keeps pointers the
    // caller still holds valid until control returns to the event loop.
    if (QObject *item = visualItems->removeAt(index)) {
        item->deleteLater();
    }
}
