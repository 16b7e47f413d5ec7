#pragma once

#include <QtCore/QMetaType>
#include <QtCore/QObject>
#include <QtCore/QString>

namespace Mrv {

// One entry of the creation page's structure lists: a display name and the structure value.
struct SITLNameValue
{
    Q_GADGET
    Q_PROPERTY(QString name MEMBER name)
    Q_PROPERTY(int value MEMBER value)

public:
    QString name;
    int value = 0;

    bool operator==(const SITLNameValue &other) const { return name == other.name && value == other.value; }
};

} // namespace Mrv

Q_DECLARE_METATYPE(Mrv::SITLNameValue)
