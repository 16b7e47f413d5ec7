#pragma once

// The QML module "Zavolta.Map" 1.0 of the map and its items.
namespace ZvtMapQmlModule {

/// Registers the module's types once; safe to call again.
void registerTypes();

} // namespace ZvtMapQmlModule
