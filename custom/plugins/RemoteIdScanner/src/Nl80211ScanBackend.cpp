/*
 * Talks generic netlink to the kernel's nl80211 family over two sockets: one carries requests and
 * their answers, the other receives multicast scan events. open() connects the first and resolves
 * the family id that requests need; registerNotifications() then builds the second with a notifier
 * that wakes _onEvents() from the event loop. Requests pass through _request(), which blocks until
 * the kernel has finished its answer. Scan messages are decoded by static functions that take
 * plain bytes. Methods that return an int give 0 for success and a positive code for failure.
 */
#include "Nl80211ScanBackend.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QSocketNotifier>

#include <netlink/genl/ctrl.h>
#include <netlink/genl/genl.h>
#include <netlink/msg.h>
#include <netlink/netlink.h>

#include <linux/nl80211.h>
#include <linux/rfkill.h>

#include <cerrno>
#include <cstring>
#include <vector>
#include <fcntl.h>
#include <unistd.h>

ZVT_LOGGING_CATEGORY(Nl80211ScanBackendLog, "gcs.plugins.remoteId_Scanner.nl80211")

namespace {

// parseScanResult() refuses a BSSID attribute of any other length.
constexpr int nlBssidSize = 6;

// Runs one request to its end: every valid answer goes to the handler; the kernel's error, if any, is the result.
struct NlRequestState
{
    // Borrowed from the caller of _request(), which waits for the end of the exchange. An empty
    // function is allowed; scan() passes one.
    const std::function<void(nl_msg *)> *handler = nullptr;
    // Positive while the answer is incomplete, 0 once it is finished, negative on failure.
    // _request() keeps reading while it is positive.
    int error = 1;
};

int nlOnValid(nl_msg *message, void *arg)
{
    auto *state = static_cast<NlRequestState *>(arg);
    if (state->handler && *state->handler) {
        (*state->handler)(message);
    }
    return NL_OK;
}

// The end of a dump arrives here, after its last valid message.
int nlOnFinish(nl_msg *, void *arg)
{
    static_cast<NlRequestState *>(arg)->error = 0;
    return NL_SKIP;
}

// A request that is not a dump, such as the scan trigger, ends with an acknowledgement instead of
// a finish message.
int nlOnAck(nl_msg *, void *arg)
{
    static_cast<NlRequestState *>(arg)->error = 0;
    return NL_STOP;
}

// The kernel reports a failure as a negative number, which ends the wait just as 0 does but marks
// the request as failed.
int nlOnError(sockaddr_nl *, nlmsgerr *error, void *arg)
{
    static_cast<NlRequestState *>(arg)->error = error->error;
    return NL_STOP;
}

// Stores the code of each event and calls nobody, so that no callback runs while the socket is
// being read.
int nlCollectEvent(nl_msg *message, void *arg)
{
    const nlmsghdr *header = nlmsg_hdr(message);
    static_cast<QList<int> *>(arg)->append(
        Nl80211ScanBackend::notificationOf(QByteArray(reinterpret_cast<const char *>(header), header->nlmsg_len)));
    return NL_OK;
}

// Multicast events answer no request, so their sequence numbers match nothing this socket has sent
// and libnl's default check would reject them.
int nlNoSequenceCheck(nl_msg *, void *)
{
    return NL_OK;
}

// For wlan0 this is /sys/class/net/wlan0/phy80211, the radio behind the interface, where
// setRadioState() looks for rfkill entries.
QString nlPhyPath(const QString &interfaceName)
{
    return QStringLiteral("/sys/class/net/%1/phy80211").arg(interfaceName);
}

// A missing or unreadable file counts as 0, which setRadioState() reads as not blocked.
int nlReadFlag(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll().trimmed().toInt() : 0;
}

} // namespace

Nl80211ScanBackend::Nl80211ScanBackend(QObject *parent)
    : WiFiScanBackend(parent)
{
}

Nl80211ScanBackend::~Nl80211ScanBackend()
{
    close();
}

// Returns 0 at once while a command socket exists. The event socket is left to
// registerNotifications().
int Nl80211ScanBackend::open()
{
    if (_command) {
        return 0;
    }
    _command = nl_socket_alloc();
    if (!_command) {
        return ENOMEM;
    }
    const int connected = genl_connect(_command);
    // libnl gives negative codes, so the sign is turned for the caller. The pointer is cleared as
    // well, or the next open() would take the freed socket for a connected one.
    if (connected < 0) {
        nl_socket_free(_command);
        _command = nullptr;
        return -connected;
    }
    // Without the family the system has no wireless driver: no interfaces.
    _family = genl_ctrl_resolve(_command, NL80211_GENL_NAME);
    // A negative family id is kept as a mark: interfaces() then succeeds with an empty list, while
    // scan(), bssList() and registerNotifications() return EBADF.
    return 0;
}

// Copes with a half-built or already closed state. The notifier goes first because it watches the
// event socket's descriptor, which must not be closed under an active notifier.
void Nl80211ScanBackend::close()
{
    if (_notifier) {
        _notifier->setEnabled(false);
        // It may be the sender of the signal being handled.
        _notifier->deleteLater();
        _notifier = nullptr;
    }
    if (_events) {
        nl_socket_free(_events);
        _events = nullptr;
    }
    if (_command) {
        nl_socket_free(_command);
        _command = nullptr;
    }
    // Also ends the delivery loop in _onEvents() when it was a callback that closed the backend.
    _callback = nullptr;
    _family = -1;
}

// Sends one request and waits for its whole answer. It takes ownership of message and frees it on
// every path, so the caller must not touch it afterwards.
int Nl80211ScanBackend::_request(nl_msg *message, const Handler &handler)
{
    NlRequestState state;
    state.handler = &handler;
    nl_cb *cb = nl_cb_alloc(NL_CB_DEFAULT);
    if (!cb) {
        nlmsg_free(message);
        return ENOMEM;
    }
    nl_cb_set(cb, NL_CB_VALID, NL_CB_CUSTOM, nlOnValid, &state);
    nl_cb_set(cb, NL_CB_FINISH, NL_CB_CUSTOM, nlOnFinish, &state);
    nl_cb_set(cb, NL_CB_ACK, NL_CB_CUSTOM, nlOnAck, &state);
    nl_cb_err(cb, NL_CB_CUSTOM, nlOnError, &state);
    // Fills in port and sequence number and asks for an acknowledgement, so that a request without
    // a dump also gets a closing message to end the loop below.
    int result = nl_send_auto(_command, message);
    nlmsg_free(message);
    if (result < 0) {
        nl_cb_put(cb);
        return -result;
    }
    // One receive may bring just a part of a dump, so reading goes on until a callback moves the
    // state off its initial 1.
    while (state.error > 0) {
        result = nl_recvmsgs(_command, cb);
        if (result < 0) {
            state.error = result;
            break;
        }
    }
    nl_cb_put(cb);
    return state.error < 0 ? -state.error : 0;
}

int Nl80211ScanBackend::interfaces(QList<Interface> *interfaces)
{
    interfaces->clear();
    if (!_command) {
        return EBADF;
    }
    if (_family < 0) {
        return 0;
    }
    nl_msg *message = nlmsg_alloc();
    if (!message) {
        return ENOMEM;
    }
    genlmsg_put(message, NL_AUTO_PORT, NL_AUTO_SEQ, _family, 0, NLM_F_DUMP, NL80211_CMD_GET_INTERFACE, 0);
    return _request(message, [interfaces](nl_msg *answer) {
        nlattr *attributes[NL80211_ATTR_MAX + 1] = {};
        // scan() and bssList() address an interface by its index, so an answer without one is
        // dropped. Name and radio number may be missing.
        if (genlmsg_parse(nlmsg_hdr(answer), 0, attributes, NL80211_ATTR_MAX, nullptr) < 0
            || !attributes[NL80211_ATTR_IFINDEX]) {
            return;
        }
        Interface interface;
        interface.index = int(nla_get_u32(attributes[NL80211_ATTR_IFINDEX]));
        if (attributes[NL80211_ATTR_IFNAME]) {
            interface.name = QString::fromUtf8(nla_get_string(attributes[NL80211_ATTR_IFNAME]));
        }
        if (attributes[NL80211_ATTR_WIPHY]) {
            interface.phy = int(nla_get_u32(attributes[NL80211_ATTR_WIPHY]));
        }
        interfaces->append(interface);
    });
}

int Nl80211ScanBackend::phyCount(const Interface &, int *count)
{
    // An nl80211 interface sits on one radio.
    *count = 1;
    return _command ? 0 : EBADF;
}

// Brings each rfkill switch of the radio to the wanted state. An interface without such switches
// yields 0, and the radio index is ignored because there is one radio.
int Nl80211ScanBackend::setRadioState(const Interface &interface, int, bool on)
{
    const QDir phy(nlPhyPath(interface.name));
    for (const QString &entry : phy.entryList({QStringLiteral("rfkill*")}, QDir::Dirs)) {
        const QString path = phy.filePath(entry);
        // Software cannot lift a hard block, so switching on ends here. Switching off goes ahead
        // regardless.
        if (on && nlReadFlag(path + QStringLiteral("/hard")) != 0) {
            return ERFKILL;
        }
        // soft is 1 when blocked, so the wanted value is 0 for on and 1 for off. A switch already
        // in that state is passed over and needs no right to write to /dev/rfkill.
        if (nlReadFlag(path + QStringLiteral("/soft")) == (on ? 0 : 1)) {
            continue;
        }
        rfkill_event event = {};
        // The prefix has six letters: "rfkill12" gives index 12.
        event.idx = entry.mid(6).toUInt();
        event.op = RFKILL_OP_CHANGE;
        event.soft = on ? 0 : 1;
        const int fd = ::open("/dev/rfkill", O_WRONLY | O_CLOEXEC);
        if (fd < 0) {
            return errno;
        }
        const bool written = ::write(fd, &event, sizeof(event)) == ssize_t(sizeof(event));
        // Saved before the descriptor is closed, since closing may overwrite errno.
        const int error = errno;
        ::close(fd);
        if (!written) {
            return error;
        }
    }
    return 0;
}

// A second call keeps the existing socket and only replaces the callback.
int Nl80211ScanBackend::registerNotifications(const Callback &callback)
{
    if (!_command || _family < 0) {
        return EBADF;
    }
    const int group = genl_ctrl_resolve_grp(_command, NL80211_GENL_NAME, NL80211_MULTICAST_GROUP_SCAN);
    if (group < 0) {
        return -group;
    }
    if (!_events) {
        _events = nl_socket_alloc();
        if (!_events) {
            return ENOMEM;
        }
        int result = genl_connect(_events);
        if (result >= 0) {
            nl_socket_modify_cb(_events, NL_CB_SEQ_CHECK, NL_CB_CUSTOM, nlNoSequenceCheck, nullptr);
            result = nl_socket_add_membership(_events, group);
        }
        if (result >= 0) {
            // _onEvents() reads until nothing is left; on a blocking socket that would freeze the
            // event loop after the last event.
            result = nl_socket_set_nonblocking(_events);
        }
        // Shared exit of the steps above, each of which runs only if the one before succeeded.
        // Clearing the pointer lets a later call build the socket anew.
        if (result < 0) {
            nl_socket_free(_events);
            _events = nullptr;
            return -result;
        }
        _notifier = new QSocketNotifier(nl_socket_get_fd(_events), QSocketNotifier::Read, this);
        (void)connect(_notifier, &QSocketNotifier::activated, this, &Nl80211ScanBackend::_onEvents);
    }
    // Stored last, so a failed registration leaves the earlier callback in place.
    _callback = callback;
    return 0;
}

void Nl80211ScanBackend::_onEvents()
{
    QList<int> notifications;
    nl_cb *cb = nl_cb_alloc(NL_CB_DEFAULT);
    if (!cb) {
        return;
    }
    nl_cb_set(cb, NL_CB_VALID, NL_CB_CUSTOM, nlCollectEvent, &notifications);
    nl_cb_set(cb, NL_CB_SEQ_CHECK, NL_CB_CUSTOM, nlNoSequenceCheck, nullptr);
    // Both an empty socket and a read error give a negative result and end the loop.
    while (_events && nl_recvmsgs(_events, cb) >= 0) {
    }
    nl_cb_put(cb);
    // Handed on after reading: a callback may close the sockets.
    for (const int notification : std::as_const(notifications)) {
        if (!_callback) {
            break;
        }
        // Called through a copy, because the callback may replace or clear the member while it
        // runs.
        const Callback callback = _callback;
        callback(notification);
    }
}

// Returns once the kernel has answered the request, not when the scan is done. Completion is
// announced through the registered callback, and bssList() then fetches the results.
int Nl80211ScanBackend::scan(const Interface &interface)
{
    if (!_command || _family < 0) {
        return EBADF;
    }
    nl_msg *message = nlmsg_alloc();
    if (!message) {
        return ENOMEM;
    }
    genlmsg_put(message, NL_AUTO_PORT, NL_AUTO_SEQ, _family, 0, 0, NL80211_CMD_TRIGGER_SCAN, 0);
    nla_put_u32(message, NL80211_ATTR_IFINDEX, quint32(interface.index));
    const int result = _request(message, {});
    if (result == EPERM || result == EACCES) {
        // Without CAP_NET_ADMIN the results of the system's own scans arrive all the same.
        if (!_triggerRefused) {
            qCInfo(Nl80211ScanBackendLog) << "no right to trigger scans, waiting for the system's scans";
            // close() does not reset this, so the note is logged once in the life of the object.
            _triggerRefused = true;
        }
        return 0;
    }
    // A scan already under way reports its results as well.
    return result == EBUSY ? 0 : result;
}

// Reads the results the kernel already holds and starts no scan. An entry that cannot be decoded
// is skipped without failing the list.
int Nl80211ScanBackend::bssList(const Interface &interface, QList<Bss> *list)
{
    list->clear();
    if (!_command || _family < 0) {
        return EBADF;
    }
    nl_msg *message = nlmsg_alloc();
    if (!message) {
        return ENOMEM;
    }
    genlmsg_put(message, NL_AUTO_PORT, NL_AUTO_SEQ, _family, 0, NLM_F_DUMP, NL80211_CMD_GET_SCAN, 0);
    nla_put_u32(message, NL80211_ATTR_IFINDEX, quint32(interface.index));
    return _request(message, [list](nl_msg *answer) {
        const nlmsghdr *header = nlmsg_hdr(answer);
        if (const auto bss = parseScanResult(QByteArray(reinterpret_cast<const char *>(header), header->nlmsg_len))) {
            list->append(*bss);
        }
    });
}

std::optional<WiFiScanBackend::Bss> Nl80211ScanBackend::parseScanResult(const QByteArray &message)
{
    if (message.size() < qsizetype(NLMSG_HDRLEN + GENL_HDRLEN)) {
        return std::nullopt;
    }
    // Aligned for the netlink headers, whatever the array's own alignment.
    std::vector<quint32> buffer((message.size() + 3) / 4);
    memcpy(buffer.data(), message.constData(), size_t(message.size()));
    auto *header = reinterpret_cast<nlmsghdr *>(buffer.data());
    // libnl goes by the header's own length when it walks the attributes, so that length must lie
    // within the copied bytes: 200 in an array of 120 is refused.
    if (header->nlmsg_len < NLMSG_HDRLEN + GENL_HDRLEN || header->nlmsg_len > quint32(message.size())) {
        return std::nullopt;
    }
    nlattr *attributes[NL80211_ATTR_MAX + 1] = {};
    if (genlmsg_parse(header, 0, attributes, NL80211_ATTR_MAX, nullptr) < 0 || !attributes[NL80211_ATTR_BSS]) {
        return std::nullopt;
    }
    nlattr *bssAttributes[NL80211_BSS_MAX + 1] = {};
    if (nla_parse_nested(bssAttributes, NL80211_BSS_MAX, attributes[NL80211_ATTR_BSS], nullptr) < 0
        || !bssAttributes[NL80211_BSS_BSSID] || nla_len(bssAttributes[NL80211_BSS_BSSID]) != nlBssidSize) {
        return std::nullopt;
    }
    Bss bss;
    bss.bssid = QByteArray(static_cast<const char *>(nla_data(bssAttributes[NL80211_BSS_BSSID])), nlBssidSize);
    // The beacon's own elements where the kernel keeps them apart from those of a probe response.
    nlattr *elements = bssAttributes[NL80211_BSS_BEACON_IES] ? bssAttributes[NL80211_BSS_BEACON_IES]
                                                             : bssAttributes[NL80211_BSS_INFORMATION_ELEMENTS];
    // A network without elements is still returned, with just its address filled in.
    if (elements) {
        bss.informationElements = QByteArray(static_cast<const char *>(nla_data(elements)), nla_len(elements));
    }
    return bss;
}

// The command sits right behind the netlink header, so no attributes are parsed. A message too
// short for both headers counts as OtherNotification.
int Nl80211ScanBackend::notificationOf(const QByteArray &message)
{
    if (message.size() < qsizetype(NLMSG_HDRLEN + GENL_HDRLEN)) {
        return OtherNotification;
    }
    const auto *generic = reinterpret_cast<const genlmsghdr *>(message.constData() + NLMSG_HDRLEN);
    switch (generic->cmd) {
    case NL80211_CMD_NEW_SCAN_RESULTS: return ScanComplete;
    case NL80211_CMD_SCAN_ABORTED: return ScanFailed;
    default: return OtherNotification;
    }
}
