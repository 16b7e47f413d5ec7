/*
 * Creates the mission altitude corrector when the plugin is enabled and registers its type with
 * QML. The order matters: registerQmlTypes fails without a corrector, so initialize has to run
 * first. A disabled plugin still initializes with true, but has no corrector, so its type
 * registration returns false.
 */
#include "AltitudeCorrector.h"

#include "MissionAltitudeCorrector.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(AltitudeCorrectorLog, "gcs.plugins.altitudecorrector")

AltitudeCorrector::AltitudeCorrector(QObject *parent)
    : PluginsBase(parent)
{
    qCDebug(AltitudeCorrectorLog).noquote()
        << (enabled() ? QStringLiteral("AltitudeCorrector plugin is enabled")
                      : QStringLiteral("AltitudeCorrector plugin is disabled"));
}

AltitudeCorrector::~AltitudeCorrector()
{
    _corrector = nullptr;
    qCDebug(AltitudeCorrectorLog) << "AltitudeCorrector plugin cleaned up";
}

bool AltitudeCorrector::initialize()
{
    if (!enabled()) {
        qCDebug(AltitudeCorrectorLog) << "Plugin is disabled, skipping initialization";
        return true;
    }
    // Calling initialize again keeps the existing corrector, and with it a correction that may be
    // running.
    if (!_corrector) {
        _corrector = new MissionAltitudeCorrector(this);
    }
    qCDebug(AltitudeCorrectorLog) << "AltitudeCorrector plugin initialized successfully";
    return true;
}

void AltitudeCorrector::cleanup()
{
    // Clearing the pointer deletes nothing: the corrector is a child of the plugin and is
    // destroyed with it.
    _corrector = nullptr;
    qCDebug(AltitudeCorrectorLog) << "AltitudeCorrector plugin cleaned up";
}

bool AltitudeCorrector::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                         const QString &typeName)
{
    const QString name = typeName.isEmpty() ? pluginName() : typeName;
    if (!PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, name)) {
        return false;
    }
    if (!_corrector) {
        qCWarning(AltitudeCorrectorLog) << "MissionAltitudeCorrector is null, cannot register QML types";
        return false;
    }
    const QByteArray module = (uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri).toUtf8();
    // QML can name the type and read its properties, but cannot create one; the instance comes
    // from the missionAltitudeCorrector property.
    qmlRegisterUncreatableType<MissionAltitudeCorrector>(module.constData(), versionMajor, versionMinor,
                                                         "MissionAltitudeCorrector", QStringLiteral("reference only"));
    qCDebug(AltitudeCorrectorLog) << "Registered MissionAltitudeCorrector type in module:" << module;
    return true;
}
