#pragma once

#include <QtCore/QString>

// The QML types of the set-up pages' controllers, registered by class name in "Zavolta.Controllers" 1.0 when a
// firmware plug-in asks for them.
class SetupControllerTypes
{
public:
    /// Registers the controller class of that name once; false when no such controller is built in.
    static bool registerType(const QString &className);
};
