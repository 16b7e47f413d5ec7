#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>

class MissionItem;
class PlanMasterController;
class QmlObjectListModel;
class SimpleMissionItem;
class Vehicle;

// An optional group of settings attached to a plan item that turns into MissionItems sent right after the
// item's own, and that is recognised again in a mission read back from a vehicle or a file.
class Section : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool available READ available WRITE setAvailable NOTIFY availableChanged)
    Q_PROPERTY(bool settingsSpecified READ settingsSpecified NOTIFY settingsSpecifiedChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)

public:
    Section(PlanMasterController *masterController, QObject *parent = nullptr);

    virtual bool available() const { return _available; }
    virtual bool settingsSpecified() const = 0;
    virtual bool dirty() const { return _dirty; }
    /// Stores the flag; availableChanged when it changed.
    virtual void setAvailable(bool available);
    /// Stores the flag; dirtyChanged when it changed.
    virtual void setDirty(bool dirty);
    /// Takes the section's items from a loaded list at scanIndex; true when it took any.
    virtual bool scanForSection(QmlObjectListModel *visualItems, int scanIndex) = 0;
    /// Appends the section's MissionItems numbered from seqNum, which advances past them.
    virtual void appendSectionItems(QList<MissionItem *> &items, QObject *missionItemParent, int &seqNum) = 0;
    /// How many MissionItems appendSectionItems appends now.
    virtual int itemCount() const = 0;

    /// A parameter read back from a vehicle equals the value it was generated with, allowing for the float
    /// precision of the mission protocol. NaN never matches.
    static bool paramEquals(double value, double expected);
    /// The editable item at index of the list, or null.
    static SimpleMissionItem *simpleItemAt(QmlObjectListModel *visualItems, int index);
    /// Removes the entry at index from the list and schedules it for deletion.
    static void takeItemAt(QmlObjectListModel *visualItems, int index);

signals:
    void availableChanged(bool available);
    void settingsSpecifiedChanged(bool settingsSpecified);
    void dirtyChanged(bool dirty);
    void itemCountChanged(int itemCount);

protected:
    /// The vehicle the plan is edited for.
    Vehicle *_controllerVehicle() const;

    PlanMasterController *_masterController = nullptr;
    bool _available = false;
    bool _dirty = false;
};
