/*
 * Keeps the tile URL settings in one process-wide table behind a read-write lock. Writers go
 * through setValue() or resetValue(), which compare the value before and after and tell
 * MapProviderSettingsNotifier when it differs; readers get a copy, or the default for a key that
 * was never set. The key table supplies each setting's name and whether it is secret, and
 * redactSecrets() uses that flag to blank the current tokens out of a text.
 */
#include "MapProviderSettings.h"

#include "MapProviderSettingsNotifier.h"

#include "ZvtLogging.h"

#include <QtCore/QReadWriteLock>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <algorithm>
#include <array>
#include <optional>

namespace {

struct KeyInfo
{
    const char *name;
    bool secret;
};

// Indexed by Key, so the rows must stay in the order of the enum.
constexpr std::array<KeyInfo, MapProviderSettings::KeyCount> kKeys = {{
    {"tiandituToken", true},
    {"mapboxToken", true},
    {"mapboxAccount", false},
    {"mapboxStyle", false},
    {"esriToken", true},
    {"customURL", false},
    {"vworldToken", true},
    {"linzToken", true},
}};

struct Store
{
    QReadWriteLock lock;
    // An empty optional means never set, which differs from a set empty string: LinzToken set to
    // "" reads as "", not as the built-in token.
    std::array<std::optional<QString>, MapProviderSettings::KeyCount> values;
};

Store &store()
{
    static Store s;
    return s;
}

// Refuses KeyCount too, so the "not found" result of keyFromSettingName() can be passed on and
// does nothing.
bool validKey(MapProviderSettings::Key key)
{
    return (key >= 0) && (key < MapProviderSettings::KeyCount);
}

} // namespace

QString MapProviderSettings::value(Key key)
{
    if (!validKey(key)) {
        return QString();
    }
    {
        QReadLocker locker(&store().lock);
        const std::optional<QString> &stored = store().values[key];
        if (stored.has_value()) {
            return *stored;
        }
    }
    return defaultValue(key);
}

void MapProviderSettings::setValue(Key key, const QString &value)
{
    if (!validKey(key)) {
        return;
    }
    const QString before = MapProviderSettings::value(key);
    {
        QWriteLocker locker(&store().lock);
        store().values[key] = value;
    }
    // The signal goes out after the lock is released, since a directly connected slot may call
    // value(), which takes the same lock.
    if (value != before) {
        emit MapProviderSettingsNotifier::instance()->changed(key);
    }
}

void MapProviderSettings::resetValue(Key key)
{
    if (!validKey(key)) {
        return;
    }
    const QString before = value(key);
    {
        QWriteLocker locker(&store().lock);
        store().values[key].reset();
    }
    // Resetting a key whose set value equals its default emits nothing.
    if (value(key) != before) {
        emit MapProviderSettingsNotifier::instance()->changed(key);
    }
}

void MapProviderSettings::resetAll()
{
    for (int i = 0; i < KeyCount; ++i) {
        resetValue(static_cast<Key>(i));
    }
}

QString MapProviderSettings::defaultValue(Key key)
{
    return (key == LinzToken) ? QString::fromLatin1(builtInLinzToken) : QString();
}

QString MapProviderSettings::settingName(Key key)
{
    return validKey(key) ? QString::fromLatin1(kKeys[key].name) : QString();
}

MapProviderSettings::Key MapProviderSettings::keyFromSettingName(const QString &name)
{
    for (int i = 0; i < KeyCount; ++i) {
        if (name == QLatin1String(kKeys[i].name)) {
            return static_cast<Key>(i);
        }
    }
    return KeyCount;
}

bool MapProviderSettings::isSecret(Key key)
{
    return validKey(key) && kKeys[key].secret;
}

QString MapProviderSettings::redactSecrets(const QString &text)
{
    static const QString redacted = QStringLiteral("<redacted>");

    // Tokens sit in paths too (VWorld), so every current secret value is replaced wherever it appears,
    // the longest first so that a token containing another is not left half visible.
    QStringList secrets;
    for (int i = 0; i < KeyCount; ++i) {
        const Key key = static_cast<Key>(i);
        if (isSecret(key)) {
            // value() falls back to the default, so the built-in LINZ token is blanked as well.
            const QString secret = value(key);
            // An empty search text would match at every position and fill the result with markers.
            if (!secret.isEmpty()) {
                secrets << secret;
                // Providers put tokens into URLs percent-encoded, so "a/b" has to be found as
                // "a%2Fb" too.
                const QString encoded = QString::fromLatin1(QUrl::toPercentEncoding(secret));
                if (encoded != secret) {
                    secrets << encoded;
                }
            }
        }
    }
    std::sort(secrets.begin(), secrets.end(), [](const QString &a, const QString &b) { return a.size() > b.size(); });

    QString result = text;
    for (const QString &secret : std::as_const(secrets)) {
        result.replace(secret, redacted);
    }

    return ZvtLogging::redactSecrets(result);
}
