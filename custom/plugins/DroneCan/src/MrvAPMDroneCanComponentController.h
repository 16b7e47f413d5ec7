/*
 * Declares what the QML page binds to: plain values with notify signals, models as constant
 * pointers, and requests it can call. As the model properties are CONSTANT, QML does not watch for
 * another pointer, so a model's contents have to change in place and be announced by the model
 * itself.
 */
#pragma once

#include "DroneCANManager.h"
#include "FactPanelController.h"
#include "NodeInfoTableDataModel.h"
#include "QmlObjectListModel.h"
#include "TableDataModel.h"

#include <QtCore/QPointer>


// The DroneCAN page's controller: its own bus manager for as long as the page is open, which keeps the autopilot
// forwarding the chosen CAN bus.
class MrvAPMDroneCanComponentController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(bool parameterReady READ parameterReady NOTIFY parameterReadyChanged)
    Q_PROPERTY(QmlObjectListModel *parameters READ parameters CONSTANT)
    Q_PROPERTY(TableDataModel *tableDataModel READ tableDataModel CONSTANT)
    Q_PROPERTY(QmlObjectListModel *nodeInfos READ nodeInfos CONSTANT)
    Q_PROPERTY(NodeInfoTableDataModel *nodeInfoTableModel READ nodeInfoTableModel CONSTANT)
    Q_PROPERTY(int currentNodeInfoIndex READ currentNodeInfoIndex WRITE setCurrentNodeInfoIndex NOTIFY
                   currentNodeInfoIndexChanged)
    Q_PROPERTY(int busNumber READ busNumber WRITE setBusNumber NOTIFY busNumberChanged)

public:
    explicit MrvAPMDroneCanComponentController(QObject *parent = nullptr);
    ~MrvAPMDroneCanComponentController() override;

    bool parameterReady() const;
    QmlObjectListModel *parameters() const;
    TableDataModel *tableDataModel() const;
    QmlObjectListModel *nodeInfos() const;
    NodeInfoTableDataModel *nodeInfoTableModel() const;
    int currentNodeInfoIndex() const;
    int busNumber() const;
    void setCurrentNodeInfoIndex(int index);
    void setBusNumber(int busNumber);
    // Neither a property nor invokable, so it serves C++ callers. The controller keeps the
    // ownership, and the result can be null.
    DroneCANManager *manager() const { return _manager; }

    Q_INVOKABLE void requestAllParameters();
    Q_INVOKABLE void requestOneParameter(const QString &name);
    Q_INVOKABLE void saveAllParameters();

signals:
    void parameterReadyChanged();
    void currentNodeInfoIndexChanged();
    void busNumberChanged();

private:
    // Becomes null by itself when the manager is destroyed elsewhere; the null tests in the
    // getters, setters and requests rely on that.
    QPointer<DroneCANManager> _manager;
};
