#pragma once

#include "PluginsBase.h"

#include <QtCore/QStringList>

// The edition's ServoSettingsManager plug-in: the Servo page's controller and rows, and the page and its row as
// types of the edition's module.
class ServoSettingsManager : public PluginsBase
{
    Q_OBJECT

public:
    explicit ServoSettingsManager(QObject *parent = nullptr);

    /// The first plug-in constructed; null before.
    static ServoSettingsManager *instance();

    QString pluginName() const override { return QStringLiteral("ServoSettingsManager"); }
    QString displayName() const override;
    QString description() const override;
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    /// The plug-in's page and row, by type name, as files below "qrc:/Plugins/ServoSettingsManager/qml/".
    static const QStringList qmlTypeNames;

private slots:
    void _onAppInitialized();
};
