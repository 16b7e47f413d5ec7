#pragma once

#include "PluginsBase.h"

// The edition's SafetySettingsManager plug-in: the QML singleton "SafetySettingsManager" and the Safety page and
// its arming-check editor as types of the edition's module.
class SafetySettingsManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit SafetySettingsManager(QObject *parent = nullptr);

    QString pluginName() const override { return QStringLiteral("SafetySettingsManager"); }
    QString displayName() const override;
    QString description() const override;
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    /// The plug-in's page and component, by type name, as files below "qrc:/Plugins/SafetySettingsManager/qml/".
    static const QStringList qmlTypeNames;

private slots:
    void _onAppInitialized();
};
