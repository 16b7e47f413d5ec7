#pragma once

#include "ActuatorMetadata.h"
#include "QmlObjectListModel.h"

#include <QtCore/QObject>

class Vehicle;

// Actions sent to the vehicle for the outputs of one function (beep, 3D mode, spin direction), grouped by kind
// for the page's menus.
namespace ActuatorActions {

/// The translated text of an action kind; empty for an unknown kind.
QString kindLabel(ActuatorActionKind kind);

class Action : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)

public:
    Action(ActuatorActionKind kind, const QString &label, int outputFunction, Vehicle *vehicle);

    QString label() const { return _label; }
    int outputFunction() const { return _outputFunction; }
    ActuatorActionKind kind() const { return _kind; }

    /// Sends MAV_CMD_CONFIGURE_ACTUATOR, unless a command of this action is still in flight.
    Q_INVOKABLE void trigger();

private:
    const QString _label;
    const int _outputFunction;
    const ActuatorActionKind _kind;
    Vehicle *_vehicle = nullptr;
    bool _commandInProgress = false;
};

class ActionGroup : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QmlObjectListModel *actions READ actions CONSTANT)

public:
    ActionGroup(QObject *parent, const QString &label, ActuatorActionKind kind);
    ~ActionGroup() override;

    QString label() const { return _label; }
    QmlObjectListModel *actions() { return _actions; }
    ActuatorActionKind kind() const { return _kind; }
    /// Takes ownership of the action.
    void addAction(Action *action);

private:
    const QString _label;
    QmlObjectListModel *_actions = nullptr;
    const ActuatorActionKind _kind;
};

} // namespace ActuatorActions
