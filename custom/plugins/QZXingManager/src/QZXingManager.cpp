/*
 * Makes the decoder and the video filter available to QML, after the base class has registered the
 * plug-in itself under the same module name.
 */
#include "QZXingManager.h"

#include "QZXing.h"
#include "QZXingFilter.h"
#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(QZXingManagerLog, "gcs.plugins.QZXingManager")

QZXingManager::QZXingManager(QObject *parent)
    : PluginsBase(parent)
{
    logEnabledState(QZXingManagerLog(), pluginName());
}

bool QZXingManager::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                     const QString &)
{
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    if (!PluginsBase::registerQmlTypes(engine, module, versionMajor, versionMinor, QStringLiteral("QZXingManager"))) {
        return false;
    }
    // qmlRegisterType keeps the name pointer: the module text must outlive the registration.
    static QList<QByteArray> s_modules;
    // When the list grows, the byte arrays move but their character data stays put, so pointers
    // from earlier registrations remain valid.
    s_modules.append(module.toUtf8());
    // Both types get version 3.3, whatever version the caller passed.
    const char *moduleName = s_modules.constLast().constData();
    (void)qmlRegisterType<QZXing>(moduleName, 3, 3, "QZXing");
    (void)qmlRegisterType<QZXingFilter>(moduleName, 3, 3, "QZXingFilter");
    return true;
}
