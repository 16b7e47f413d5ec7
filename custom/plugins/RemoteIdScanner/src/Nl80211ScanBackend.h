#pragma once

#include "WiFiScanBackend.h"

struct nl_msg;
struct nl_sock;
class QSocketNotifier;

// Wi-Fi scans over nl80211 (generic netlink): the wireless interfaces, a triggered scan where the process may
// (CAP_NET_ADMIN; otherwise the results of the system's own scans), the scan events of the "scan" group and
// each network's information elements. The radio is switched through rfkill.
class Nl80211ScanBackend : public WiFiScanBackend
{
    Q_OBJECT

public:
    explicit Nl80211ScanBackend(QObject *parent = nullptr);
    ~Nl80211ScanBackend() override;

    int open() override;
    void close() override;
    int interfaces(QList<Interface> *interfaces) override;
    int phyCount(const Interface &interface, int *count) override;
    int setRadioState(const Interface &interface, int phyIndex, bool on) override;
    int registerNotifications(const Callback &callback) override;
    int scan(const Interface &interface) override;
    int bssList(const Interface &interface, QList<Bss> *list) override;

    /// The network of one scan-result message (a whole netlink message); nothing when it carries none or is
    /// malformed.
    static std::optional<Bss> parseScanResult(const QByteArray &message);
    /// The notification code of one event message of the "scan" group.
    static int notificationOf(const QByteArray &message);

private:
    using Handler = std::function<void(nl_msg *)>;
    int _request(nl_msg *message, const Handler &handler);
    void _onEvents();

    nl_sock *_command = nullptr;
    nl_sock *_events = nullptr;
    int _family = -1;
    QSocketNotifier *_notifier = nullptr;
    Callback _callback;
    bool _triggerRefused = false;
};
