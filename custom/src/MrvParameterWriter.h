#pragma once

#include <QtCore/QList>
#include <QtCore/QMetaObject>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QTimer>
#include <QtCore/QVariant>

#include <functional>

class Counter;
class Fact;
class MrvParameter;
class MrvParameterGroup;
class Vehicle;

// Writes a chain of parameter groups to one vehicle and verifies every value against what the vehicle reports
// back: per group a first stage, a full parameter refresh when the post-refresh stage names parameters the
// vehicle does not have yet, then the post-refresh stage. The chain shares one timeout. Also compares a chain
// with the vehicle's current values without writing.
class MrvParameterWriter : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(bool running READ running WRITE setRunning NOTIFY runningChanged)

public:
    /// Decides for matches() whether a fact holds what a parameter expects.
    using Matcher = std::function<bool(Fact *, MrvParameter *)>;

    explicit MrvParameterWriter(Vehicle *vehicle, QObject *parent = nullptr);
    ~MrvParameterWriter() override;

    /// Starts writing the chain that begins at group; false, and nothing done, while running.
    bool write(MrvParameterGroup *group, int timeoutMs);
    /// True when every parameter of the chain holds its expected value on the vehicle.
    bool matches(MrvParameterGroup *group, const Matcher &matcher = {}) const;

    bool running() const { return _running; }
    void setRunning(bool running);

    /// Whether a value reported by the vehicle verifies the parameter; Assign compares in the fact's own type.
    static bool valueMatches(const QVariant &actual, const MrvParameter *parameter, Fact *fact);

signals:
    void runningChanged();
    void writeDone(int succeeded, int failed);
    void writeTimeout();

public slots:
    void onVehicleUpdated(const QVariant &value);
    void onRefreshDone();
    void onRefreshUpdated(const QVariant &value);
    void onFactAdded(int componentId, Fact *fact);
    void onTimeout();
    void onWriteDone();
    void onGroupWriteDone();
    void onSucceededAdded(int count);
    void onFailedAdded(int count);

private:
    enum class Stage { First, PostRefresh };

    bool _applyParameter(Fact *fact, const MrvParameter *parameter, bool force);
    void _runFirstStage();
    void _runPostRefreshStage();
    bool _startPostRefreshIfReady();
    void _writeStage(Stage stage);
    void _writeParameter(Stage stage, int index, MrvParameter *parameter);
    void _handleReport(Stage stage, const QVariant &value);
    QList<MrvParameter *> _stageParameters(Stage stage) const;
    Counter *_stageCounter(Stage stage) const;
    void _stopRefreshWatch();
    void _disconnectAll();

    QPointer<Vehicle> _vehicle;
    QTimer _timer;
    Counter *_overall = nullptr;
    Counter *_postRefresh = nullptr;
    Counter *_firstStage = nullptr;
    QPointer<MrvParameterGroup> _group;
    QList<QMetaObject::Connection> _connections;
    QMetaObject::Connection _factAddedConnection;
    QMetaObject::Connection _refreshProgressConnection;
    bool _refreshProgressSeen = false;
    /// Changes whenever the kept connections are dropped: a stage loop stops when a completion started another.
    quint64 _generation = 0;
    bool _running = false;
};
