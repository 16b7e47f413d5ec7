#pragma once

#include "LinkConfiguration.h"
#include "LinkInterface.h"

#include <QtCore/QByteArray>
#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariantList>
#include <QtPositioning/QGeoCoordinate>

class Vehicle;
typedef struct __mavlink_message mavlink_message_t;

// The links one vehicle is heard on: chooses the primary link that commands go out on, marks a link lost after
// silence and tells the user when a link or the whole vehicle goes quiet and comes back, releases the links
// when the vehicle is closed and reports when none is left. Records each link's board identity and position to
// detect two aircraft sharing one system id.
class VehicleLinkManager : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString primaryLinkName READ primaryLinkName WRITE setPrimaryLinkByName NOTIFY primaryLinkChanged)
    Q_PROPERTY(bool primaryLinkIsSimulation READ primaryLinkIsSimulation NOTIFY primaryLinkChanged)
    Q_PROPERTY(bool primaryLinkIsLogReplay READ primaryLinkIsLogReplay NOTIFY primaryLinkChanged)
    Q_PROPERTY(QStringList linkNames READ linkNames NOTIFY linkNamesChanged)
    Q_PROPERTY(QStringList linkStatuses READ linkStatuses NOTIFY linkStatusesChanged)
    Q_PROPERTY(QVariantList linkIsSimulations READ linkIsSimulations NOTIFY linkNamesChanged)
    Q_PROPERTY(bool communicationLost READ communicationLost NOTIFY communicationLostChanged)
    Q_PROPERTY(bool communicationLostEnabled READ communicationLostEnabled WRITE setCommunicationLostEnabled
                   NOTIFY communicationLostEnabledChanged)
    Q_PROPERTY(bool autoDisconnect READ autoDisconnect WRITE setAutoDisconnect NOTIFY autoDisconnectChanged)

public:
    /// A child of the vehicle.
    explicit VehicleLinkManager(Vehicle *vehicle);
    ~VehicleLinkManager() override;

    static constexpr int commLostCheckMsecs = 1000;
    /// A link silent for longer than this is lost.
    static constexpr int heartbeatMaxElapsedMsecs = 3500;
    static constexpr int boardIdentitySize = 18;
    /// Positions of two links heard within this time of each other and further apart than this are two aircraft.
    static constexpr int positionCompareMsecs = 1000;
    static constexpr double positionDivergenceMeters = 100.0;

    /// Every message the vehicle accepts; adds a new link and refreshes the link's silence timer.
    void mavlinkMessageReceived(LinkInterface *link, const mavlink_message_t &message);

    bool containsLink(LinkInterface *link) const;
    /// The link commands go out on; callable from any thread.
    SharedLinkInterfacePtr primaryLink() const;
    QList<SharedLinkConfigurationPtr> linkConfigurations() const;

    QString primaryLinkName() const;
    void setPrimaryLinkByName(const QString &name);
    bool primaryLinkIsSimulation() const;
    /// The primary link plays a telemetry log: the vehicle is a recording, not one to command.
    bool primaryLinkIsLogReplay() const;
    QStringList linkNames() const;
    QStringList linkStatuses() const;
    QVariantList linkIsSimulations() const;
    bool communicationLost() const { return _communicationLost; }
    bool communicationLostEnabled() const { return _communicationLostEnabled; }
    void setCommunicationLostEnabled(bool enabled);
    bool autoDisconnect() const { return _autoDisconnect; }
    void setAutoDisconnect(bool autoDisconnect);

    /// The vehicle waits for the answer to an exchange: its links hand on what comes at once meanwhile.
    void setAwaitingReply(bool awaiting);

    /// Releases every link and reports all links removed.
    Q_INVOKABLE void closeVehicle();

    /// The 18-byte board identity of a link: uid2, or for a simulated link the vehicle id and the simulation
    /// start time.
    static QByteArray boardIdentity(int vehicleId, const LinkConfiguration *config, const uint8_t *uid2);
    /// Why the vehicle's system id may stand for two aircraft now (two boards, a link whose board has not told
    /// its identity yet, two links whose positions diverge); empty while one aircraft is heard.
    QString sourceConflict() const;

signals:
    void primaryLinkChanged();
    void allLinksRemoved(Vehicle *vehicle);
    void communicationLostChanged(bool communicationLost);
    void communicationLostEnabledChanged(bool communicationLostEnabled);
    void linkNamesChanged();
    void linkStatusesChanged();
    void autoDisconnectChanged(bool autoDisconnect);
    void vehicleLinkAdded(LinkInterface *link);
    void vehicleLinkRemoved(LinkInterface *link);

private slots:
    void _commLostCheck();
    void _linkDisconnected();

private:
    friend class Vehicle; // hands over the link a live vehicle is made on

    struct LinkInfo
    {
        SharedLinkInterfacePtr link;
        bool commLost = false;
        QElapsedTimer heartbeatElapsedTimer;
        QByteArray boardIdentity;
        QGeoCoordinate position;
        QElapsedTimer positionTimer;
    };

    int _linkInfoIndex(const LinkInterface *link) const;
    void _addLink(LinkInterface *link);
    void _removeLink(LinkInterface *link);
    void _commRegainedOnLink(LinkInterface *link);
    void _updateBoardIdentity(int index, const mavlink_message_t &message);
    void _updatePosition(int index, const mavlink_message_t &message);
    /// Re-evaluates the primary link; true when it changed.
    bool _updatePrimaryLink();
    SharedLinkInterfacePtr _bestActivePrimaryLink() const;
    void _setPrimaryLink(const SharedLinkInterfacePtr &link);
    void _storeLastConnectedId(const SharedLinkConfigurationPtr &config) const;
    QString _vehiclePrefix() const;
    static bool _isHighLatency(const SharedLinkInterfacePtr &link);
    /// The link's configuration name; empty without a configuration.
    static QString _linkName(const SharedLinkInterfacePtr &link);
    static void _say(const QString &text);
    static void _showMessage(const QString &text);

    Vehicle *_vehicle = nullptr;
    QTimer _commLostCheckTimer;
    QList<LinkInfo> _rgLinkInfo;
    WeakLinkInterfacePtr _primaryLink;
    mutable QMutex _primaryLinkMutex;
    bool _communicationLost = false;
    bool _communicationLostEnabled = true;
    bool _autoDisconnect = false;
    bool _allLinksRemovedReported = false;
    /// Two links' positions diverged: kept until one link is left.
    QString _positionConflict;
    bool _awaitingReply = false;
};
