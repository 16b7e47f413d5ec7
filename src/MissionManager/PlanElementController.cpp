/*
 * Decides when a plan section counts as clean after an upload, by comparing its saved JSON with a
 * copy taken when sending began. It also merges repeated edit announcements and manages the
 * connections to the current vehicle.
 */
#include "PlanElementController.h"

#include "Vehicle.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QTimer>

PlanElementController::PlanElementController(PlanMasterController *masterController, QObject *parent)
    : QObject(parent)
    , _masterController(masterController)
{
}

void PlanElementController::start(bool flyView)
{
    _flyView = flyView;
}

void PlanElementController::_beginSend()
{
    _sendRequested = true;
    _sentContent = _contentFingerprint();
}

QByteArray PlanElementController::_contentFingerprint()
{
    QJsonObject json;
    save(json);
    // QJsonObject keeps its keys sorted, so equal content gives equal bytes whatever the order of
    // insertion.
    return QJsonDocument(json).toJson(QJsonDocument::Compact);
}

bool PlanElementController::holdsUnsentEdits()
{
    if (!dirty()) {
        return false;
    }
    // Its manager's upload may end before this section has heard of it.
    return !_sendRequested || _contentFingerprint() != _sentContent;
}

void PlanElementController::_sectionSendComplete(bool error)
{
    // Only an upload of this section's own content makes it clean; a refused one, or one the section was
    // edited during, leaves it dirty.
    if (_sendRequested) {
        // Cleared before setDirty(), so listeners no longer see a send under way.
        _sendRequested = false;
        if (!error && _contentFingerprint() == _sentContent) {
            setDirty(false);
        }
        _sentContent.clear();
    }
    if (!error && _flyView) {
        (void)showPlanFromManagerVehicle();
    }
}

void PlanElementController::_announceEditWhileDirty()
{
    if (_editAnnouncementPending || !dirty()) {
        return;
    }
    _editAnnouncementPending = true;
    // The zero timer fires on the next event loop pass, and not at all if this object is gone by
    // then. Dirty is tested again because the section may have been cleaned meanwhile.
    QTimer::singleShot(0, this, [this]() {
        _editAnnouncementPending = false;
        if (dirty()) {
            emit dirtyChanged(true);
        }
    });
}

void PlanElementController::_sectionRemoveAllComplete(bool error)
{
    if (!error) {
        (void)showPlanFromManagerVehicle();
    }
}

void PlanElementController::_dropConnections(QList<QMetaObject::Connection> &connections)
{
    for (const QMetaObject::Connection &connection : std::as_const(connections)) {
        disconnect(connection);
    }
    connections.clear();
}

void PlanElementController::_followSupported(Vehicle *vehicle, QList<QMetaObject::Connection> &connections)
{
    // Both connections go into the caller's list, so _dropConnections() can cut them when the
    // vehicle changes.
    const auto announce = [this]() { emit supportedChanged(supported()); };
    connections.append(connect(vehicle, &Vehicle::capabilityBitsChanged, this, announce));
    connections.append(connect(vehicle, &Vehicle::requestProtocolVersion, this, announce));
}
