/*
 * Finds out which board a vehicle has and derives product, name and power pins from a fixed table.
 * The constructor connects its slots and then asks for the version; a one-shot timer repeats the
 * request until AUTOPILOT_VERSION stops it. A changed board id emits boardIDChanged, which the
 * object itself handles: onBoardIDChanged() looks up the table, and _checkCoprocessor() may
 * correct the product once the parameters are ready. Status texts and simulation parameters set
 * two separate flags. The setters emit only on a real change.
 */
#include "FlightController.h"

#include "Fact.h"
#include "LinkInterface.h"
#include "MAVLinkLib.h"
#include "MAVLinkProtocol.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QTimer>

#include <optional>

ZVT_LOGGING_CATEGORY(FlightControllerLog, "gcs.plugins.flightcontrollermanager.flightcontroller")

namespace Mrv {

namespace {

constexpr int kBoardFactsComponent = -1;
constexpr uint8_t kBoardAutopilotComponent = 1;
constexpr uint8_t kBoardStationComponent = 190;

// The table fills these by position, so the field order matters: {9, 8, 9, 8} means voltage on pin
// 9 and current on pin 8 for both ports.
struct BoardPowerPins
{
    int volt;
    int curr;
    int volt2;
    int curr2;
};

// One row of the board table: the product, its name and the power-port pins the board wires (none: unchanged).
struct BoardTableRow
{
    quint32 product;
    const char *name;
    std::optional<BoardPowerPins> pins;
};

// Two board ids can share a product: 1009 and 11009 both give ProductIDIblon. An id that is not
// listed gives no row.
std::optional<BoardTableRow> boardTableRow(quint32 boardID)
{
    using FC = FlightController;
    switch (boardID) {
    case FC::BoardIDQuorl:
        return BoardTableRow{FC::ProductIDQuorl, "Quorl", std::nullopt};
    case FC::BoardIDCadrel:
        return BoardTableRow{FC::ProductIDCadrel, "Telkaro Cadrel", BoardPowerPins{0, 1, 2, 3}};
    case FC::BoardIDDobrek:
        return BoardTableRow{FC::ProductIDDobrek, "Telkaro Dobrek", BoardPowerPins{12, 13, 12, 13}};
    case FC::BoardIDIblon:
    case FC::BoardIDIblon_ODID:
        return BoardTableRow{FC::ProductIDIblon, "Telkaro Iblon", BoardPowerPins{16, 17, 16, 17}};
    case FC::BoardIDJorra:
    case FC::BoardIDJorra_ODID:
        return BoardTableRow{FC::ProductIDJorra, "Telkaro Jorra", BoardPowerPins{16, 17, 16, 17}};
    case FC::BoardIDKelbin:
    case FC::BoardIDKelbin_ODID:
        return BoardTableRow{FC::ProductIDKelbin, "Telkaro Kelbin", BoardPowerPins{9, 8, 9, 8}};
    case FC::BoardIDGantor:
    case FC::BoardIDGantor_ODID:
        return BoardTableRow{FC::ProductIDGantor, "Telkaro Gantor", std::nullopt};
    case FC::BoardIDLorth:
    case FC::BoardIDLorth_ODID:
        return BoardTableRow{FC::ProductIDLorth, "Telkaro Lorth", std::nullopt};
    case FC::BoardIDObrin:
    case FC::BoardIDObrin_ODID:
        return BoardTableRow{FC::ProductIDObrin, "Telkaro Obrin", std::nullopt};
    case FC::BoardIDYarrel:
    case FC::BoardIDYarrel_ODID:
        return BoardTableRow{FC::ProductIDYarrel, "Telkaro Yarrel", std::nullopt};
    default:
        return std::nullopt;
    }
}

} // namespace

FlightController::FlightController(Vehicle *vehicle, QObject *parent)
    : QObject(parent)
    , _vehicle(vehicle)
{
    // Connected first of all, so this slot runs before a directly connected outside listener to
    // boardIDChanged, which then finds product and name already looked up.
    connect(this, &FlightController::boardIDChanged, this, &FlightController::onBoardIDChanged);
    if (vehicle) {
        connect(vehicle, &Vehicle::mavlinkMessageReceived, this, &FlightController::onMavlinkMessageReceived);
        if (ParameterManager *parameters = vehicle->parameterManager()) {
            connect(parameters, &ParameterManager::parametersReadyChanged, this, &FlightController::onParameterReady);
        }
    }
    // Comes after the connections, so that the answer finds its slot in place.
    onRequestVersion();
    // Made for a vehicle whose parameters are already complete: the simulation test runs now.
    if (vehicle && vehicle->parameterManager() && vehicle->parameterManager()->parametersReady()) {
        onParameterReady(true);
    }
}

// Open to outside callers too; a later board id that is in the table replaces the name set here.
void FlightController::setName(const QString &name)
{
    if (name != _name) {
        _name = name;
        emit nameChanged();
    }
}

void FlightController::setVoltPin(int pin)
{
    if (pin != _voltPin) {
        _voltPin = pin;
        emit voltPinChanged();
    }
}

void FlightController::setCurrPin(int pin)
{
    if (pin != _currPin) {
        _currPin = pin;
        emit currPinChanged();
    }
}

void FlightController::setVolt2Pin(int pin)
{
    if (pin != _volt2Pin) {
        _volt2Pin = pin;
        emit voltPin2Changed();
    }
}

void FlightController::setCurr2Pin(int pin)
{
    if (pin != _curr2Pin) {
        _curr2Pin = pin;
        emit currPin2Changed();
    }
}

void FlightController::_setVendorID(quint32 vendorID)
{
    if (vendorID != _vendorID) {
        _vendorID = vendorID;
        emit vendorIDChanged();
    }
}

void FlightController::_setProductID(quint32 productID)
{
    if (productID != _productID) {
        _productID = productID;
        emit productIDChanged();
    }
}

void FlightController::_setHasCoprocessorIO(bool has)
{
    if (has != _hasCoprocessorIO) {
        _hasCoprocessorIO = has;
        emit hasCoprocessorIOChanged();
    }
}

void FlightController::_setIsSimulation(bool simulation)
{
    if (simulation != _isSimulation) {
        _isSimulation = simulation;
        emit isSimulationChanged();
    }
}

void FlightController::_setIsTelkaro(bool telkaro)
{
    if (telkaro != _isTelkaro) {
        _isTelkaro = telkaro;
        emit isTelkaroChanged();
    }
}

// Each pin signals by itself. Going from four times -1 to 12, 13, 12, 13 sends four signals, and a
// listener to the first still reads the old values of the other three.
void FlightController::_setPins(int volt, int curr, int volt2, int curr2)
{
    setVoltPin(volt);
    setCurrPin(curr);
    setVolt2Pin(volt2);
    setCurr2Pin(curr2);
}

bool FlightController::isGps2WiringBoard() const
{
    // Tests the product and not the board id, so the _ODID variants count as well, and
    // productIDChanged can serve as the property's notify signal.
    return _productID == ProductIDDobrek || _productID == ProductIDKelbin || _productID == ProductIDGantor;
}

bool FlightController::isTelkaroBoard(quint32 boardID)
{
    // The _ODID ids need cases of their own because they lie outside the range: 17000 is matched
    // by its case, 7004 by the range. 1009 gives false, while 11009 gives true.
    switch (boardID) {
    case BoardIDIblon_ODID:
    case BoardIDJorra_ODID:
    case BoardIDKelbin_ODID:
    case BoardIDGantor_ODID:
    case BoardIDLorth_ODID:
    case BoardIDObrin_ODID:
    case BoardIDYarrel_ODID:
        return true;
    default:
        return boardID >= 7000 && boardID <= 7099;
    }
}

bool FlightController::_parameterExists(const QString &name) const
{
    // A vehicle or parameter manager that is gone gives the same false as a missing parameter.
    ParameterManager *parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    return parameters && parameters->parameterExists(kBoardFactsComponent, name);
}

// Serves both the first request and the timer's timeouts; the timer is made once, on the first
// call.
void FlightController::onRequestVersion()
{
    if (!_versionTimer) {
        _versionTimer = new QTimer(this);
        // One shot, so a repeat happens only because a round that was sent starts the timer again
        // on its last line.
        _versionTimer->setSingleShot(true);
        _versionTimer->setInterval(ZvtTimerScale::ms(versionRequestIntervalMs));
        connect(_versionTimer, &QTimer::timeout, this, &FlightController::onRequestVersion);
    }
    // The timer belongs to this object and can fire after the vehicle has been destroyed, which
    // leaves the QPointer null.
    if (!_vehicle) {
        return;
    }
    // Held as a shared pointer for the rest of the call, so that link.get() stays valid while the
    // message is sent.
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager() ? _vehicle->vehicleLinkManager()->primaryLink()
                                                                         : SharedLinkInterfacePtr();
    if (!link) {
        // Requests stop until the object is made again.
        qCDebug(FlightControllerLog) << "no primary link, version request not sent";
        return;
    }
    mavlink_message_t message;
    // The version is asked for in two ways, by this message and by the command below; an autopilot
    // that knows either one answers with AUTOPILOT_VERSION.
    mavlink_msg_autopilot_version_request_pack_chan(uint8_t(MAVLinkProtocol::getSystemId()), kBoardStationComponent,
                                                    link->mavlinkChannel(), &message, uint8_t(_vehicle->id()),
                                                    kBoardAutopilotComponent);
    (void)_vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
    _vehicle->sendMavCommand(kBoardAutopilotComponent, MAV_CMD_REQUEST_AUTOPILOT_CAPABILITIES, false /* showError */, 1);
    _versionTimer->start();
}

void FlightController::onMavlinkMessageReceived(const mavlink_message_t &message)
{
    switch (message.msgid) {
    case MAVLINK_MSG_ID_STATUSTEXT: {
        // Decoded into a zero-filled record (a frame may come with its trailing zeros cut), read up to its first
        // zero.
        mavlink_statustext_t status;
        mavlink_msg_statustext_decode(&message, &status);
        // A text that fills the whole field has no closing zero, so the length is limited to the
        // field's size.
        const QString text = QString::fromUtf8(status.text, int(qstrnlen(status.text, sizeof status.text)));
        // The flag is never cleared: one matching text marks the vehicle for the life of this
        // object, and later ones emit nothing.
        if (!_isSimOnHardWare && text.contains(QLatin1String("SimOnHardWare"), Qt::CaseSensitive)) {
            _isSimOnHardWare = true;
            emit isSimOnHardWareChanged();
        }
        break;
    }
    case MAVLINK_MSG_ID_AUTOPILOT_VERSION: {
        // Any AUTOPILOT_VERSION ends the repeats, even if it brings a board id that is already
        // known.
        if (_versionTimer) {
            _versionTimer->stop();
        }
        mavlink_autopilot_version_t version;
        mavlink_msg_autopilot_version_decode(&message, &version);
        _setVendorID(version.vendor_id);
        const bool arduPilot = _vehicle && _vehicle->apmFirmware();
        // ArduPilot has the id in the upper 16 bits: a board_version of 3276800 shifted by 16
        // gives 50, BoardIDCadrel. For other firmware the whole number is the id.
        const quint32 boardID = arduPilot ? (version.board_version >> 16) : version.board_version;
        // A reported id of 0 equals the starting value, so nothing is emitted and the product
        // stays ProductIDNone.
        if (boardID != _boardID) {
            _boardID = boardID;
            emit boardIDChanged();
        }
        break;
    }
    default:
        break;
    }
}

void FlightController::onBoardIDChanged()
{
    const std::optional<BoardTableRow> row = boardTableRow(_boardID);
    // A board that is not in the table resets the product, while name and pins keep their last
    // values.
    _setProductID(row ? row->product : quint32(ProductIDNone));
    if (row && row->pins) {
        _setPins(row->pins->volt, row->pins->curr, row->pins->volt2, row->pins->curr2);
    }
    if (row) {
        setName(QString::fromLatin1(row->name));
    }
    _setIsTelkaro(isTelkaroBoard(_boardID));
    qCDebug(FlightControllerLog) << "board" << _boardID << "product" << _productID << _name;

    ParameterManager *parameters = _vehicle ? _vehicle->parameterManager() : nullptr;
    if (!parameters) {
        return;
    }
    // The coprocessor test reads a parameter, so it has to wait until they are all loaded.
    if (parameters->parametersReady()) {
        _checkCoprocessor();
    } else if (!_readyForCoprocessor) {
        // The handle is kept so that a second board id arriving before the parameters are ready
        // does not add a second connection.
        _readyForCoprocessor = connect(parameters, &ParameterManager::parametersReadyChanged, this,
                                       &FlightController::onParametersReadyChanged);
    }
}

void FlightController::onParametersReadyChanged(bool parametersReady)
{
    if (!parametersReady) {
        return;
    }
    // One ready signal is enough for the waiting board id. Clearing the handle lets
    // onBoardIDChanged() connect again for a later one.
    disconnect(_readyForCoprocessor);
    _readyForCoprocessor = {};
    _checkCoprocessor();
}

void FlightController::_checkCoprocessor()
{
    if (_vehicle && _vehicle->apmFirmware()) {
        const QString name = QStringLiteral("BRD_IO_ENABLE");
        // The existence test stands first, so getParameter() is called just for a parameter that
        // is there. A missing one counts as no coprocessor.
        _setHasCoprocessorIO(_parameterExists(name)
                             && _vehicle->parameterManager()->getParameter(kBoardFactsComponent, name)->rawValue().toBool());
    }
    // Two products come with board id 50. The table lookup, which has to run first, sets
    // ProductIDCadrel (2); without an enabled coprocessor it becomes ProductIDFylan (3) here, with
    // its own name.
    if (_productID == ProductIDCadrel && !_hasCoprocessorIO) {
        _setProductID(ProductIDFylan);
        setName(QStringLiteral("Telkaro Fylan"));
    }
}

void FlightController::onParameterReady(bool ready)
{
    // Unlike onParametersReadyChanged(), this slot stays connected, so the simulation test is made
    // again each time the parameters become ready.
    if (!ready || !_vehicle || !_vehicle->apmFirmware()) {
        return;
    }
    // Starts from false, so a later load without these parameters clears the flag. One of the
    // three names is enough to set it.
    bool simulation = false;
    for (const char *name : {"SIM_WIND_DIR", "SIM_WIND_SPD", "SIM_WIND_DIR_Z"}) {
        if (_parameterExists(QString::fromLatin1(name))) {
            simulation = true;
            break;
        }
    }
    _setIsSimulation(simulation);
}

} // namespace Mrv
