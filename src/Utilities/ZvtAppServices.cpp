#include "ZvtAppServices.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDir>
#include <QtCore/QSettings>
#include <QtCore/QStandardPaths>

ZVT_LOGGING_CATEGORY(ZvtAppServicesLog, "zvt.utilities.zvtappservices")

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
    const QString dataDir = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    return QDir::toNativeSeparators(dataDir + QDir::separator() + QCoreApplication::applicationName() + QStringLiteral(".ini"));
}

QString ZvtAppServices::defaultSavePath()
{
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
    showAppMessage(message, title);
}

void ZvtAppServices::reportMissingParameter(int componentId, const QString &name)
{
    qCWarning(ZvtAppServicesLog) << "Missing parameter" << componentId << name;
}

QTranslator *ZvtAppServices::jsonTranslator()
{
    return nullptr;
}

bool ZvtAppServices::runningUnitTests() const
{
    return false;
}

bool ZvtAppServices::logOutput() const
{
    return false;
}
