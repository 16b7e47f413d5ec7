/*
 * Chooses the wireless backend for a scanner: a factory set for tests comes first, then the idle
 * backend when ZVT_NO_RADIOS is set, and otherwise the nl80211 one.
 */
#include "WiFiScanBackend.h"

#include "Nl80211ScanBackend.h"

namespace {

// One interface whose scans find nothing: the station's tests run with it (ZVT_NO_RADIOS), never with the
// machine's radios.
class IdleWiFiScanBackend : public WiFiScanBackend
{
public:
    int open() override { return 0; }
    void close() override {}
    int interfaces(QList<Interface> *interfaces) override
    {
        *interfaces = {Interface{1, QStringLiteral("idle0"), 0}};
        return 0;
    }
    // One radio, so a scanner's loop over the radios runs once and succeeds.
    int phyCount(const Interface &, int *count) override
    {
        *count = 1;
        return 0;
    }
    int setRadioState(const Interface &, int, bool) override { return 0; }
    // The callback is dropped, so a scan started here is never followed by a notification.
    int registerNotifications(const Callback &) override { return 0; }
    int scan(const Interface &) override { return 0; }
    int bssList(const Interface &, QList<Bss> *list) override
    {
        list->clear();
        return 0;
    }
};

WiFiScanBackend::Factory &wifiBackendFactory()
{
    // A function-local static is built on first use, so setFactory works even when called from a
    // static initializer elsewhere.
    static WiFiScanBackend::Factory factory;
    return factory;
}

} // namespace

WiFiScanBackend::WiFiScanBackend(QObject *parent)
    : QObject(parent)
{
}

WiFiScanBackend *WiFiScanBackend::create()
{
    if (wifiBackendFactory()) {
        return wifiBackendFactory()();
    }
    // Being set is enough; the variable's value is not looked at.
    if (qEnvironmentVariableIsSet("ZVT_NO_RADIOS")) {
        return new IdleWiFiScanBackend;
    }
    return new Nl80211ScanBackend;
}

void WiFiScanBackend::setFactory(const Factory &factory)
{
    wifiBackendFactory() = factory;
}
