/*
 * Supplies the behaviour that holds when no derived class overrides it: user messages become log
 * warnings, and the queries return neutral values. The file paths all derive from Qt's standard
 * locations and the application's names, and the cached metadata files follow the settings file's
 * directory. The number and size texts are built here for derived classes too, which change them
 * only through formattingLocale().
 */
#include "ZvtAppServices.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

ZVT_LOGGING_CATEGORY(ZvtAppServicesLog, "zvt.utilities.zvtappservices")

namespace {

// Without the application object: the time since the program was loaded.
const QElapsedTimer s_processClock = [] {
    // The clock is started within the initialiser because elapsed() has no defined result on a
    // timer that was never started.
    QElapsedTimer clock;
    clock.start();
    return clock;
}();

} // namespace

ZvtAppServices::~ZvtAppServices()
{
    unregister(this);
}

QSettings *ZvtAppServices::createSettings(QObject *parent)
{
    return new QSettings(settingsFilePath(), QSettings::IniFormat, parent);
}

QString ZvtAppServices::settingsFilePath()
{
    // Both this directory and the file name depend on the names set in QCoreApplication. They must
    // be set before the first call, or earlier and later callers end up with different files.
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir::toNativeSeparators(dataDir + QDir::separator() + QCoreApplication::applicationName() + QStringLiteral(".ini"));
}

static QString settingsDirFile(const char *fileName)
{
    return QFileInfo(ZvtAppServices::settingsFilePath()).dir().absoluteFilePath(QString::fromLatin1(fileName));
}

QString ZvtAppServices::cachedAirframeMetaDataFile()
{
    return settingsDirFile("PX4AirframeFactMetaData.xml");
}

QString ZvtAppServices::cachedParameterMetaDataFile()
{
    return settingsDirFile("ParameterFactMetaData.xml");
}

QString ZvtAppServices::defaultSavePath()
{
    // Only the path is put together; the directory is not created and may not exist yet.
    return QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation) + QDir::separator()
           + QCoreApplication::organizationName() + QLatin1Char('/') + QCoreApplication::applicationName();
}

void ZvtAppServices::showAppMessage(const QString &message, const QString &title)
{
    if (title.isEmpty()) {
        qCWarning(ZvtAppServicesLog).noquote() << message;
    } else {
        qCWarning(ZvtAppServicesLog).noquote() << title << ":" << message;
    }
}

void ZvtAppServices::showRebootAppMessage(const QString &message, const QString &title)
{
    // This default keeps no time of the last message, so every call reaches the log.
    showAppMessage(message, title);
}

void ZvtAppServices::showBannerMessage(const QString &message)
{
    qCWarning(ZvtAppServicesLog).noquote() << message;
}

void ZvtAppServices::reportMissingParameter(int componentId, const QString &name)
{
    qCWarning(ZvtAppServicesLog) << "Missing parameter" << componentId << name;
}

QTranslator *ZvtAppServices::jsonTranslator()
{
    // Callers must be ready for nullptr, which here means that texts are used as they are.
    return nullptr;
}

bool ZvtAppServices::runningUnitTests() const
{
    return false;
}

QLocale ZvtAppServices::formattingLocale() const
{
    // A default-constructed QLocale is the system's unless the program has called
    // QLocale::setDefault().
    return QLocale();
}

QString ZvtAppServices::numberToString(quint64 number) const
{
    return formattingLocale().toString(number);
}

QString ZvtAppServices::byteSizeToString(quint64 byteCount) const
{
    const QLocale locale = formattingLocale();
    constexpr double kb = 1024.0;
    // The unit is chosen before rounding: 1536 gives "1.5KB" in an English locale, while 1048575,
    // one byte short of the next unit, still counts as KB and rounds up to 1024.0 of them. TB is
    // the last unit, so larger values just get more digits.
    const double n = static_cast<double>(byteCount);
    if (n < kb) {
        return locale.toString(byteCount) + QStringLiteral("B");
    } else if (n < kb * kb) {
        return locale.toString(n / kb, 'f', 1) + QStringLiteral("KB");
    } else if (n < kb * kb * kb) {
        return locale.toString(n / (kb * kb), 'f', 1) + QStringLiteral("MB");
    } else if (n < kb * kb * kb * kb) {
        return locale.toString(n / (kb * kb * kb), 'f', 1) + QStringLiteral("GB");
    }
    return locale.toString(n / (kb * kb * kb * kb), 'f', 1) + QStringLiteral("TB");
}

QString ZvtAppServices::megabyteSizeToString(quint64 megabytes) const
{
    const QLocale locale = formattingLocale();
    constexpr double kb = 1024.0;
    // The input is already in megabytes, so one step of 1024 leads to GB and two lead to TB: 1536
    // gives "1.5 GB" and 1048576 gives "1.00 TB" in an English locale. Unlike byteSizeToString(),
    // a space precedes the unit.
    const double m = static_cast<double>(megabytes);
    if (m < kb) {
        return locale.toString(m, 'f', 0) + QStringLiteral(" MB");
    } else if (m < kb * kb) {
        return locale.toString(m / kb, 'f', 1) + QStringLiteral(" GB");
    }
    return locale.toString(m / (kb * kb), 'f', 2) + QStringLiteral(" TB");
}

qint64 ZvtAppServices::msecsSinceStart() const
{
    return s_processClock.elapsed();
}

bool ZvtAppServices::logOutput() const
{
    return false;
}

void ZvtAppServices::addCompressedSignal(const QMetaMethod & /*method*/)
{
}
