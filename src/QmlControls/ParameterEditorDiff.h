#pragma once

#include "FactMetaData.h"

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

// One parameter whose value in a loaded parameter file differs from the vehicle's.
class ParameterEditorDiff : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int componentId MEMBER componentId CONSTANT)
    Q_PROPERTY(QString name MEMBER name CONSTANT)
    Q_PROPERTY(QString fileValue MEMBER fileValue CONSTANT)
    Q_PROPERTY(QString vehicleValue MEMBER vehicleValue CONSTANT)
    Q_PROPERTY(bool noVehicleValue MEMBER noVehicleValue CONSTANT)
    Q_PROPERTY(QString units MEMBER units CONSTANT)
    Q_PROPERTY(bool load MEMBER load NOTIFY loadChanged)

public:
    explicit ParameterEditorDiff(QObject *parent = nullptr)
        : QObject(parent)
    {
    }

    int componentId = 0;
    QString name;
    FactMetaData::ValueType_t valueType = FactMetaData::valueTypeInt32;
    QString fileValue;
    QVariant fileValueVar;  ///< the value as it is sent
    QString vehicleValue;   ///< empty when the vehicle lacks the parameter
    bool noVehicleValue = false;
    QString units;
    bool load = true;       ///< send this row

signals:
    void loadChanged(bool load);
};
