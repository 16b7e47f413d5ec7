#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

#include <array>

class Vehicle;

// One user-defined button: a MAVLink command with its target component and seven parameters.
class MavlinkAction : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString label READ label CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)

public:
    explicit MavlinkAction(QObject *parent = nullptr);
    MavlinkAction(const QString &label, const QString &description, int mavCmd, int compId, float param1,
                  float param2, float param3, float param4, float param5, float param6, float param7,
                  QObject *parent = nullptr);
    ~MavlinkAction() override;

    QString label() const { return _label; }
    QString description() const { return _description; }
    int mavCmd() const { return _mavCmd; }
    int compId() const { return _compId; }
    float param(int index) const { return _params.at(size_t(index)); }

    /// Queues the command on the vehicle, which reports a failure to the user.
    Q_INVOKABLE void sendTo(Vehicle *vehicle);

private:
    QString _label;
    QString _description;
    int _mavCmd = 60073;
    int _compId = 251;
    std::array<float, 7> _params{};
};
