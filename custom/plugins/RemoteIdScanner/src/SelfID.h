/*
 * Holds a decoded Self ID message as Qt properties, with the type offered both as text and as an
 * enum value behind one change signal.
 */
#pragma once

#include "Message.h"

namespace Mrv::remote_id {

// The Self ID message: a free description of the flight, possibly an emergency declaration.
class SelfID : public Message
{
    Q_OBJECT
    Q_PROPERTY(QString descriptionType READ descriptionType NOTIFY descriptionTypeChanged)
    Q_PROPERTY(Mrv::remote_id::SelfID::DescriptionType descriptionTypeInt READ descriptionTypeInt NOTIFY descriptionTypeChanged)
    Q_PROPERTY(QString description READ description WRITE setDescription NOTIFY descriptionChanged)

public:
    enum class DescriptionType { Text = 0, Emergency = 1, Extended_Status = 2, Invalid = 3 };
    Q_ENUM(DescriptionType)

    explicit SelfID(QObject *parent = nullptr);

    bool parse(QDataStream &stream) override;
    int type() const override { return 3; }

    QString descriptionType() const;
    // The cast yields a named enumerator because setDescriptionType keeps the stored code within 0
    // to 3.
    DescriptionType descriptionTypeInt() const { return DescriptionType(_descriptionType); }
    QString description() const { return _description; }

    void setDescriptionType(int code);
    void setDescription(const QString &description);
    SelfID *copyFrom(const SelfID *source);

signals:
    void descriptionTypeChanged();
    void descriptionChanged();

private:
    // Starts at 3 because 0 is a real type, Text; a message not yet parsed must not pass for one.
    int _descriptionType = int(DescriptionType::Invalid);
    QString _description;
};

} // namespace Mrv::remote_id
