#pragma once

#include "QmlObjectListModel.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QTimer>

class Vehicle;

// Motor and servo tests from the actuator page's sliders: MAV_CMD_ACTUATOR_TEST, one command in flight at a time,
// the active actuators served in turn, and a stop for each slider not refreshed within 100 ms.
namespace ActuatorTesting {

class Actuator : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(float min READ min CONSTANT)
    Q_PROPERTY(float max READ max CONSTANT)
    Q_PROPERTY(float defaultValue READ defaultValue CONSTANT)
    Q_PROPERTY(bool isMotor READ isMotor CONSTANT)

public:
    Actuator(QObject *parent, const QString &label, float min, float max, float defaultValue, int function,
             bool isMotor);

    QString label() const { return _label; }
    float min() const { return _min; }
    float max() const { return _max; }
    float defaultValue() const { return _defaultValue; }
    int function() const { return _function; }
    bool isMotor() const { return _isMotor; }

private:
    const QString _label;
    const float _min;
    const float _max;
    const float _defaultValue;
    const int _function;
    const bool _isMotor;
};

class ActuatorTest : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QmlObjectListModel *actuators READ actuators NOTIFY actuatorsChanged)
    Q_PROPERTY(Actuator *allMotorsActuator READ allMotorsActuator NOTIFY actuatorsChanged)
    Q_PROPERTY(bool hadFailure READ hadFailure NOTIFY hadFailureChanged)

public:
    /// A running actuator not refreshed for this long is stopped; the watchdog runs this often.
    static constexpr int kTimeoutMs = 100;

    explicit ActuatorTest(Vehicle *vehicle, QObject *parent = nullptr);
    ~ActuatorTest() override;

    QmlObjectListModel *actuators() { return _actuators; }
    Actuator *allMotorsActuator() const { return _allMotorsActuator; }
    bool hadFailure() const { return _hadFailure; }

    Q_INVOKABLE void setActive(bool active);
    Q_INVOKABLE void setChannelTo(int index, float value);
    Q_INVOKABLE void stopControl(int index);

    /// Replaces the actuators; the list takes ownership.
    void setActuators(const QList<Actuator *> &actuators);

signals:
    void actuatorsChanged();
    void hadFailureChanged();

private:
    enum class TestState { Idle = 0, Running = 1, StopRequested = 2, Stopping = 3 };
    struct Record
    {
        TestState state = TestState::Idle;
        float value = 0.f;
        QElapsedTimer lastUpdate;
    };

    void _clearStates();
    void _sendNextCommand();
    void _sendTestCommand(int function, float value, float timeout);
    void _handleAck(int result, bool noResponse);
    void _checkTimeouts();

    Vehicle *_vehicle = nullptr;
    QmlObjectListModel *_actuators = nullptr;
    Actuator *_allMotorsActuator = nullptr;
    bool _active = false;
    bool _commandInFlight = false;
    QList<Record> _records;
    int _lastServed = -1;
    QTimer _watchdog;
    bool _hadFailure = false;
};

} // namespace ActuatorTesting
