#pragma once

#include "LinkConfiguration.h"
#include "LinkInterface.h"
#include "ZvtSerialPortInfo.h"

#include <QtCore/QIODevice>
#include <QtCore/QList>
#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <functional>

class AutoConnectSettings;
class LogReplayLink;
class QmlObjectListModel;
class QSerialPort;
class UdpIODevice;

// The process-wide owner of every link configuration and live link. It turns configurations into connected
// links wired to the MAVLink endpoint, hands out MAVLink channels 1 to 15, drops links when they disconnect,
// offers the configurations to the QML link pages, and once a second opens links by itself (auto-connect).
class LinkManager : public QObject
{
    Q_OBJECT

    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_MOC_INCLUDE("LogReplayLink.h")

    Q_PROPERTY(bool isBluetoothAvailable READ isBluetoothAvailable NOTIFY isBluetoothAvailableChanged)
    Q_PROPERTY(QmlObjectListModel *linkConfigurations READ linkConfigurationsModel CONSTANT)
    Q_PROPERTY(QStringList linkTypeStrings READ linkTypeStrings CONSTANT)
    Q_PROPERTY(bool mavlinkSupportForwardingEnabled READ mavlinkSupportForwardingEnabled NOTIFY mavlinkSupportForwardingEnabledChanged)
    Q_PROPERTY(QStringList serialBaudRates READ serialBaudRates CONSTANT)
    Q_PROPERTY(QStringList serialPortStrings READ serialPortStrings NOTIFY commPortStringsChanged)
    Q_PROPERTY(QStringList serialPorts READ serialPorts NOTIFY commPortsChanged)

public:
    static LinkManager *instance();
    static void registerQmlTypes();

    static constexpr uint8_t noMavlinkChannel = 255;
    static constexpr int mavlinkChannelCount = 16;
    static constexpr int autoConnectIntervalMsecs = 1000;
    /// A board is connected once it has been seen for longer than this (the 7th pass).
    static constexpr int autoConnectSettleMsecs = 6000;

    static constexpr const char *udpAutoConnectLinkName = "UDP Link (AutoConnect)";
    static constexpr const char *forwardingLinkName = "MAVLink Forwarding Link";
    static constexpr const char *supportForwardingLinkName = "MAVLink Support Forwarding Link";

    /// Starts the auto-connect timer; the application calls it once the QML engine exists.
    void init();

    bool isBluetoothAvailable() const;
    QmlObjectListModel *linkConfigurationsModel() const { return _qmlConfigurations; }
    QStringList linkTypeStrings() const;
    bool mavlinkSupportForwardingEnabled() const { return _mavlinkSupportForwardingEnabled; }
    QStringList serialBaudRates() const;
    QStringList serialPortStrings();
    QStringList serialPorts();

    QList<SharedLinkInterfacePtr> links() const { return _rgLinks; }
    QList<SharedLinkConfigurationPtr> linkConfigurations() const { return _rgLinkConfigs; }

    bool createConnectedLink(SharedLinkConfigurationPtr &config, bool showError = true);
    Q_INVOKABLE void createConnectedLink(const LinkConfiguration *config, bool showError = true);

    Q_INVOKABLE LinkConfiguration *createConfiguration(int type, const QString &name);
    Q_INVOKABLE LinkConfiguration *startConfigurationEditing(LinkConfiguration *config);
    Q_INVOKABLE void cancelConfigurationEditing(LinkConfiguration *config);
    Q_INVOKABLE void endConfigurationEditing(LinkConfiguration *config, LinkConfiguration *editedConfig);
    Q_INVOKABLE void endCreateConfiguration(LinkConfiguration *config);
    Q_INVOKABLE void removeConfiguration(LinkConfiguration *config);
    Q_INVOKABLE void createMavlinkForwardingSupportLink();
    Q_INVOKABLE void shutdown();
    /// Drops every live link at once: each is unwired, gives its channel back and, unless another holder keeps
    /// it, is destroyed, ending its worker thread within its bound. The application calls it once the links
    /// have been asked to disconnect, while it still runs.
    void endLinks();
    Q_INVOKABLE LogReplayLink *startLogReplay(const QString &logFile);
    Q_INVOKABLE void closeLogReplay(LogReplayLink *link);

    /// Takes config over: appends it to the list and the list model.
    SharedLinkConfigurationPtr _appendConfiguration(LinkConfiguration *config);

    SharedLinkInterfacePtr sharedLinkInterfacePointerForLink(const LinkInterface *link) const;
    bool containsLink(const LinkInterface *link) const;

    /// The channel pool: 1 to 15 (channel 0 is never handed out); 255 when all are taken.
    uint8_t allocateMavlinkChannel();
    void freeMavlinkChannel(uint8_t channel);

    void disconnectAll();
    /// Re-runs the MAVLink 2 signing set-up on every live link.
    void resetMavlinkSigning();
    /// The RTK base station's connection state, told by the GPS side: while it is connected no RTK receiver
    /// is auto-connected.
    void setRtkGpsConnected(bool connected) { _rtkGpsConnected = connected; }
    static bool isLinkUSBDirect(const LinkInterface *link);

    /// Answers whether vehicles still exist; the vehicle manager registers one, and shutdown waits for them.
    using VehiclesPresentProbe = std::function<bool()>;
    static void setVehiclesPresentProbe(VehiclesPresentProbe probe);
    /// How long shutdown waits for the vehicles to go.
    static constexpr int shutdownVehicleWaitMsecs = 5000;

    void suspendConnections(const QString &reason);
    void allowConnections() { _connectionsSuspended = false; }
    bool connectionsSuspended() const { return _connectionsSuspended; }
    QString connectionsSuspendedReason() const { return _connectionsSuspendedReason; }

    void loadLinkConfigurationList();
    void saveLinkConfigurationList();

    /// Opens the saved auto-connect configurations whose retry interval has passed.
    void connectSavedAutoConnectLinks();
    SharedLinkInterfacePtr forwardingLink() const { return _liveUdpLinkNamed(QString::fromLatin1(forwardingLinkName)); }
    SharedLinkInterfacePtr supportForwardingLink() const
    {
        return _liveUdpLinkNamed(QString::fromLatin1(supportForwardingLinkName));
    }

    /// Drops SLCAN ports and the further ports of one USB device (except NMEA ones), in place.
    static void _filterCompositePorts(QList<ZvtSerialPortInfo> &ports);

    void _updateSerialPorts();

signals:
    /// The user removed this configuration: nothing connects it again.
    void linkConfigurationRemoved(LinkConfiguration *config);
    void mavlinkSupportForwardingEnabledChanged();
    void isBluetoothAvailableChanged();
    void newLogReplayLink(LogReplayLink *link);
    void commPortStringsChanged();
    void commPortsChanged();
    /// The ground station's NMEA position stream now comes from this device (a UDP socket or a serial port,
    /// owned by the link manager).
    void nmeaSourceDeviceChanged(QIODevice *device);
    /// The user switched the NMEA auto-connect port off.
    void nmeaPortDisabled();
    /// A known RTK receiver showed up on a serial port: the RTK base station connects to it; portName is the
    /// port's short name.
    void rtkGpsPortFound(const QString &location, const QString &boardName, const QString &portName);
    /// The auto-connected RTK receiver's port went away.
    void rtkGpsPortLost();

private slots:
    void _linkDisconnected();
    void _communicationError(const QString &title, const QString &error);
    void _runAutoConnectPass();

private:
    LinkManager();

    /// Undoes what createConnectedLink wired and gives the channel back.
    void _unwireLink(LinkInterface *link);

    void _removeConfiguration(const LinkConfiguration *config);
    SharedLinkInterfacePtr _liveUdpLinkNamed(const QString &name) const;
    void _createDynamicForwardLink(const QString &name, const QString &hostName);
    void _addUDPAutoConnectLink();
    void _addMAVLinkForwardingLink();
    void _updateNmeaUdp();
    /// ports: the filtered port list of this pass.
    /// ports gives the filtered port list, asked for at most once and only for a saved serial link.
    void _connectSavedAutoConnectLinks(const std::function<QList<ZvtSerialPortInfo>()> &ports);
    /// allPorts: the same pass's list before filtering, for the port lists.
    void _addSerialAutoConnectLinks(const QList<ZvtSerialPortInfo> &ports, const QList<ZvtSerialPortInfo> &allPorts);
    void _updateSerialPorts(const QList<ZvtSerialPortInfo> &ports);
    bool _boardAutoConnectEnabled(ZvtSerialPortInfo::BoardType boardType) const;
    bool _serialPortInUse(const QString &location) const;
    static bool _peerChanged(const LinkConfiguration *config, const LinkConfiguration *editedConfig);

    QTimer _autoConnectTimer;
    QmlObjectListModel *_qmlConfigurations = nullptr;
    AutoConnectSettings *_autoConnectSettings = nullptr;
    bool _connectionsSuspended = false;
    bool _mavlinkSupportForwardingEnabled = false;
    quint32 _mavlinkChannelsUsedBitMask = 1;
    QString _connectionsSuspendedReason;
    QList<SharedLinkInterfacePtr> _rgLinks;
    QList<SharedLinkConfigurationPtr> _rgLinkConfigs;
    UdpIODevice *_nmeaSocket = nullptr;
    QMap<QString, int> _autoconnectPortWaitList;
    QStringList _commPortList;
    QStringList _commPortDisplayList;
    QString _autoConnectRTKPort;
    QString _nmeaDeviceName;
    quint32 _nmeaBaud = 0;
    bool _rtkGpsConnected = false;
    QSerialPort *_nmeaPort = nullptr;
    QList<ZvtSerialPortInfo> _lastPortList;
};
