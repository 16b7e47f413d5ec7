#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QTimer>

class Fact;
class QmlObjectListModel;
class Vehicle;

// Finds which output drives which motor: spins the motors one after the other, takes the user's click on the
// motor that turned, then rewrites the output functions to match the geometry.
class MotorAssignment : public QObject
{
    Q_OBJECT

public:
    enum class State { Idle = 0, Prepared = 1, Running = 2 };

    /// The first spin after the motors were just assigned, and every other spin after its click.
    static constexpr int kFirstSpinAfterAssignMs = 3000;
    static constexpr int kSpinAfterClickMs = 1000;
    static constexpr float kSpinThrust = 0.15f;
    static constexpr float kSpinSeconds = 0.5f;

    MotorAssignment(QObject *parent, Vehicle *vehicle, QmlObjectListModel *outputs);

    bool prepareAssignment(int selectedOutputIndex, int firstMotorFunction, int motorCount);
    void startAssignment();
    /// Takes the click as the motor that spun last; false when no motor spun since the previous click.
    bool motorClicked(int motorIndex);
    void abortAssignment();

    bool active() const { return _state == State::Running; }
    State state() const { return _state; }
    QString message() const { return _message; }
    /// Whether a click would be taken now.
    bool expectsClick() const { return _state == State::Running && _spunSinceClick; }
    /// The delay of the pending spin, 0 when none is pending.
    int pendingSpinMs() const { return _spinTimer.isActive() ? _spinTimer.interval() : 0; }

public slots:
    void spinTimeout();

signals:
    void activeChanged();
    void messageChanged();
    void onAbort();

private:
    void _handleResult(int result, bool noResponse);
    void _setState(State state);

    Vehicle *_vehicle = nullptr;
    QmlObjectListModel *_outputs = nullptr;
    State _state = State::Idle;
    int _selectedOutput = -1;
    int _firstMotorFunction = 0;
    int _motorCount = 0;
    bool _assignFirst = false;
    QList<QList<Fact *>> _functionParams;
    QList<int> _clickedMotors;
    QTimer _spinTimer;
    bool _commandInFlight = false;
    bool _spunSinceClick = false;
    QString _message;
};
