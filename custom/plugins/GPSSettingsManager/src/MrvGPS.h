#pragma once

#include "MrvBasicPeripheral.h"

#include <QtCore/QString>

#include <nlohmann/json.hpp>

class MrvParameterGroup;

// A GNSS receiver kind for one GPS slot of a vehicle (the instance, 1 or 2): what the position page shows of it
// and the GPS-level operations the configurator and the per-vehicle GPS settings use.
class MrvGPS : public MrvBasicPeripheral
{
    Q_OBJECT
    Q_MOC_INCLUDE("MrvParameterGroup.h")
    Q_PROPERTY(bool isDualAntennaSupported READ isDualAntennaSupported CONSTANT)
    Q_PROPERTY(bool isSingleModuleDualAntennaSupported READ isSingleModuleDualAntennaSupported CONSTANT)
    Q_PROPERTY(int defaultGPSType READ defaultGPSType CONSTANT)
    Q_PROPERTY(QString wiringDiagram READ wiringDiagram NOTIFY wiringDiagramChanged)
    Q_PROPERTY(QString wiringDevices READ wiringDevices WRITE setWiringDevices NOTIFY wiringDevicesChanged)
    Q_PROPERTY(QString productName READ productName CONSTANT)
    Q_PROPERTY(bool isCAN READ isCAN CONSTANT)
    Q_PROPERTY(bool isTarn READ isTarn WRITE setIsTarn NOTIFY isTarnChanged)
    Q_PROPERTY(bool hasLed READ hasLed WRITE setHasLed NOTIFY hasLedChanged)
    Q_PROPERTY(bool hasBuzz READ hasBuzz WRITE setHasBuzz NOTIFY hasBuzzChanged)

public:
    MrvGPS(int instance, Vehicle *vehicle, QObject *parent = nullptr);

    bool isDualAntennaSupported() const { return _isDualAntennaSupported; }
    bool isSingleModuleDualAntennaSupported() const { return _isSingleModuleDualAntennaSupported; }
    void setIsSingleModuleDualAntennaSupported(bool supported) { _isSingleModuleDualAntennaSupported = supported; }
    QString wiringDevices() const { return _wiringDevices; }
    void setWiringDevices(const QString &devices);
    /// The product name, or the model name while none is set.
    QString productName() const;
    void setProductName(const QString &productName) { _productName = productName; }
    void setIsTarn(bool isTarn);
    bool hasLed() const { return _hasLed; }
    void setHasLed(bool hasLed);
    bool hasBuzz() const { return _hasBuzz; }
    void setHasBuzz(bool hasBuzz);

    /// Takes over the other kind's settings; false when the kinds do not fit.
    virtual bool copyFrom(MrvGPS *other) = 0;
    /// Exchanges the settings with the other kind; false when the kinds do not fit.
    virtual bool swapWith(MrvGPS *other) = 0;
    /// Whether this kind may be set up in the slot while current is the kind set up there.
    virtual bool isSetupAllowed(MrvGPS *current) = 0;
    virtual QString wiringDiagram() const { return QString(); }
    virtual int defaultGPSType() const { return 0; }
    /// The GPS type of the base of a moving-baseline pair.
    virtual int baseGPSType() const { return 0; }
    /// The GPS type of the rover of a moving-baseline pair.
    virtual int roverGPSType() const { return 0; }
    /// Checks the kind's own fields of a stored configuration record.
    virtual bool checkGPSRecord(const nlohmann::json &record) const;
    /// Adds the kind's own fields to a configuration record before it is stored.
    virtual bool writeGPSRecord(nlohmann::json &record) const;
    virtual bool isCAN() const { return false; }
    virtual bool isTarn() const { return _isTarn; }
    /// The parameters that take effect only after a reboot; null when there are none.
    Q_INVOKABLE virtual MrvParameterGroup *rebootRequiredParams() { return nullptr; }

signals:
    void wiringDiagramChanged();
    void wiringDevicesChanged();
    void isTarnChanged();
    void hasLedChanged();
    void hasBuzzChanged();

protected:
    void setIsDualAntennaSupported(bool supported) { _isDualAntennaSupported = supported; }

private:
    bool _isDualAntennaSupported = false;
    bool _isSingleModuleDualAntennaSupported = false;
    QString _wiringDevices;
    QString _productName;
    bool _isTarn = true;
    bool _hasLed = false;
    bool _hasBuzz = false;
};
