#pragma once

// Screenshots of a window test's screens, for a developer to look at: both palettes at the two window sizes.
#include "AppSettings.h"
#include "Fact.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>

namespace ScreenTest {

/// Saves what the window shows in the dark and the light palette at 1280x720 and 1600x1000, as
/// "<test>-shots/<name>-<palette>-<size>.png" in the working directory, for a developer to look at; the window
/// gets its size and palette back. False when a frame or a file failed.
inline bool shots(QQuickWindow *window, const QString &name)
{
    Fact *palette = SettingsManager::instance()->appSettings()->indoorPalette();
    const QString dir = QDir::current().absoluteFilePath(QStringLiteral("%1-shots").arg(QCoreApplication::applicationName()));
    const QVariant theme = palette->rawValue();
    const QSize size = window->size();
    bool saved = QDir().mkpath(dir);
    for (const QSize &shotSize : {QSize(1280, 720), QSize(1600, 1000)}) {
        window->resize(shotSize);
        for (const auto &[value, tag] : {std::pair{1, "dark"}, std::pair{0, "light"}}) {
            palette->setRawValue(value);
            saved = waitForFrame(window) && waitForFrame(window)
                    && window->grabWindow().save(QStringLiteral("%1/%2-%3-%4x%5.png").arg(dir, name, QLatin1String(tag))
                                                     .arg(shotSize.width()).arg(shotSize.height()))
                    && saved;
        }
    }
    palette->setRawValue(theme);
    window->resize(size);
    return waitForFrame(window) && saved;
}

} // namespace ScreenTest
