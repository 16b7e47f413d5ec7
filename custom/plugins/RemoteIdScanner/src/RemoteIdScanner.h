#pragma once

#include "PluginsBase.h"

#include <memory>

namespace Mrv::remote_id {
class OpenDroneIDManager;
class RemoteIdScannerSettings;
} // namespace Mrv::remote_id

// The edition's remote-ID receiver: the scanner settings and the registry of received aircraft, their QML types,
// the registry's wiring once the application has started, and the scanner view on request.
class RemoteIdScanner : public PluginsBase
{
    Q_OBJECT
    Q_MOC_INCLUDE("OpenDroneIDManager.h")
    Q_MOC_INCLUDE("RemoteIdScannerSettings.h")
    Q_PROPERTY(Mrv::remote_id::OpenDroneIDManager *openDroneIDMgr READ openDroneIDMgr CONSTANT)
    Q_PROPERTY(Mrv::remote_id::RemoteIdScannerSettings *settings READ settings CONSTANT)

public:
    explicit RemoteIdScanner(QObject *parent = nullptr);
    ~RemoteIdScanner() override;

    /// The plug-in made last, null once it is gone.
    static RemoteIdScanner *instance();

    QString pluginName() const override { return QStringLiteral("RemoteIdScanner"); }
    QString displayName() const override { return QStringLiteral("远程ID扫描器插件"); }
    QString description() const override { return QStringLiteral("这是一个远程ID扫描器插件"); }
    /// Ends scanning and releases what must not outlive the application.
    void cleanup() override;
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    Mrv::remote_id::OpenDroneIDManager *openDroneIDMgr() const { return _manager; }
    Mrv::remote_id::RemoteIdScannerSettings *settings() const { return _settings.get(); }

    Q_INVOKABLE void showRemoteIdScanner();

private slots:
    void _onApplicationInit();
    void _onShowIndicatorChanged(int index);

private:
    std::unique_ptr<Mrv::remote_id::RemoteIdScannerSettings> _settings;
    Mrv::remote_id::OpenDroneIDManager *_manager = nullptr;
};
