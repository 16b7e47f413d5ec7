#include "AppSettings.h"

#include "ZvtApplication.h"

#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>

namespace {

// Language codes of the language table, "System" first.
constexpr int kLanguageCodes[] = {0, 25, 45, 58, 72, 75, 84, 85, 94, 96, 103, 119, 120, 142, 209, 230, 231, 239, 270, 275, 298};

} // namespace

QLocale::Language AppSettings::storedLanguage()
{
    static const QString key = QStringLiteral("qLocaleLanguage");
    QScopedPointer<QSettings> settings(ZvtApplication::createSettings());
    const int code = settings->value(key, 0).toInt();
    for (int known : kLanguageCodes) {
        if (known == code) {
            return static_cast<QLocale::Language>(code);
        }
    }
    settings->setValue(key, 0);
    return QLocale::AnyLanguage;
}
