/*
 * Keeps one node's data as Qt properties, each with a getter, a setter and a notify signal, so
 * that QML and a table model can follow single values. The id is fixed by the constructor's
 * argument at first; the other values start empty or at a fixed text and are filled in through the
 * setters.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// One DroneCAN node heard on a vehicle's CAN bus: its id, name, status and versions as texts.
class DroneCanNodeInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int nodeId READ nodeId WRITE setNodeId NOTIFY nodeIdChanged)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(QString mode READ mode WRITE setMode NOTIFY modeChanged)
    Q_PROPERTY(QString health READ health WRITE setHealth NOTIFY healthChanged)
    Q_PROPERTY(QString upTimeSec READ upTimeSec WRITE setUpTimeSec NOTIFY uptimeSecChanged)
    Q_PROPERTY(QString softwareVersion READ softwareVersion WRITE setSoftwareVersion NOTIFY softwareVersionChanged)
    Q_PROPERTY(QString softwareImageCRC READ softwareImageCRC WRITE setSoftwareImageCRC NOTIFY softwareImageCRCChanged)
    Q_PROPERTY(QString hardwareVersion READ hardwareVersion WRITE setHardwareVersion NOTIFY hardwareVersionChanged)

public:
    // A parent given here deletes the object with itself; without one the creator has to do so.
    explicit DroneCanNodeInfo(int nodeId, QObject *parent = nullptr);

    int nodeId() const { return _nodeId; }
    QString name() const { return _name; }
    QString mode() const { return _mode; }
    QString health() const { return _health; }
    // Text that starts as "00:00:00", in spite of the Sec in its name, so it is not a number to
    // calculate with.
    QString upTimeSec() const { return _upTimeSec; }
    QString softwareVersion() const { return _softwareVersion; }
    QString softwareImageCRC() const { return _softwareImageCRC; }
    QString hardwareVersion() const { return _hardwareVersion; }

    void setNodeId(int nodeId);
    void setName(const QString &name);
    void setMode(const QString &mode);
    void setHealth(const QString &health);
    void setUpTimeSec(const QString &upTimeSec);
    void setSoftwareVersion(const QString &softwareVersion);
    void setSoftwareImageCRC(const QString &softwareImageCRC);
    void setHardwareVersion(const QString &hardwareVersion);

signals:
    void nodeIdChanged();
    void nameChanged();
    // Written with a small t, unlike the property upTimeSec; connections need this spelling.
    void uptimeSecChanged();
    void healthChanged();
    void modeChanged();
    void softwareVersionChanged();
    void softwareImageCRCChanged();
    void hardwareVersionChanged();

private:
    int _nodeId;
    QString _name;
    // A node reads as "OFFLINE" from its creation until setMode() brings another text.
    QString _mode = QStringLiteral("OFFLINE");
    QString _health;
    QString _upTimeSec = QStringLiteral("00:00:00");
    QString _softwareVersion;
    QString _softwareImageCRC;
    QString _hardwareVersion;
};
