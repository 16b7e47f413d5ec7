#pragma once

#include <QtCore/QElapsedTimer>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QTimer>

class Vehicle;
typedef struct __mavlink_message mavlink_message_t;

// One vehicle's reboot helper: sends the reboot command and follows the vehicle through acknowledgement, link
// loss and return, with a time limit; lets set-up pages block reboots (disable requests) or silence the reboot
// prompt (suppress requests); and asks the main window for the reboot prompt at most once every two minutes.
class Rebooter : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(int rebootState READ rebootState NOTIFY rebootStateChanged)
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool suppress READ suppress NOTIFY suppressChanged)

public:
    enum RebootState {
        RebootStateNone = 0,
        RebootStateWaitResponse = 1,
        RebootStateRebooting = 2,
        RebootStateTimeout = 3,
        RebootStateError = 4,
    };
    Q_ENUM(RebootState)

    static constexpr int rebootTimeoutMs = 20000;
    static constexpr qint64 messageIntervalMs = 120000;

    Rebooter(Vehicle *vehicle, QObject *parent = nullptr);

    Vehicle *vehicle() const { return _vehicle; }
    int rebootState() const { return _rebootState; }
    bool enabled() const { return _enabled; }
    /// Sets the switch directly, whatever the open requests.
    void setEnabled(bool enabled);
    bool suppress() const { return _suppress; }

    /// Asks the vehicle to reboot; false when refused (disabled, or a reboot already under way).
    Q_INVOKABLE bool reboot();

    void addDisableRequest();
    void removeDisableRequest();
    void addSuppressRequest();
    void removeSuppressRequest();
    /// Asks the main window for the reboot dialog; dropped within two minutes of the last one passed on.
    void showRebootMessage(const QString &text, const QString &title);

signals:
    void rebootStateChanged();
    void enabledChanged();
    void suppressChanged();

protected slots:
    void onCommunicationLostChanged(bool communicationLost);
    void onMavlinkMessageReceived(const mavlink_message_t &message);
    void onRebootTimeout();

private:
    void _setRebootState(int state);

    QPointer<Vehicle> _vehicle;
    int _rebootState = RebootStateNone;
    QTimer _rebootTimer;
    int _disableCount = 0;
    bool _enabled = true;
    /// Monotonic: a change of the clock (or midnight) does not move the two minutes.
    QElapsedTimer _lastMessageTime;
    int _suppressCount = 0;
    bool _suppress = false;
};
