#pragma once

#include "ZvtCorePlugin.h"

#include <QtCore/QPointer>
#include <memory>

class CustomOptions;
class CustomOverrideInterceptor;
class MrvPlanLibraryHooks;
class MrvSetupHooks;
class QQuickWindow;

// The edition's core plug-in.
class CustomPlugin : public ZvtCorePlugin
{
    Q_OBJECT
    Q_PROPERTY(QVariantList mrvtoolBarIndicators READ mrvtoolBarIndicators CONSTANT)
    Q_PROPERTY(bool isPaletteTestEnabled READ isPaletteTestEnabled CONSTANT)

public:
    /// The process-wide edition plug-in, created on the first call.
    static CustomPlugin *instance();

    /// Creates, registers and initialises the edition's plug-ins.
    void init() override;
    ZvtOptions *options() override;

    bool overrideSettingsGroupVisibility(const QString &name) override;
    bool adjustSettingMetaData(const QString &settingsGroup, FactMetaData &metaData) override;
    /// The DroneCan plug-in's remote-ID module monitor of the vehicle.
    QObject *canRemoteIDMonitor(Vehicle *vehicle) override;
    /// The no-fly-zone manager's gate of a mission start or a change into the mission mode.
    /// The no-fly-zone manager gives the vehicle's arming parameters back before it reboots.
    void vehicleRebooting(Vehicle *vehicle) override;
    /// The pages of the edition's plug-ins that are there ("Limit", "Simulator", "Forwarding to Vehicle", "About"...).
    QVariantList settingsPages() override;
    /// The operation-management plug-in's registration check of the CN region.
    bool isActionAllowed(Vehicle *vehicle, const VehicleGatedAction &action) override;
    /// The reboot prompt of a confirmed parameter change, through the vehicle's rebooter.
    void vehicleRebootRequired(Vehicle *vehicle, const QString &text) override;
    /// The edition's logo for the dark (indoor) and the light (outdoor) palette.
    QString brandImageIndoor() const override { return QStringLiteral("/custom/img/sorvik-white.svg"); }
    QString brandImageOutdoor() const override { return QStringLiteral("/custom/img/sorvik-black.svg"); }
    /// Replaces the four colours of every name of the edition's colour table.
    void adjustPaletteColors(const QString &colorName, ZvtPalette::ColorSet &colors) override;
    /// The edition's telemetry bars get their own layouts; every other grid the core's.
    void factValueGridCreateDefaultSettings(FactValueGrid *factValueGrid) override;
    /// The core's engine plus the edition's widget import path and its override interceptor.
    QQmlApplicationEngine *createQmlApplicationEngine(QObject *parent) override;
    /// Loads the core's root window and gives a main window the edition's frame and title bar.
    void createRootWindow(QQmlApplicationEngine *qmlEngine) override;
    /// Cleans the plug-ins up, then takes the interceptor off the engine and destroys it.
    void cleanup() override;

    /// The edition's five toolbar indicators.
    QVariantList mrvtoolBarIndicators();
    bool isPaletteTestEnabled() const { return false; }

    /// True when the scope's preset data version changed: its stored presets are then discarded.
    Q_INVOKABLE bool checkPresetDataVersion(const QString &scopeKey, int currentVersion);
    /// Removes the stored large-bar presets.
    Q_INVOKABLE void clearAllPresetSettings();
    Q_INVOKABLE int vehicleCustomPageCount(const QString &customBaseGroup, const QString &vehicleKey, int defaultValue);
    Q_INVOKABLE void setVehicleCustomPageCount(const QString &customBaseGroup, const QString &vehicleKey, int count);

public slots:
    void _advancedChanged(bool advanced);

private:
    CustomPlugin();
    ~CustomPlugin() override;

    void _addTitleBar(QQuickWindow *window);
    void _removeInterceptor();

    CustomOptions *_options;
    QVariantList _toolBarIndicators;
    QVariantList _settingsPages;
    QPointer<QQmlApplicationEngine> _engine;
    std::unique_ptr<CustomOverrideInterceptor> _interceptor;
    std::unique_ptr<MrvPlanLibraryHooks> _planLibraryHooks;
    std::unique_ptr<MrvSetupHooks> _setupHooks;
};
