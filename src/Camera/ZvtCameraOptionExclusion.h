#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>

// One option's exclusions from a camera definition: while parameter `name` has the value `value`, the settings
// in `exclusions` are not shown.
class ZvtCameraOptionExclusion : public QObject
{
public:
    ZvtCameraOptionExclusion(QObject *parent, const QString &name, const QString &value, const QStringList &exclusions)
        : QObject(parent)
        , param(name)
        , value(value)
        , exclusions(exclusions)
    {
    }

    const QString param;
    const QString value;
    const QStringList exclusions;
};
