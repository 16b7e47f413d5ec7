#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

#include <functional>
#include <optional>

// Where the Wi-Fi beacon scanner gets its interfaces, scans and beacons: the platform's wireless service, or,
// in tests, a backend that the test feeds. Every operation returns 0 or the platform's error code.
class WiFiScanBackend : public QObject
{
    Q_OBJECT

public:
    struct Interface
    {
        int index = 0;  ///< the system's interface index
        QString name;
        int phy = -1;   ///< the radio's index
    };
    /// One received network: its six-byte address and the information elements of its beacon.
    struct Bss
    {
        QByteArray bssid;
        QByteArray informationElements;
    };
    /// Notification codes of the auto-configuration source.
    enum Notification { OtherNotification = 0, ScanComplete = 7, ScanFailed = 8 };
    using Callback = std::function<void(int notification)>;
    using Factory = std::function<WiFiScanBackend *()>;

    explicit WiFiScanBackend(QObject *parent = nullptr);

    /// A new backend of the platform, or of the factory set for tests; with ZVT_NO_RADIOS in the
    /// environment (the tests' runs) one that touches no radio.
    static WiFiScanBackend *create();
    /// Replaces the platform's backend for every scanner made from now on; an empty factory restores it.
    static void setFactory(const Factory &factory);

    virtual int open() = 0;
    virtual void close() = 0;
    virtual int interfaces(QList<Interface> *interfaces) = 0;
    /// The number of radios (PHYs) the interface's capabilities list.
    virtual int phyCount(const Interface &interface, int *count) = 0;
    virtual int setRadioState(const Interface &interface, int phyIndex, bool on) = 0;
    /// The callback runs for every notification until close, on the backend's thread, never from inside another
    /// call of the backend.
    virtual int registerNotifications(const Callback &callback) = 0;
    virtual int scan(const Interface &interface) = 0;
    virtual int bssList(const Interface &interface, QList<Bss> *list) = 0;
};
