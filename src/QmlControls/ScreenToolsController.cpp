/*
 * Answers QML's questions about fonts, touch input and the cursor by asking Qt at the time of each
 * call. Only the fake-mobile switch is stored, and it is shared by every instance. The font
 * descent builds on the normal font family, so the language setting affects it too.
 */
#include "ScreenToolsController.h"

#include "AppSettings.h"
#include "Fact.h"
#include "SettingsManager.h"
#include "ZvtLoggingCategory.h"

#include <QtGui/QCursor>
#include <QtGui/QFont>
#include <QtGui/QFontDatabase>
#include <QtGui/QFontMetricsF>
#include <QtGui/QInputDevice>

ZVT_LOGGING_CATEGORY(ScreenToolsControllerLog, "zvt.qmlcontrols.screentoolscontroller")

namespace {

// Must be set before QML reads the constant properties, since no signal tells of a later change.
bool s_fakeMobile = false;

constexpr uint kKoreanLanguage = 142; // QLocale::Korean

} // namespace

ScreenToolsController::ScreenToolsController(QObject *parent)
    : QObject(parent)
{
}

void ScreenToolsController::setFakeMobile(bool fakeMobile)
{
    s_fakeMobile = fakeMobile;
}

bool ScreenToolsController::fakeMobile()
{
    return s_fakeMobile;
}

int ScreenToolsController::mouseX() const
{
    // Global screen coordinates, not relative to a window.
    return QCursor::pos().x();
}

int ScreenToolsController::mouseY() const
{
    return QCursor::pos().y();
}

double ScreenToolsController::defaultFontDescent(int pointSize) const
{
    QFont font(normalFontFamily(), pointSize, QFont::Normal, false);
    return QFontMetricsF(font).descent();
}

bool ScreenToolsController::hasTouch()
{
    const QList<const QInputDevice *> devices = QInputDevice::devices();
    for (const QInputDevice *device : devices) {
        // One touch screen is enough; a touchpad has another device type and does not count.
        if (device->type() == QInputDevice::DeviceType::TouchScreen) {
            return true;
        }
    }
    return false;
}

QString ScreenToolsController::fixedFontFamily()
{
    return QFontDatabase::systemFont(QFontDatabase::FixedFont).family();
}

QString ScreenToolsController::normalFontFamily()
{
    SettingsManager *settingsManager = SettingsManager::instance();
    AppSettings *appSettings = settingsManager ? settingsManager->appSettings() : nullptr;
    // Without settings the check is skipped and the system font is used.
    if (appSettings && appSettings->qLocaleLanguage()->rawValue().toUInt() == kKoreanLanguage) {
        return QStringLiteral("NanumGothic");
    }
    return QFontDatabase::systemFont(QFontDatabase::GeneralFont).family();
}
