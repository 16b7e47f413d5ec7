/*
 * Default answers that apply while no derived class overrides them: each creator hands back
 * nullptr, and the type registration only logs, so callers must handle a null result.
 */
#include "FirmwarePluginHooks.h"

#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(FirmwarePluginHooksLog, "zvt.firmwareplugin.firmwarepluginhooks")

FirmwarePluginHooks::~FirmwarePluginHooks()
{
    // Runs after the destructor of a derived class, so the overrides are already gone when the
    // registration is withdrawn.
    unregister(this);
}

QObject *FirmwarePluginHooks::createAutoPilotPlugin(AutoPilotPluginKind kind, Vehicle * /*vehicle*/)
{
    qCDebug(FirmwarePluginHooksLog) << "No vehicle set-up built in: no autopilot plug-in of kind" << kind;
    return nullptr;
}

void FirmwarePluginHooks::registerControllerQmlType(const QString &className)
{
    qCDebug(FirmwarePluginHooksLog) << "No vehicle set-up built in: controller type not registered" << className;
}

QObject *FirmwarePluginHooks::createCameraManager(Vehicle * /*vehicle*/)
{
    return nullptr;
}

MavlinkCameraControl *FirmwarePluginHooks::createCameraControl(const mavlink_camera_information_t * /*info*/,
                                                               Vehicle * /*vehicle*/, int /*compID*/,
                                                               QObject * /*parent*/)
{
    return nullptr;
}
