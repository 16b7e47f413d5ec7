#pragma once

#include <QtCore/QObject>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

// One option's range from a camera definition: while parameter `param` has the value `value` and `condition`
// holds, the options of `targetParam` narrow to `optNames` / `optValues`.
class ZvtCameraOptionRange : public QObject
{
public:
    ZvtCameraOptionRange(QObject *parent, const QString &param, const QString &value, const QString &targetParam,
                         const QString &condition, const QStringList &optNames, const QStringList &optValues)
        : QObject(parent)
        , param(param)
        , value(value)
        , targetParam(targetParam)
        , condition(condition)
        , optNames(optNames)
        , optValues(optValues)
    {
    }

    const QString param;
    const QString value;
    const QString targetParam;
    const QString condition;
    const QStringList optNames;
    const QStringList optValues;
    /// The option values converted to the target's type, filled once all parameters are read.
    QVariantList optVariants;
};
