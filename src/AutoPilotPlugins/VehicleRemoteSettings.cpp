/*
 * Anchors the interface's virtual destructor in one translation unit.
 */
#include "VehicleRemoteSettings.h"

VehicleRemoteSettings::~VehicleRemoteSettings() = default;
