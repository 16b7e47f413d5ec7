#pragma once

class AppSettings;

// Hands the application settings that tile URLs read (map service tokens, the Mapbox account and style, the
// custom URL) to the map providers: once now and again on every change, secrets included once the secret
// store has delivered them.
class MapProviderSettingsBinding
{
public:
    MapProviderSettingsBinding() = delete;

    /// Returns false when a setting the providers read is missing from the group.
    static bool bind(AppSettings *appSettings);
};
