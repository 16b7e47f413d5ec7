#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// The platform facts, font families, font descent and cursor position that the QML screen metrics need.
// Every property is constant: QML reads them once.
class ScreenToolsController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isAndroid READ isAndroid CONSTANT)
    Q_PROPERTY(bool isiOS READ isiOS CONSTANT)
    Q_PROPERTY(bool isMobile READ isMobile CONSTANT)
    Q_PROPERTY(bool fakeMobile READ fakeMobile CONSTANT)
    Q_PROPERTY(bool isDebug READ isDebug CONSTANT)
    Q_PROPERTY(bool isMacOS READ isMacOS CONSTANT)
    Q_PROPERTY(bool isLinux READ isLinux CONSTANT)
    Q_PROPERTY(bool isWindows READ isWindows CONSTANT)
    Q_PROPERTY(bool isSerialAvailable READ isSerialAvailable CONSTANT)
    Q_PROPERTY(bool hasTouch READ hasTouch CONSTANT)
    Q_PROPERTY(QString iOSDevice READ iOSDevice CONSTANT)
    Q_PROPERTY(QString fixedFontFamily READ fixedFontFamily CONSTANT)
    Q_PROPERTY(QString normalFontFamily READ normalFontFamily CONSTANT)

public:
    explicit ScreenToolsController(QObject *parent = nullptr);

    /// The application's --fake-mobile switch; the application sets it once at start-up.
    static void setFakeMobile(bool fakeMobile);

    Q_INVOKABLE int mouseX() const;
    Q_INVOKABLE int mouseY() const;
    /// Descent in pixels of the normal font family at that point size.
    Q_INVOKABLE double defaultFontDescent(int pointSize) const;

    static constexpr bool isAndroid() { return false; }
    static constexpr bool isiOS() { return false; }
    static bool isMobile() { return fakeMobile(); }
    static bool fakeMobile();
    static constexpr bool isDebug() { return false; }
    static constexpr bool isMacOS();
    static constexpr bool isLinux();
    static constexpr bool isWindows();
    static constexpr bool isSerialAvailable() { return true; }
    static bool hasTouch();
    static QString iOSDevice() { return QString(); }
    static QString fixedFontFamily();
    /// "NanumGothic" while the language setting is Korean, otherwise the system's general font family.
    static QString normalFontFamily();
};

constexpr bool ScreenToolsController::isMacOS()
{
#ifdef Q_OS_MACOS
    return true;
#else
    return false;
#endif
}

constexpr bool ScreenToolsController::isLinux()
{
#if defined(Q_OS_LINUX) && !defined(Q_OS_ANDROID)
    return true;
#else
    return false;
#endif
}

constexpr bool ScreenToolsController::isWindows()
{
#ifdef Q_OS_WIN
    return true;
#else
    return false;
#endif
}
