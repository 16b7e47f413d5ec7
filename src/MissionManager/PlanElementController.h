#pragma once

#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>

class PlanMasterController;
class Vehicle;

// The base of the three plan sections (mission, geofence, rally points): what the master controller calls to
// start, save, load, transfer and empty a section.
class PlanElementController : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("PlanMasterController.h")
    Q_PROPERTY(PlanMasterController *masterController READ masterController CONSTANT)
    Q_PROPERTY(bool supported READ supported NOTIFY supportedChanged)
    Q_PROPERTY(bool containsItems READ containsItems NOTIFY containsItemsChanged)
    Q_PROPERTY(bool syncInProgress READ syncInProgress NOTIFY syncInProgressChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)

public:
    PlanElementController(PlanMasterController *masterController, QObject *parent = nullptr);

    PlanMasterController *masterController() const { return _masterController; }
    bool flyView() const { return _flyView; }

    virtual void start(bool flyView);
    virtual void save(QJsonObject &json) = 0;
    virtual bool load(const QJsonObject &json, QString &errorString) = 0;
    virtual void loadFromVehicle() = 0;
    virtual void removeAll() = 0;
    /// True while it must wait for a transfer signal.
    virtual bool showPlanFromManagerVehicle() = 0;
    virtual bool supported() const = 0;
    virtual bool containsItems() const = 0;
    virtual bool syncInProgress() const = 0;
    virtual bool dirty() const = 0;
    virtual void setDirty(bool dirty) = 0;
    virtual void sendToVehicle() = 0;
    virtual void removeAllFromVehicle() = 0;

    /// Dirty with edits the vehicle does not get: not only the content of an upload that is ending now.
    bool holdsUnsentEdits();

signals:
    void supportedChanged(bool supported);
    void containsItemsChanged(bool containsItems);
    void syncInProgressChanged(bool syncInProgress);
    void dirtyChanged(bool dirty);
    void sendComplete();
    void removeAllComplete();

protected:
    /// The section's content goes to the vehicle now: what it is is remembered for the end of the upload.
    void _beginSend();
    /// The section as its plan-file object, in a form that compares as text.
    QByteArray _contentFingerprint();
    /// The manager's upload ended: a section whose own content it carried turns clean when the vehicle took
    /// it and nothing was edited meanwhile; then the Fly view shows what the vehicle holds.
    void _sectionSendComplete(bool error);
    /// The manager's removal ended: show what the vehicle holds now.
    void _sectionRemoveAllComplete(bool error);
    /// A further edit of a section that is dirty already: dirtyChanged(true) once more, at the next pass of the
    /// event loop (any number of edits in one pass give one), so that autosave and a running upload see it.
    void _announceEditWhileDirty();
    /// Drops the connections to the previous manager vehicle.
    static void _dropConnections(QList<QMetaObject::Connection> &connections);
    /// Announces supported() whenever the vehicle's capabilities or protocol version arrive.
    void _followSupported(Vehicle *vehicle, QList<QMetaObject::Connection> &connections);

    PlanMasterController *const _masterController;
    bool _flyView = false;
    /// This section's content is on its way to the vehicle.
    bool _sendRequested = false;
    /// The content sent, as the plan file holds it.
    QByteArray _sentContent;
    bool _editAnnouncementPending = false;
};
