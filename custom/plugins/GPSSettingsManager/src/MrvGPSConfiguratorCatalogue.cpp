// The receiver catalogue of a GPS slot, and the wiring of its second-port row by flight controller.
#include "FlightController.h"
#include "FlightControllerManager.h"
#include "MrvAPMAutoGPS.h"
#include "MrvAPMDualableAutoGPS.h"
#include "MrvAPMNoneGPS.h"
#include "MrvAPMRtkAlder.h"
#include "MrvAPMRtkBirch.h"
#include "MrvAPMRtkDamson.h"
#include "MrvAPMUAVCANGPS.h"
#include "MrvGPSConfigurator.h"
#include "QmlObjectListModel.h"

#include <QtCore/QList>

namespace {

// Turns a bare file name into the resource URL of an image, so image("rtk_alder.svg") gives
// "qrc:/Plugins/GPSSettingsManager/img/rtk_alder.svg". The name must be Latin-1.
QString image(const char *file)
{
    return QStringLiteral("qrc:/Plugins/GPSSettingsManager/img/") + QString::fromLatin1(file);
}

// Decides which class _buildCatalogue creates for a table row: CAN gives MrvAPMUAVCANGPS, Serial
// gives MrvAPMAutoGPS, the type that isGPSConflicting looks for.
enum class TarnKind { CAN, Serial };

struct TarnRow
{
    TarnKind kind;
    const char *name;
    const char *image;
    const char *wiring;
};

// The order here is the order of the rows in the list. The no-receiver row comes first, so "Tarn
// Elm" is row 1 and "Tarn Kauri" row 7, and a new entry shifts the RTK rows behind them.
const TarnRow kTarnRows[] = {
    {TarnKind::CAN, "Tarn Elm", "tarn_elm.svg", "wiring_tarn_elm.svg"},
    {TarnKind::CAN, "Tarn Fir", "tarn_fir.svg", "wiring_tarn_fir.svg"},
    {TarnKind::Serial, "Tarn Gum", "tarn_gum.svg", "wiring_tarn_serial.svg"},
    {TarnKind::CAN, "Tarn Hazel", "tarn_hazel.svg", "wiring_tarn_can.svg"},
    {TarnKind::CAN, "Tarn Ivy", "tarn_ivy.svg", "wiring_tarn_ivy.svg"},
    {TarnKind::Serial, "Tarn Juniper", "tarn_juniper.svg", "wiring_tarn_serial.svg"},
    {TarnKind::CAN, "Tarn Kauri", "tarn_kauri.svg", "wiring_tarn_can.svg"},
};

const char *const kSecondPortGeneralWiring = "wiring_rtk_maple_uart4.svg";
const char *const kSecondPortGps2Wiring = "wiring_rtk_maple_gps2.svg";
// UTF-16 literals because the separator is not Latin-1; _applySecondPortWiring reads them with
// fromUtf16, while the file names go through fromLatin1.
const char16_t *const kSecondPortGeneralDevices = u"Jorra+、Jorra+Pro、Cadrel+、Fylan、Iblon+、Lorth、Obrin、Yarrel";
const char16_t *const kSecondPortGps2Devices = u"Dobrek、Kelbin";

// Fills in what the RTK rows have in common. With singleModuleDualAntenna false the row keeps the
// value its own class gave it; the flag is never set to false here.
void makeRtkRow(MrvGPS *gps, const char *wiring, const QString &productName, bool singleModuleDualAntenna)
{
    if (auto *apm = qobject_cast<MrvAPMGPS *>(gps)) {
        apm->setWiringDiagram(image(wiring));
    }
    gps->setProductName(productName);
    gps->setIsTarn(false);
    gps->setHasLed(false);
    gps->setHasBuzz(false);
    if (singleModuleDualAntenna) {
        gps->setIsSingleModuleDualAntennaSupported(true);
    }
}

} // namespace

void MrvGPSConfigurator::_buildCatalogue()
{
    // The Tarn receivers, after the no-receiver row.
    QList<MrvGPS *> rows;
    // Has to be the first row added: MrvGPSSettings takes a current index above 0 to mean that a
    // receiver is configured, so index 0 must stay the no-receiver row.
    _noneGPS = new MrvAPMNoneGPS(_id, _vehicle, _gpsList);
    _noneGPS->setIsTarn(false);
    rows << _noneGPS;
    for (const TarnRow &row : kTarnRows) {
        const QString name = QString::fromLatin1(row.name);
        // The cast gives both arms of the conditional the common base type that the setters below
        // are called on.
        MrvAPMGPS *gps = row.kind == TarnKind::CAN
                             ? static_cast<MrvAPMGPS *>(new MrvAPMUAVCANGPS(name, image(row.image), _id, _vehicle, _gpsList))
                             : new MrvAPMAutoGPS(name, image(row.image), _id, _vehicle, _gpsList);
        gps->setWiringDiagram(image(row.wiring));
        gps->setHasLed(true);
        gps->setHasBuzz(true);
        rows << gps;
    }
    for (MrvGPS *gps : std::as_const(rows)) {
        addRow(gps);
    }

    // The RTK receivers.
    const bool secondGps = _secondPortWiringForBoard();
    // Drops only the pointers, so the rows added above live on and are not added a second time.
    rows.clear();
    auto *damson = new MrvAPMRtkDamson(QStringLiteral("RTK Damson"), image("rtk_damson.svg"), _id, _vehicle, _gpsList);
    makeRtkRow(damson, "wiring_rtk_can.svg", QStringLiteral("RTK Damson"), false);
    auto *birch = new MrvAPMRtkBirch(QStringLiteral("RTK Birch"), image("rtk_birch.svg"), _id, _vehicle, _gpsList);
    makeRtkRow(birch, "wiring_rtk_can.svg", QStringLiteral("RTK Birch"), true);
    auto *alder = new MrvAPMRtkAlder(QStringLiteral("RTK Alder"), image("rtk_alder.svg"), _id, _vehicle, _gpsList);
    makeRtkRow(alder, "wiring_rtk_alder.svg", QStringLiteral("RTK-Alder"), true);
    auto *larch = new MrvAPMUAVCANGPS(QStringLiteral("RTK Larch"), image("rtk_larch.svg"), _id, _vehicle, _gpsList);
    makeRtkRow(larch, "wiring_rtk_larch.svg", QString(), false);
    auto *maple = new MrvAPMDualableAutoGPS(QStringLiteral("RTK Maple"), image("rtk_maple.svg"), _id, _vehicle,
                                            _gpsList);
    makeRtkRow(maple, "wiring_rtk_maple.svg", QStringLiteral("RTK Maple"), false);
    // Shares image and product name with the row before it, but needs a model name of its own
    // because findGPS returns the first row with a given name.
    auto *mapleUart4 = new MrvAPMDualableAutoGPS(QStringLiteral("RTK Maple UART4"), image("rtk_maple.svg"), _id,
                                                 _vehicle, _gpsList);
    makeRtkRow(mapleUart4, kSecondPortGeneralWiring, QStringLiteral("RTK Maple"), false);
    // Must be stored before _applySecondPortWiring runs, which works on this member and returns
    // without effect while it is null.
    _secondPortGPS = mapleUart4;
    _applySecondPortWiring(secondGps);
    // Lets this row stand in slot 2 beside a serial receiver of index 0 in slot 1:
    // isGPSConflicting then compares 0 >= 1, which is false.
    mapleUart4->setSerialIndex(1);
    rows << damson << birch << alder << larch << maple << mapleUart4;
    for (MrvGPS *gps : std::as_const(rows)) {
        addRow(gps);
    }
}

// Gives the general wiring (false) until the board is known. What is still missing decides which
// signal is followed: the manager's while there is no controller, the controller's while its board
// ID is 0.
bool MrvGPSConfigurator::_secondPortWiringForBoard()
{
    FlightControllerManager *manager = FlightControllerManager::instance();
    if (!manager) {
        // No board facts in this station: the general wiring.
        return false;
    }
    Mrv::FlightController *controller = manager->getFlightController(_vehicle);
    if (!controller) {
        connect(manager, &FlightControllerManager::flightControllerAdded, this,
                &MrvGPSConfigurator::onFlightControllerAdded);
        return false;
    }
    if (controller->boardID() == 0) {
        connect(controller, &Mrv::FlightController::boardIDChanged, this, &MrvGPSConfigurator::onBoardIDChanged);
        return false;
    }
    return controller->isGps2WiringBoard();
}

void MrvGPSConfigurator::_applySecondPortWiring(bool secondGps)
{
    auto *row = qobject_cast<MrvAPMGPS *>(_secondPortGPS);
    if (!row) {
        return;
    }
    row->setWiringDiagram(image(secondGps ? kSecondPortGps2Wiring : kSecondPortGeneralWiring));
    row->setWiringDevices(QString::fromUtf16(secondGps ? kSecondPortGps2Devices : kSecondPortGeneralDevices));
}

void MrvGPSConfigurator::onFlightControllerAdded(Mrv::FlightController *flightController)
{
    // The manager may announce controllers of other vehicles; those leave the connection in place,
    // so the wait for this vehicle's controller goes on.
    if (!flightController || flightController->vehicle() != _vehicle) {
        return;
    }
    if (FlightControllerManager *manager = FlightControllerManager::instance()) {
        disconnect(manager, &FlightControllerManager::flightControllerAdded, this,
                   &MrvGPSConfigurator::onFlightControllerAdded);
    }
    if (flightController->boardID() == 0) {
        connect(flightController, &Mrv::FlightController::boardIDChanged, this, &MrvGPSConfigurator::onBoardIDChanged);
    } else if (flightController->isGps2WiringBoard()) {
        // Only this case needs work, since the general wiring was already applied when the
        // catalogue was built.
        _applySecondPortWiring(true);
    }
}

void MrvGPSConfigurator::onBoardIDChanged()
{
    // The controller is known only through sender(), so this slot does its work only when a signal
    // calls it. A board ID that is still 0 keeps the connection for the next change.
    auto *controller = qobject_cast<Mrv::FlightController *>(sender());
    if (!controller || controller->boardID() == 0) {
        return;
    }
    disconnect(controller, &Mrv::FlightController::boardIDChanged, this, &MrvGPSConfigurator::onBoardIDChanged);
    if (controller->isGps2WiringBoard()) {
        _applySecondPortWiring(true);
    }
}
