#pragma once

#include "PluginsBase.h"

// The QR reader's plug-in: registers the decoder QZXing and the video filter QZXingFilter for QML.
class QZXingManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit QZXingManager(QObject *parent = nullptr);

    QString pluginName() const override { return QStringLiteral("QZXingManager"); }
    QString displayName() const override { return QStringLiteral("扫码插件"); }
    QString description() const override { return QStringLiteral("这是一个扫码插件"); }
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;
};
