#pragma once

#include "PluginsBase.h"
#include "ZvtMAVLink.h"

#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QMultiHash>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <vector>

class LinkInterface;
class MAVLinkProtocol;
class MultiVehicleManager;
class SettingsManager;
class Vehicle;

// Relays white-listed MAVLink messages heard from one vehicle to other vehicles, unchanged, on their primary
// links: to every other vehicle, or along pairs of source and target where either side may be All (null).
// Only frames of an identified sender (a vehicle on the receiving link with the frame's system id) are relayed,
// and each target's gate judges what would arm or move it.
class MavlinkForwarding : public PluginsBase
{
    Q_OBJECT
    Q_PROPERTY(bool transmitted READ transmitted WRITE setTransmitted NOTIFY transmittedChanged)
    Q_PROPERTY(QStringList messageNameList READ messageNameList CONSTANT)
    Q_PROPERTY(QStringList messageNameWhiteList READ messageNameWhiteList NOTIFY messageNameWhiteListChanged)
    Q_PROPERTY(QVariantList vehicleLinkList READ vehicleLinkList NOTIFY vehicleLinkListChanged)

public:
    explicit MavlinkForwarding(QObject *parent = nullptr);
    ~MavlinkForwarding() override;

    QString pluginName() const override { return QStringLiteral("MavlinkForwarding"); }
    QString displayName() const override;
    QString description() const override;
    bool initialize() override;
    void cleanup() override;
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    bool transmitted() const { return _transmitted; }
    void setTransmitted(bool transmitted);
    /// Every message name of the dialect, in byte order.
    QStringList messageNameList() const { return _messageNameList; }
    QStringList messageNameWhiteList() const { return _messageNameWhiteList; }
    /// One [from, to] entry (Vehicle*, null for All) per pair, in the order added.
    QVariantList vehicleLinkList() const { return _vehicleLinkList; }

    Q_INVOKABLE void addWhiteMessageByIndex(int index);
    Q_INVOKABLE void addWhiteMessageByName(const QString &name);
    Q_INVOKABLE void removeWhiteMessageByIndex(int index);
    Q_INVOKABLE void addVehicleLink(Vehicle *from, Vehicle *to);
    Q_INVOKABLE void removeVehicleLinkByIndex(int index);

signals:
    void transmittedChanged();
    void messageNameWhiteListChanged();
    void vehicleLinkListChanged();

public slots:
    void onMessageReceived(LinkInterface *link, const mavlink_message_t &message);
    void onTransmittedChanged();
    void onVehicleRemoved(Vehicle *vehicle);

private:
    void _addWhiteMessage(const QString &name, int id);
    void _connectProtocol();
    void _disconnectProtocol();
    Vehicle *_sourceVehicle(LinkInterface *link, const mavlink_message_t &message) const;
    static QString _messageName(uint32_t msgid);

    bool _transmitted = false;
    std::vector<mavlink_message_info_t> _messageInfoTable;
    QStringList _messageNameList;
    QHash<QString, int> _messageIdByName;
    QStringList _messageNameWhiteList;
    QList<int> _whiteListIds;
    QMultiHash<Vehicle *, Vehicle *> _linksBySource;
    QMultiHash<Vehicle *, Vehicle *> _linksByTarget;
    QVariantList _vehicleLinkList;
    QPointer<MAVLinkProtocol> _protocol;
    QPointer<MultiVehicleManager> _vehicleManager;
    SettingsManager *_settingsManager = nullptr;
    QMetaObject::Connection _messageConnection;
};
