#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QVariant>

class QTimer;
class Vehicle;
typedef struct __mavlink_message mavlink_message_t;

namespace Mrv {

// What the station knows about one vehicle's flight-controller board: the ids the autopilot reports, the maker's
// product and name for them, the analog pins of the two power ports, an IO coprocessor, and whether the vehicle is
// a software simulation or a simulation running on the board. Learnt from AUTOPILOT_VERSION (asked for every
// 2000 ms until it comes), STATUSTEXT and the parameters; nothing else is sent.
class FlightController : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(Vehicle *vehicle READ vehicle CONSTANT)
    Q_PROPERTY(QString name READ name WRITE setName NOTIFY nameChanged)
    Q_PROPERTY(quint32 boardID READ boardID NOTIFY boardIDChanged)
    Q_PROPERTY(quint32 vendorID READ vendorID NOTIFY vendorIDChanged)
    Q_PROPERTY(quint32 productID READ productID NOTIFY productIDChanged)
    Q_PROPERTY(bool hasCoprocessorIO READ hasCoprocessorIO NOTIFY hasCoprocessorIOChanged)
    Q_PROPERTY(bool isSimulation READ isSimulation NOTIFY isSimulationChanged)
    Q_PROPERTY(bool isSimOnHardWare READ isSimOnHardWare NOTIFY isSimOnHardWareChanged)
    Q_PROPERTY(bool isTelkaro READ isTelkaro NOTIFY isTelkaroChanged)
    Q_PROPERTY(int voltPin READ voltPin WRITE setVoltPin NOTIFY voltPinChanged)
    Q_PROPERTY(int currPin READ currPin WRITE setCurrPin NOTIFY currPinChanged)
    Q_PROPERTY(int volt2Pin READ volt2Pin WRITE setVolt2Pin NOTIFY voltPin2Changed)
    Q_PROPERTY(int curr2Pin READ curr2Pin WRITE setCurr2Pin NOTIFY currPin2Changed)
    Q_PROPERTY(bool isGps2WiringBoard READ isGps2WiringBoard NOTIFY productIDChanged)

public:
    enum BoardID {
        BoardIDQuorl = 9,
        BoardIDCadrel = 50,
        BoardIDDobrek = 53,
        BoardIDIblon = 1009,
        BoardIDJorra = 1010,
        BoardIDKelbin = 7000,
        BoardIDGantor = 7001,
        BoardIDLorth = 7002,
        BoardIDObrin = 7003,
        BoardIDYarrel = 7004,
        BoardIDIblon_ODID = 11009,
        BoardIDJorra_ODID = 11010,
        BoardIDKelbin_ODID = 17000,
        BoardIDGantor_ODID = 17001,
        BoardIDLorth_ODID = 17002,
        BoardIDObrin_ODID = 17003,
        BoardIDYarrel_ODID = 17004,
    };
    Q_ENUM(BoardID)

    enum ProductID {
        ProductIDNone = 0,
        ProductIDQuorl = 1,
        ProductIDCadrel = 2,
        ProductIDFylan = 3,
        ProductIDDobrek = 4,
        ProductIDIblon = 5,
        ProductIDJorra = 6,
        ProductIDKelbin = 7,
        ProductIDGantor = 8,
        ProductIDLorth = 9,
        ProductIDObrin = 10,
        ProductIDYarrel = 11,
    };
    Q_ENUM(ProductID)

    /// The pause between two version requests while no AUTOPILOT_VERSION has come.
    static constexpr int versionRequestIntervalMs = 2000;

    FlightController(Vehicle *vehicle, QObject *parent = nullptr);

    Vehicle *vehicle() const { return _vehicle; }
    QString name() const { return _name; }
    void setName(const QString &name);
    quint32 boardID() const { return _boardID; }
    quint32 vendorID() const { return _vendorID; }
    quint32 productID() const { return _productID; }
    bool hasCoprocessorIO() const { return _hasCoprocessorIO; }
    bool isSimulation() const { return _isSimulation; }
    bool isSimOnHardWare() const { return _isSimOnHardWare; }
    bool isTelkaro() const { return _isTelkaro; }
    int voltPin() const { return _voltPin; }
    void setVoltPin(int pin);
    int currPin() const { return _currPin; }
    void setCurrPin(int pin);
    int volt2Pin() const { return _volt2Pin; }
    void setVolt2Pin(int pin);
    int curr2Pin() const { return _curr2Pin; }
    void setCurr2Pin(int pin);
    /// The boards whose second GPS port uses the second-GPS wiring picture.
    bool isGps2WiringBoard() const;

    /// The maker's newer boards (7000 to 7099 and the remote-ID variants).
    static bool isTelkaroBoard(quint32 boardID);

signals:
    void nameChanged();
    void boardIDChanged();
    void vendorIDChanged();
    void productIDChanged();
    void hasCoprocessorIOChanged();
    void isSimulationChanged();
    void isSimOnHardWareChanged();
    void isTelkaroChanged();
    void voltPinChanged();
    void currPinChanged();
    void voltPin2Changed();
    void currPin2Changed();

public slots:
    void onMavlinkMessageReceived(const mavlink_message_t &message);
    void onBoardIDChanged();
    void onParameterReady(bool ready);
    void onRequestVersion();
    void onParametersReadyChanged(bool parametersReady);

private:
    void _setVendorID(quint32 vendorID);
    void _setProductID(quint32 productID);
    void _setHasCoprocessorIO(bool has);
    void _setIsSimulation(bool simulation);
    void _setIsTelkaro(bool telkaro);
    void _setPins(int volt, int curr, int volt2, int curr2);
    void _checkCoprocessor();
    bool _parameterExists(const QString &name) const;

    QPointer<Vehicle> _vehicle;
    QTimer *_versionTimer = nullptr;
    QMetaObject::Connection _readyForCoprocessor;
    QString _name;
    quint32 _boardID = 0;
    quint32 _vendorID = 0;
    quint32 _productID = ProductIDNone;
    bool _hasCoprocessorIO = false;
    bool _isSimulation = false;
    bool _isSimOnHardWare = false;
    bool _isTelkaro = false;
    int _voltPin = -1;
    int _currPin = -1;
    int _volt2Pin = -1;
    int _curr2Pin = -1;
};

} // namespace Mrv
