#pragma once

#include "ZvtRegisteredInstance.h"

#include <QtCore/QList>

class AssignableButtonAction;

// What the joysticks ask of the layers above them. The core plug-in registers itself (setInstance); without it
// there are no extra actions.
class ZvtJoystickHooks : public ZvtRegisteredInstance<ZvtJoystickHooks>
{
public:
    virtual ~ZvtJoystickHooks() = default;

    /// Extra joystick button actions; the caller owns the returned objects.
    virtual QList<AssignableButtonAction *> customJoystickActions() { return {}; }
};
