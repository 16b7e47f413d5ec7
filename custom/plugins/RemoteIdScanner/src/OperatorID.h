#pragma once

#include "Message.h"

namespace Mrv::remote_id {

// The Operator ID message: the operator's registration number and its kind.
class OperatorID : public Message
{
    Q_OBJECT
    Q_PROPERTY(uint type READ operatorIdType NOTIFY typeChanged)
    Q_PROPERTY(QString id READ id NOTIFY idChanged)

public:
    explicit OperatorID(QObject *parent = nullptr);

    bool parse(QDataStream &stream) override;
    int type() const override { return 5; }

    /// The operator ID type (the property "type"; type() is the message's type number).
    uint operatorIdType() const { return _type; }
    QString id() const { return _id; }

    void setType(uint type);
    void setId(const QString &id);
    OperatorID *copyFrom(const OperatorID *source);

signals:
    void typeChanged();
    void idChanged();

private:
    uint _type = 0;
    QString _id;
};

} // namespace Mrv::remote_id
