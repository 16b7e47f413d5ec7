#include "NetworkRTK.h"

#include "NTRIP.h"
#include "NTRIPSettings.h"
#include "ZvtApplication.h"

NetworkRTK::NetworkRTK(QObject *parent)
    : PluginsBase(parent)
{
}

bool NetworkRTK::initialize()
{
    if (!_ntripSettings) {
        _ntripSettings = new NTRIPSettings(this);
    }
    if (ZvtApplication *app = zvtApp()) {
        connect(app, &ZvtApplication::appInitialized, this, &NetworkRTK::_createController, Qt::SingleShotConnection);
    }
    return true;
}

void NetworkRTK::_createController()
{
    if (_ntrip) {
        return;
    }
    _ntrip = new NTRIP(_ntripSettings, this);
    _ntrip->init();
    emit ntripChanged();
}
