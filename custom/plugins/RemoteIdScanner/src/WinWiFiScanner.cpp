/*
 * Runs a chain of Wi-Fi scans and emits the remote-ID payloads found in the beacons. start opens
 * the backend, picks the first interface, switches its radios on, registers the notification
 * callback and requests the first scan; the callback then reads the results of a completed scan,
 * parses them and requests the next one. The lock guards the handle flag, the stop request and the
 * interface, which the caller's thread shares with the backend's. stop sets its request under the
 * lock but closes the backend outside it.
 */
#include "WinWiFiScanner.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QDateTime>

ZVT_LOGGING_CATEGORY(WinWiFiScannerLog, "WinWiFiScannerLog")

namespace Mrv {

namespace {

constexpr quint8 wifiVendorSpecific = 221;
// Compared as four raw bytes at the start of an element's body. There is no terminating NUL, hence
// the explicit length in remoteIdPayloads.
constexpr char wifiRemoteIdVendor[] = {char(0xFA), char(0x0B), char(0xBC), char(0x0D)};
constexpr int wifiVendorHeaderSize = 4;

} // namespace

WinWiFiScanner::WinWiFiScanner(QObject *parent, WiFiScanBackend *backend)
    : RemoteIdScannerInterface(WiFiBeacon, parent)
    , _backend(backend ? backend : WiFiScanBackend::create())
{
    _backend->setParent(this);
}

WinWiFiScanner::~WinWiFiScanner()
{
    (void)stop();
}

QString WinWiFiScanner::scanFailureText()
{
    return tr("WLAN网卡扫描失败，请检查设备是否支持并打开WLAN功能（即WIFI）、定位服务。如已开启相关服务，请检查是否授权应用使用服务。");
}

QString WinWiFiScanner::radioFailureText()
{
    return tr("启用WLAN失败，请检查设备是否支持。");
}

QString WinWiFiScanner::noInterfaceText()
{
    return tr("查找不到有效的WLAN网卡，请检查设备是否支持。");
}

// Expects the caller to hold the lock. Clearing the flag keeps a later stop from closing the
// backend again; if open failed, the flag is still false and only the running state is reset.
void WinWiFiScanner::_closeHandle()
{
    if (_handleOpen) {
        _handleOpen = false;
        _backend->close();
    }
    setRunning(false);
}

void WinWiFiScanner::_fail(const QString &text)
{
    _closeHandle();
    emit errorOccurred(text);
}

// Returns false if the backend is already open. The lock is held to the end and is not recursive,
// so a slot connected directly to errorOccurred must not call start or stop.
bool WinWiFiScanner::start()
{
    QMutexLocker locker(&_lock);
    _requestStop = false;
    if (_handleOpen) {
        return false;
    }
    setRunning(true);
    int result = _backend->open();
    if (result != 0) {
        _fail(scanFailureText());
        qCWarning(WinWiFiScannerLog) << "coult not open wlan handle, error: " << result;
        return false;
    }
    _handleOpen = true;
    QList<WiFiScanBackend::Interface> interfaces;
    result = _backend->interfaces(&interfaces);
    if (result != 0) {
        _fail(scanFailureText());
        qCWarning(WinWiFiScannerLog) << "could not enum wlan interface, error: " << result;
        return false;
    }
    if (interfaces.isEmpty()) {
        _fail(noInterfaceText());
        return false;
    }
    _interface = interfaces.constFirst();
    // _setRadioState has already reported the error, so the handle is closed without _fail, which
    // would emit a second one.
    if (_setRadioState(true) != 0) {
        _closeHandle();
        return false;
    }
    // Registered after the interface is chosen, since the callback uses it. A notification that
    // arrives before start has returned waits for the lock.
    result = _backend->registerNotifications([this](int notification) { _onWlanNotification(notification); });
    if (result != 0) {
        _fail(scanFailureText());
        qCWarning(WinWiFiScannerLog) << "could not register wlan scan notification, error: " << result;
        return false;
    }
    return _scan();
}

// Returns whether the backend was open, so a second stop gives false. Taking and clearing the flag
// under the lock leaves just one caller to close the backend.
bool WinWiFiScanner::stop()
{
    bool wasOpen = false;
    bool requested = false;
    {
        QMutexLocker locker(&_lock);
        _requestStop = true;
        requested = _requestStop;
        wasOpen = _handleOpen;
        _handleOpen = false;
    }
    // Closing waits for a notification in progress, which takes the lock.
    if (wasOpen) {
        _backend->close();
    }
    setRunning(false);
    qCDebug(WinWiFiScannerLog) << Q_FUNC_INFO << "stop" << "requestStop:" << requested;
    return wasOpen;
}

int WinWiFiScanner::_setRadioState(bool on)
{
    int phys = 0;
    int result = _backend->phyCount(_interface, &phys);
    if (result != 0) {
        emit errorOccurred(radioFailureText());
        qCWarning(WinWiFiScannerLog) << "could not get wlan interface cap, error: " << result;
        return result;
    }
    // Stops at the first radio that refuses; those switched before it stay as they are.
    for (int phy = 0; phy < phys; phy++) {
        result = _backend->setRadioState(_interface, phy, on);
        if (result != 0) {
            emit errorOccurred(radioFailureText());
            qCWarning(WinWiFiScannerLog) << "could not enable background scan wlan interface, error: " << result;
            return result;
        }
    }
    return 0;
}

// Called with the lock held, from start for the first scan and from the notification callback for
// the later ones.
bool WinWiFiScanner::_scan()
{
    if (_requestStop) {
        _closeHandle();
        return false;
    }
    if (!_handleOpen) {
        return false;
    }
    const int result = _backend->scan(_interface);
    if (result != 0) {
        qCWarning(WinWiFiScannerLog) << "could not scan wlan, error: " << result;
        emit errorOccurred(scanFailureText());
        return false;
    }
    return true;
}

void WinWiFiScanner::_onWlanNotification(int notification)
{
    QMutexLocker locker(&_lock);
    // stop may be waiting in close for this very call to end; leaving here avoids asking the
    // backend for results while it is closing.
    if (_requestStop) {
        setRunning(false);
        return;
    }
    setRunning(true);
    if (notification != WiFiScanBackend::ScanComplete) {
        return;
    }
    QList<WiFiScanBackend::Bss> list;
    const int result = _backend->bssList(_interface, &list);
    if (result != 0) {
        qCWarning(WinWiFiScannerLog) << "get wlan network bss list failed with error: " << result;
        emit errorOccurred(scanFailureText());
        return;
    }
    for (const WiFiScanBackend::Bss &bss : std::as_const(list)) {
        if (!bss.informationElements.isEmpty()) {
            _parseInformationElements(addressText(bss.bssid), bss.informationElements);
        }
    }
    (void)_scan();
}

QList<QByteArray> WinWiFiScanner::remoteIdPayloads(const QByteArray &elements)
{
    QList<QByteArray> payloads;
    qsizetype offset = 0;
    // Each element: its identifier, its length L and L bytes; one running past the end ends the walk.
    while (offset + 2 <= elements.size()) {
        const quint8 id = quint8(elements.at(offset));
        // The cast to quint8 keeps lengths above 127 positive where char is signed.
        const int length = quint8(elements.at(offset + 1));
        if (offset + 2 + length > elements.size()) {
            break;
        }
        const QByteArray body = elements.mid(offset + 2, length);
        // The length excludes the two header bytes: an element of length 30 leaves a payload of 26
        // bytes and moves the offset on by 32.
        if (id == wifiVendorSpecific && length >= minimumElementLength
            && body.startsWith(QByteArray(wifiRemoteIdVendor, wifiVendorHeaderSize))) {
            payloads.append(body.mid(wifiVendorHeaderSize));
        }
        offset += 2 + length;
    }
    return payloads;
}

void WinWiFiScanner::_parseInformationElements(const QString &address, const QByteArray &elements)
{
    const quint64 number = addressNumber(address);
    for (const QByteArray &payload : remoteIdPayloads(elements)) {
        // The backend's Bss carries no signal strength, so 0 is passed in its place.
        emit receiveData(payload, qulonglong(QDateTime::currentMSecsSinceEpoch()), address, number, 0,
                         QStringLiteral("WiFi-Beacon"));
    }
}

} // namespace Mrv
