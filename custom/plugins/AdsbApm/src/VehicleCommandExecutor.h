#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>

#include <array>

class Vehicle;

// Sends one MAVLink command to a vehicle and keeps sending it, retryIntervalMs after each "temporarily
// rejected" answer or failure report of the vehicle's command queue, until a final answer arrives: accepted,
// or failed for any other result. There is no retry limit; the executor goes with its vehicle.
class VehicleCommandExecutor : public QObject
{
    Q_OBJECT

public:
    VehicleCommandExecutor(Vehicle *vehicle, QObject *parent = nullptr);
    ~VehicleCommandExecutor() override;

    /// False while a command is in progress; otherwise sends it and returns true.
    bool execute(int command, float param1 = 0, float param2 = 0, float param3 = 0, float param4 = 0,
                 float param5 = 0, float param6 = 0, float param7 = 0);
    bool busy() const { return _busy; }

    static constexpr int retryIntervalMs = 2000;

signals:
    void accepted();
    void failed();

public slots:
    void onRetryExecute();

private:
    class AckContext;

    void _send();
    void _handleResult(int result, bool queueFailure);

    QPointer<Vehicle> _vehicle;
    QTimer _retryTimer;
    bool _busy = false;
    int _command = 0;
    std::array<float, 7> _params{};
};
