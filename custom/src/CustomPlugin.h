#pragma once

#include "ZvtCorePlugin.h"

#include <QtCore/QPointer>
#include <memory>

class CustomOverrideInterceptor;
class MrvPlanLibraryHooks;

// The edition's core plug-in.
class CustomPlugin : public ZvtCorePlugin
{
    Q_OBJECT

public:
    /// The process-wide edition plug-in, created on the first call.
    static CustomPlugin *instance();

    bool overrideSettingsGroupVisibility(const QString &name) override;
    bool adjustSettingMetaData(const QString &settingsGroup, FactMetaData &metaData) override;
    /// The edition's logo for the dark (indoor) and the light (outdoor) palette.
    QString brandImageIndoor() const override { return QStringLiteral("/custom/img/sorvik-white.svg"); }
    QString brandImageOutdoor() const override { return QStringLiteral("/custom/img/sorvik-black.svg"); }
    /// Replaces the four colours of every name of the edition's colour table.
    void adjustPaletteColors(const QString &colorName, ZvtPalette::ColorSet &colors) override;
    /// The edition's telemetry bars get their own layouts; every other grid the core's.
    void factValueGridCreateDefaultSettings(FactValueGrid *factValueGrid) override;
    /// The core's engine plus the edition's widget import path and its override interceptor.
    QQmlApplicationEngine *createQmlApplicationEngine(QObject *parent) override;
    /// Takes the interceptor off the engine and destroys it.
    void cleanup() override;

private:
    CustomPlugin();
    ~CustomPlugin() override;

    QPointer<QQmlApplicationEngine> _engine;
    std::unique_ptr<CustomOverrideInterceptor> _interceptor;
    std::unique_ptr<MrvPlanLibraryHooks> _planLibraryHooks;
};
