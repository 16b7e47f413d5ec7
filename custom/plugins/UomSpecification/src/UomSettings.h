/*
 * Holds one aircraft's reporting values as Qt properties, so QML bindings and C++ callers work on
 * the same fields. Plain getters hand the fields out, and private slots take in what the data-base
 * manager and the remote-ID monitors announce. Vehicle, manager and monitor are held through
 * QPointers, which own nothing and turn null when their object is destroyed. The _loaded flag
 * decides whether _store() gives access to the manager, so the stored values have to be taken over
 * before anything is kept through it.
 */
#pragma once

#include "UomDataBaseManager.h"

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>

// Forward declarations are enough for the pointers in this header. The property of type Vehicle *
// needs the complete type in the generated meta-object code, which the Q_MOC_INCLUDE in the class
// supplies.
class DroneCANMonitor;
class RidDataWorker;
class Vehicle;

// One aircraft's settings for the flight-data reports to the operation-management service: its UPIC, model,
// registration mark, class and category, the operator's credit code, the reporting service's application id and
// key, and whether reporting can go on (errorType, submitErrorMsg). The values are kept through the vehicle's
// UomDataBaseManager once it has loaded them. Its upload worker sends the vehicle's remote-ID records while
// reporting is enabled.
class UomSettings : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(QString vehicleSerialNumber READ vehicleSerialNumber WRITE setVehicleSerialNumber NOTIFY vehicleSerialNumberChanged)
    Q_PROPERTY(Vehicle *vehicle READ vehicle WRITE setVehicle NOTIFY vehicleChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(QString sn READ sn WRITE setSn NOTIFY snChanged)
    Q_PROPERTY(QString uasModel READ uasModel WRITE setUasModel NOTIFY uasModelChanged)
    Q_PROPERTY(QString uasID READ uasID WRITE setUasID NOTIFY uasIDChanged)
    Q_PROPERTY(QString manufacturerID READ manufacturerID WRITE setManufacturerID NOTIFY manufacturerIDChanged)
    Q_PROPERTY(CategoryType category READ category WRITE setCategory NOTIFY categoryChanged)
    Q_PROPERTY(QStringList availableCategorys READ availableCategorys CONSTANT)
    Q_PROPERTY(AircraftClass aircraftClass READ aircraftClass WRITE setAircraftClass NOTIFY aircraftClassChanged)
    Q_PROPERTY(QStringList availableAircraftClasss READ availableAircraftClasss CONSTANT)
    Q_PROPERTY(QString appId READ appId WRITE setAppId NOTIFY appIdChanged)
    Q_PROPERTY(QString appKey READ appKey WRITE setAppKey NOTIFY appKeyChanged)
    Q_PROPERTY(int gcsLocationType READ gcsLocationType WRITE setGcsLocationType NOTIFY gcsLocationTypeChanged)
    Q_PROPERTY(bool snEditable READ snEditable WRITE setSnEditable NOTIFY snEditableChanged)
    Q_PROPERTY(bool isFindedTargetDevice READ isFindedTargetDevice WRITE setIsFindedTargetDevice NOTIFY isFindedTargetDeviceChanged)
    Q_PROPERTY(bool isFunction3 READ isFunction3 NOTIFY isFunction3Changed)
    Q_PROPERTY(bool isValid READ isValid NOTIFY isValidChanged)
    Q_PROPERTY(QString submitErrorMsg READ submitErrorMsg WRITE setSubmitErrorMsg NOTIFY submitErrorMsgChanged)
    Q_PROPERTY(ErrorType errorType READ errorType WRITE setErrorType NOTIFY errorTypeChanged)
    Q_PROPERTY(bool uasIdAvailable READ uasIdAvailable WRITE setUasIdAvailable NOTIFY uasIdAvailableChanged)

public:
    // NoError is 0 and is also the initial state of _errorType, so a fresh object reports no
    // problem until something sets one.
    enum ErrorType { NoError = 0, RIDNotFoundError = 1, InvalidError = 2, ResponseError = 3, NetworkError = 4, UnknownError = 5 };
    // Registers the enum with the meta-object system, so that QML can read errorType and compare
    // it by name; it has to follow the enum's declaration.
    Q_ENUM(ErrorType)
    enum CategoryType {
        // Zero means Undeclared, which is a value of its own and not the same as Unknown (4). A
        // number that falls back to 0, such as a failed toInt(), would therefore read as
        // Undeclared.
        CategoryType_Undeclared = 0,
        CategoryType_Open = 1,
        CategoryType_Specific = 2,
        CategoryType_Certified = 3,
        CategoryType_Unknown = 4
    };
    Q_ENUM(CategoryType)
    enum AircraftClass {
        // Zero is a real class here, Micro, and the unset state is Unknown (5). A missing number
        // must be turned into 5 explicitly, or the aircraft would pass for a Micro one.
        AircraftClass_Micro = 0,
        AircraftClass_Light = 1,
        AircraftClass_Small = 2,
        AircraftClass_Middle = 3,
        AircraftClass_Large = 4,
        AircraftClass_Unknown = 5
    };
    Q_ENUM(AircraftClass)

    /// The ground station's location type in the remote-ID record.
    static constexpr int gcsLocationTakeoff = 0;
    // The starting value of _gcsLocationType. The property is a plain int and not an enum, so the
    // compiler does not hold callers to these two constants.
    static constexpr int gcsLocationGcs = 1;

    explicit UomSettings(Vehicle *vehicle, QObject *parent = nullptr);
    ~UomSettings() override;

    QString vehicleSerialNumber() const { return _vehicleSerialNumber; }
    // Null once the vehicle has been destroyed. The QPointer clears itself silently, without
    // vehicleChanged, so callers test the result each time and do not rely on the signal.
    Vehicle *vehicle() const { return _vehicle; }
    bool enabled() const { return _enabled; }
    QString sn() const { return _sn; }
    QString uasModel() const { return _uasModel; }
    QString uasID() const { return _uasID; }
    QString manufacturerID() const { return _manufacturerID; }
    CategoryType category() const { return _category; }
    QStringList availableCategorys() const;
    AircraftClass aircraftClass() const { return _aircraftClass; }
    QStringList availableAircraftClasss() const;
    QString appId() const { return _appId; }
    QString appKey() const { return _appKey; }
    int gcsLocationType() const { return _gcsLocationType; }
    bool snEditable() const { return _snEditable; }
    bool isFindedTargetDevice() const { return _isFindedTargetDevice; }
    // Read-only from outside: the property has no WRITE, and the value is changed through the
    // private _setIsFunction3().
    bool isFunction3() const { return _isFunction3; }
    // Has no field of its own and no setter, so bindings refresh when isValidChanged is emitted: a
    // change to anything the result depends on has to emit it. While sending is enabled,
    // UomSpecification::isArmAllowed() shows submitErrorMsg when this is false, but still lets the
    // vehicle arm.
    bool isValid() const;
    QString submitErrorMsg() const { return _submitErrorMsg; }
    ErrorType errorType() const { return _errorType; }
    bool uasIdAvailable() const { return _uasIdAvailable; }

    void setVehicleSerialNumber(const QString &vehicleSerialNumber);
    void setVehicle(Vehicle *vehicle);
    void setEnabled(bool enabled);
    void setSn(const QString &sn);
    void setUasModel(const QString &uasModel);
    void setUasID(const QString &uasID);
    void setManufacturerID(const QString &manufacturerID);
    void setCategory(CategoryType category);
    void setAircraftClass(AircraftClass aircraftClass);
    void setAppId(const QString &appId);
    void setAppKey(const QString &appKey);
    void setGcsLocationType(int gcsLocationType);
    void setSnEditable(bool snEditable);
    void setIsFindedTargetDevice(bool isFindedTargetDevice);
    void setSubmitErrorMsg(const QString &submitErrorMsg);
    void setErrorType(ErrorType errorType);
    void setUasIdAvailable(bool uasIdAvailable);

    // The manager is kept in a QPointer, so this object does not own it. Until _loaded is set,
    // _store() returns null even though dataBaseManager() already returns the manager.
    void setDataBaseManager(UomDataBaseManager *dataBaseManager);
    UomDataBaseManager *dataBaseManager() const { return _dataBaseManager; }
    RidDataWorker *worker() const { return _worker; }

    /// The registration mark has 8 characters after an optional "UAS" prefix (any letter case).
    static bool markLengthValid(const QString &uasID);

signals:
    void vehicleSerialNumberChanged();
    void vehicleChanged();
    void enabledChanged();
    void snChanged();
    void uasModelChanged();
    void uasIDChanged();
    void manufacturerIDChanged();
    void categoryChanged();
    void aircraftClassChanged();
    void appIdChanged();
    void appKeyChanged();
    void gcsLocationTypeChanged();
    void snEditableChanged();
    void isFindedTargetDeviceChanged();
    void isFunction3Changed();
    void isValidChanged();
    void submitErrorMsgChanged();
    void errorTypeChanged();
    void uasIdAvailableChanged();

private slots:
    void _updateMsg();
    // Takes the nested type InfoData, which cannot be forward declared from outside its class;
    // this is why the header includes UomDataBaseManager.h in full.
    void _onSynchrodataFinished(bool hasInfo, const UomDataBaseManager::InfoData &info);
    void _onRidMonitorAdded(Vehicle *vehicle);
    void _onRidMonitorRemoved(Vehicle *vehicle);
    void _onIsFindedTargetDeviceChanged();

private:
    bool _forceBind() const;
    void _setIsFunction3(bool isFunction3);
    /// The data-base manager, when the stored values have been taken over.
    UomDataBaseManager *_store() const { return _loaded ? _dataBaseManager.data() : nullptr; }

    QString _vehicleSerialNumber;
    QPointer<Vehicle> _vehicle;
    // Reporting starts switched on.
    bool _enabled = true;
    QString _sn;
    QString _uasModel;
    QString _uasID;
    QString _manufacturerID;
    // Starts at 4 and not at 0, so that an aircraft with no category set is not taken for one set
    // to Undeclared.
    CategoryType _category = CategoryType_Unknown;
    AircraftClass _aircraftClass = AircraftClass_Unknown;
    QString _appId;
    QString _appKey;
    int _gcsLocationType = gcsLocationGcs;
    bool _snEditable = true;
    bool _isFindedTargetDevice = false;
    bool _isFunction3 = false;
    QString _submitErrorMsg;
    ErrorType _errorType = NoError;
    bool _uasIdAvailable = false;
    QPointer<UomDataBaseManager> _dataBaseManager;
    // Guarded because the monitor can disappear independently of this object; test it before use.
    QPointer<DroneCANMonitor> _monitor;
    // False until the stored values are taken over. It keeps _store() null up to then, so that the
    // defaults above are not written over stored values through it.
    bool _loaded = false;
    // A plain pointer, null at first and not cleared by itself when the worker is deleted; users
    // of worker() have to allow for null.
    RidDataWorker *_worker = nullptr;
};
