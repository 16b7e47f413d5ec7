#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QStringList>

class QmlObjectListModel;
class ZvtMAVLinkMessage;

// One MAVLink system as the inspector lists it: its kinds of message sorted by name, the components they came
// from, and the selected message.
class ZvtMAVLinkSystem : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(quint8 id READ id CONSTANT)
    Q_PROPERTY(QmlObjectListModel *messages READ messages CONSTANT)
    Q_PROPERTY(QList<int> compIDs READ compIDs NOTIFY compIDsChanged)
    Q_PROPERTY(QStringList compIDsStr READ compIDsStr NOTIFY compIDsChanged)
    Q_PROPERTY(int selected READ selected WRITE setSelected NOTIFY selectedChanged)

public:
    ZvtMAVLinkSystem(uint8_t id, QObject *parent);
    ~ZvtMAVLinkSystem() override;

    quint8 id() const { return _id; }
    QmlObjectListModel *messages() const { return _messages; }
    QList<int> compIDs() const { return _compIDs; }
    QStringList compIDsStr() const { return _compIDsStr; }
    int selected() const { return _selected; }
    void setSelected(int index);

    /// The message object of this id from this component; null when none came yet.
    ZvtMAVLinkMessage *findMessage(uint32_t msgId, uint8_t compId) const;
    /// Lists a new kind of message, keeping the selection on the message it was on.
    void append(ZvtMAVLinkMessage *message);
    /// The message the selection points at; null when it points past the list.
    ZvtMAVLinkMessage *selectedMessage() const;
    /// Deletes every message object; the components and the selection stay.
    void clearMessages();

public slots:
    /// The rate the vehicle reported for a message.
    void setMessageRate(uint8_t compId, uint16_t msgId, int32_t rate);

signals:
    void compIDsChanged();
    void selectedChanged();

private:
    void _checkCompID(int compId);

    const uint8_t _id;
    QmlObjectListModel *const _messages;
    QList<int> _compIDs;
    QStringList _compIDsStr;
    int _selected = 0;
};
