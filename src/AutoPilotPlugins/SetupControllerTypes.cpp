/*
 * Turns a controller's class name, known only at run time, into a QML type registration, which
 * needs the class at compile time. The table maps each name to a function already bound to its
 * class, and registerType() looks the name up, calls that function and remembers the name. A new
 * controller needs its include and one table entry, whose key is also the type name that QML uses.
 */
#include "SetupControllerTypes.h"

#include "APMAirframeComponentController.h"
#include "APMFlightModesComponentController.h"
#include "APMFollowComponentController.h"
#include "APMGimbalComponentController.h"
#include "APMSensorsComponentController.h"
#include "APMSubMotorComponentController.h"
#include "AirframeComponentController.h"
#include "ESP8266ComponentController.h"
#include "PX4SimpleFlightModesController.h"
#include "SyslinkComponentController.h"

#include "PowerComponentController.h"
#include "RadioComponentController.h"
#include "SensorsComponentController.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QHash>
#include <QtCore/QSet>
#include <QtQml/QQmlEngine>

#include <functional>

ZVT_LOGGING_CATEGORY(SetupControllerTypesLog, "zvt.autopilotplugins.setupcontrollertypes")

namespace {

using Registration = std::function<void(const char *module, int major, int minor, const char *name)>;

// Binds the class into a function whose signature is the same for every controller, so that
// different types can share one table.
template <typename Controller>
Registration registration()
{
    return [](const char *module, int major, int minor, const char *name) {
        (void)qmlRegisterType<Controller>(module, major, minor, name);
    };
}

// Each set-up page's controller joins this table as it is built.
const QHash<QString, Registration> &controllers()
{
    // Built on the first call and kept from then on, so the iterators taken in registerType()
    // belong to the same table.
    static const QHash<QString, Registration> s_controllers{
        {QStringLiteral("APMSensorsComponentController"), registration<APMSensorsComponentController>()},
        {QStringLiteral("SensorsComponentController"), registration<SensorsComponentController>()},
        {QStringLiteral("PowerComponentController"), registration<PowerComponentController>()},
        {QStringLiteral("RadioComponentController"), registration<RadioComponentController>()},
        {QStringLiteral("ESP8266ComponentController"), registration<ESP8266ComponentController>()},
        {QStringLiteral("SyslinkComponentController"), registration<SyslinkComponentController>()},
        {QStringLiteral("PX4SimpleFlightModesController"), registration<PX4SimpleFlightModesController>()},
        {QStringLiteral("AirframeComponentController"), registration<AirframeComponentController>()},
        {QStringLiteral("APMFlightModesComponentController"), registration<APMFlightModesComponentController>()},
        {QStringLiteral("APMAirframeComponentController"), registration<APMAirframeComponentController>()},
        {QStringLiteral("APMFollowComponentController"), registration<APMFollowComponentController>()},
        {QStringLiteral("APMSubMotorComponentController"), registration<APMSubMotorComponentController>()},
        {QStringLiteral("APMGimbalComponentController"), registration<APMGimbalComponentController>()},
    };
    return s_controllers;
}

} // namespace

bool SetupControllerTypes::registerType(const QString &className)
{
    // Kept across calls: the first request for "SensorsComponentController" registers it, and the
    // second returns true here without registering it again.
    static QSet<QString> s_registered;
    if (s_registered.contains(className)) {
        return true;
    }
    const auto found = controllers().constFind(className);
    // An unknown name is not remembered, so each request for it searches the table and logs again.
    if (found == controllers().constEnd()) {
        qCDebug(SetupControllerTypesLog) << "No set-up controller of that name built in:" << className;
        return false;
    }
    // The temporary text behind qPrintable() lives until this statement ends, which covers the
    // whole registration call.
    found.value()("Zavolta.Controllers", 1, 0, qPrintable(className));
    s_registered.insert(className);
    return true;
}
