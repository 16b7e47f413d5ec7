#pragma once

#include "PlanElementController.h"

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtPositioning/QGeoCoordinate>

class QmlObjectListModel;
class RallyPointManager;
class Vehicle;

// The rally point section of a plan: the points in order, the selected one, the "rallyPoints" section of a
// plan file and the transfers through the manager vehicle's rally point manager.
class RallyPointController : public PlanElementController
{
    Q_OBJECT
    Q_MOC_INCLUDE("QmlObjectListModel.h")
    Q_PROPERTY(QmlObjectListModel *points READ points CONSTANT)
    Q_PROPERTY(QString editorQml READ editorQml CONSTANT)
    Q_PROPERTY(QObject *currentRallyPoint READ currentRallyPoint WRITE setCurrentRallyPoint NOTIFY
                   currentRallyPointChanged)

public:
    explicit RallyPointController(PlanMasterController *masterController, QObject *parent = nullptr);
    ~RallyPointController() override;

    static constexpr int jsonCurrentVersion = 2;

    Q_INVOKABLE void addPoint(const QGeoCoordinate &point);
    Q_INVOKABLE void removePoint(QObject *rallyPoint);
    /// Why the points may not go to an aircraft (one at or below home would rally into the ground); empty when they may.
    Q_INVOKABLE QString altitudeRefusal() const;

    QmlObjectListModel *points() const { return _points; }
    static QString editorQml() { return QStringLiteral("qrc:/FirmwarePlugin/RallyPointEditor.qml"); }
    QObject *currentRallyPoint() const { return _currentRallyPoint; }
    void setCurrentRallyPoint(QObject *rallyPoint);

    void start(bool flyView) override;
    void save(QJsonObject &json) override;
    bool load(const QJsonObject &json, QString &errorString) override;
    void loadFromVehicle() override;
    void removeAll() override;
    bool showPlanFromManagerVehicle() override;
    bool supported() const override;
    bool containsItems() const override;
    bool syncInProgress() const override;
    bool dirty() const override { return _dirty; }
    void setDirty(bool dirty) override;
    void sendToVehicle() override;
    void removeAllFromVehicle() override;

signals:
    void currentRallyPointChanged(QObject *rallyPoint);
    void loadComplete();

public slots:
    void _setFirstPointCurrent();
    void _updateContainsItems();
    void _managerLoadComplete();
    void _managerSendComplete(bool error);
    void _managerRemoveAllComplete(bool error);
    void _managerVehicleChanged(Vehicle *managerVehicle);

private:
    void _markDirty();
    /// Replaces the points by new ones at these coordinates, in one model reset.
    void _replacePoints(const QList<QGeoCoordinate> &coordinates);
    void _clearPoints();
    void _watchPoint(QObject *rallyPoint);

    Vehicle *_managerVehicle = nullptr;
    RallyPointManager *_rallyManager = nullptr;
    bool _dirty = false;
    QmlObjectListModel *_points = nullptr;
    QObject *_currentRallyPoint = nullptr;
    bool _itemsRequested = false;
    QList<QMetaObject::Connection> _managerConnections;
};
