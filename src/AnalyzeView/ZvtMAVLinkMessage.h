#pragma once

#include "MAVLinkLib.h"

#include <QtCore/QObject>
#include <QtCore/QString>

class QmlObjectListModel;
class ZvtMAVLinkMessageField;

// One kind of message (message id from one component of one system) as the inspector lists it: the last copy,
// how many came, the arrival rate and the rate the vehicle reported; decoded field by field while it is selected
// or one of its fields is plotted.
class ZvtMAVLinkMessage : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(uint id READ id CONSTANT)
    Q_PROPERTY(uint sysId READ sysId CONSTANT)
    Q_PROPERTY(uint compId READ compId CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QmlObjectListModel *fields READ fields CONSTANT)
    Q_PROPERTY(double actualRateHz READ actualRateHz NOTIFY actualRateHzChanged)
    Q_PROPERTY(int32_t targetRateHz READ targetRateHz NOTIFY targetRateHzChanged)
    Q_PROPERTY(quint64 count READ count NOTIFY countChanged)
    Q_PROPERTY(bool fieldSelected READ fieldSelected NOTIFY fieldSelectedChanged)
    Q_PROPERTY(bool selected READ selected NOTIFY selectedChanged)

public:
    ZvtMAVLinkMessage(const mavlink_message_t &message, QObject *parent);

    uint id() const { return _message.msgid; }
    uint sysId() const { return _message.sysid; }
    uint compId() const { return _message.compid; }
    QString name() const { return _name; }
    QmlObjectListModel *fields() const { return _fields; }
    double actualRateHz() const { return _actualRateHz; }
    int32_t targetRateHz() const { return _targetRateHz; }
    quint64 count() const { return _count; }
    bool fieldSelected() const { return _fieldSelected; }
    bool selected() const { return _selected; }
    const mavlink_message_t &message() const { return _message; }

    /// A newer copy of this kind: counted, stored, and decoded when someone looks at it.
    void newMessage(const mavlink_message_t &message);
    /// Decodes the stored copy into the fields' texts and plotted values.
    void update();
    void setSelected(bool selected);
    void setTargetRateHz(int32_t rate);
    /// The once-a-second rate filter: 0.8 of the messages since the last call and 0.2 of the old rate.
    void updateFreq();
    /// Recomputes whether some field is plotted.
    void updateFieldSelected();

    /// The display name of a field type ("uint8_t", "float", ... "?").
    static QString typeName(mavlink_message_type_t type);

signals:
    void actualRateHzChanged();
    void targetRateHzChanged();
    void countChanged();
    void fieldSelectedChanged();
    void selectedChanged();

private:
    mavlink_message_t _message;
    QmlObjectListModel *const _fields;
    QString _name;
    double _actualRateHz = 0;
    int32_t _targetRateHz = 0;
    quint64 _count = 1;
    quint64 _lastCount = 0;
    bool _fieldSelected = false;
    bool _selected = false;
};
