#pragma once

#include "PluginsBase.h"

class NTRIP;
class NTRIPSettings;

// The edition's NetworkRTK plug-in: the NTRIP settings from its construction on, the NTRIP controller once the
// application is initialised; a mount still active at clean-up is ended.
class NetworkRTK : public PluginsBase
{
    Q_OBJECT
    Q_MOC_INCLUDE("NTRIP.h")
    Q_MOC_INCLUDE("NTRIPSettings.h")
    Q_PROPERTY(NTRIPSettings *ntripSettings READ ntripSettings NOTIFY ntripSettingsChanged)
    Q_PROPERTY(NTRIP *ntrip READ ntrip NOTIFY ntripChanged)

public:
    explicit NetworkRTK(QObject *parent = nullptr);
    ~NetworkRTK() override;

    /// The plug-in object; none before it is built or after it is gone.
    static NetworkRTK *instance();

    QString pluginName() const override { return QStringLiteral("NetworkRTK"); }
    QString displayName() const override;
    QString description() const override;
    void cleanup() override;

    NTRIPSettings *ntripSettings() const { return _ntripSettings; }
    NTRIP *ntrip() const { return _ntrip; }

signals:
    void ntripSettingsChanged();
    void ntripChanged();

private slots:
    void _onAppInitialized();

private:
    NTRIPSettings *_ntripSettings = nullptr;
    NTRIP *_ntrip = nullptr;

    static NetworkRTK *_instance;
};
