#pragma once

#include "RemoteIdScannerInterface.h"
#include "WiFiScanBackend.h"

#include <QtCore/QMutex>

namespace Mrv {

// The remote-ID receiver for Wi-Fi beacons: opens the wireless service on the first interface, switches its
// radio on and runs an endless chain of scans; after each completed scan it hands on the payloads of the
// beacons' remote-ID vendor elements. It has no thread of its own: the backend calls it back.
class WinWiFiScanner : public RemoteIdScannerInterface
{
    Q_OBJECT

public:
    static constexpr int minimumElementLength = 30;

    /// A null backend takes the platform's.
    explicit WinWiFiScanner(QObject *parent = nullptr, WiFiScanBackend *backend = nullptr);
    ~WinWiFiScanner() override;

    bool start() override;
    bool stop() override;

    /// The remote-ID payloads among a beacon's information elements, in order.
    static QList<QByteArray> remoteIdPayloads(const QByteArray &elements);

    static QString scanFailureText();
    static QString radioFailureText();
    static QString noInterfaceText();

private:
    void _fail(const QString &text);
    int _setRadioState(bool on);
    bool _scan();
    void _onWlanNotification(int notification);
    void _parseInformationElements(const QString &address, const QByteArray &elements);
    void _closeHandle();

    WiFiScanBackend *_backend = nullptr;
    QMutex _lock;
    bool _handleOpen = false;
    WiFiScanBackend::Interface _interface;
    bool _requestStop = false;
};

} // namespace Mrv
