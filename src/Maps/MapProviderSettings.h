#pragma once

#include <QtCore/QString>

// The user settings that tile URLs read: access tokens, the Mapbox account and style, the custom URL.
//
// The settings side pushes each value here when it is loaded and on every change; the providers read them on
// whatever thread builds a URL (GUI, cache worker, pool threads), so every access is locked. A key that was never
// set reads as its default, which for the built-in LINZ key is that key.
class MapProviderSettings
{
public:
    enum Key {
        TiandituToken,
        MapboxToken,
        MapboxAccount,
        MapboxStyle,
        EsriToken,
        CustomURL,
        VWorldToken,
        LinzToken,
        KeyCount
    };

    /// Current value: the last one set, else the default.
    static QString value(Key key);
    static void setValue(Key key, const QString &value);
    /// Forgets the set value, so the key reads its default again.
    static void resetValue(Key key);
    static void resetAll();

    static QString defaultValue(Key key);
    /// The setting's name in the settings group ("tiandituToken", ..., "linzToken").
    static QString settingName(Key key);
    /// The key for a setting name; KeyCount when the name is none of them.
    static Key keyFromSettingName(const QString &name);
    /// True for the access tokens, which go to the secret store and never into a log.
    static bool isSecret(Key key);

    /// The text with every current secret value and every credential query item replaced by "<redacted>".
    /// Use it on any text that may hold a tile URL before logging it.
    static QString redactSecrets(const QString &text);

    static constexpr const char *builtInLinzToken = "m4tq2zp9hrw7bx3nks6jf8ygvca";
};
