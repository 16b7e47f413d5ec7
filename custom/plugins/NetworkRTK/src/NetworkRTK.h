#pragma once

#include "PluginsBase.h"

class NTRIP;
class NTRIPSettings;

// The edition's NetworkRTK plug-in: the NTRIP settings from its initialisation on, the NTRIP controller once the
// application is initialised.
class NetworkRTK : public PluginsBase
{
    Q_OBJECT
    Q_PROPERTY(NTRIPSettings *ntripSettings READ ntripSettings CONSTANT)
    Q_PROPERTY(NTRIP *ntrip READ ntrip NOTIFY ntripChanged)

public:
    explicit NetworkRTK(QObject *parent = nullptr);

    QString pluginName() const override { return QStringLiteral("NetworkRTK"); }
    bool initialize() override;

    NTRIPSettings *ntripSettings() const { return _ntripSettings; }
    NTRIP *ntrip() const { return _ntrip; }

signals:
    void ntripChanged();

private:
    void _createController();

    NTRIPSettings *_ntripSettings = nullptr;
    NTRIP *_ntrip = nullptr;
};
