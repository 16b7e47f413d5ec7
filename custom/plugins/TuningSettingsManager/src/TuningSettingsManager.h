#pragma once

#include "PluginsBase.h"

// The edition's TuningSettingsManager plug-in: the QML singleton "TuningsSettings", the initial-tune controller
// and its proposal types, and the tuning pages as types of the edition's module.
class TuningSettingsManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit TuningSettingsManager(QObject *parent = nullptr);
    ~TuningSettingsManager() override;

    /// The plug-in constructed last, null once it is gone.
    static TuningSettingsManager *instance() { return _instance; }

    QString pluginName() const override { return QStringLiteral("TuningSettingsManager"); }
    QString displayName() const override;
    QString description() const override;
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    /// The plug-in's pages and components, by type name, as files below "qrc:/Plugins/TuningSettingsManager/qml/".
    static const QStringList qmlTypeNames;

private:
    static TuningSettingsManager *_instance;
};
