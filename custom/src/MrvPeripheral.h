#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class Vehicle;

// One selectable device option of a set-up page (a sensor model, a battery monitor kind, a receiver) with the
// parameter changes that configure the vehicle for it. Instance 1 is the first device of its kind.
class MrvPeripheral : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString settingsURL READ settingsURL CONSTANT)
    Q_PROPERTY(QString image READ image CONSTANT)
    Q_PROPERTY(bool running READ running NOTIFY runningChanged)

public:
    MrvPeripheral(int instance, Vehicle *vehicle, QObject *parent = nullptr);

    Vehicle *vehicle() const { return _vehicle; }
    int instance() const { return _instance; }
    bool running() const { return _running; }

public slots:
    /// 0 when started or nothing to do, -1 when busy or refused; the outcome comes as setupCompleted or setupFailed.
    virtual int setup(int timeoutMs) = 0;
    /// True when started or nothing to do; the outcome comes as teardownCompleted or teardownFailed.
    virtual bool teardown(int timeoutMs) = 0;
    /// The vehicle is configured for this device.
    virtual bool isMatch() = 0;
    virtual QString name() const = 0;
    /// Resource path of the device picture.
    virtual QString image() const { return QString(); }
    /// QML URL of the device's extra settings page.
    virtual QString settingsURL() const { return QString(); }
    virtual bool isSupported() const { return true; }
    virtual bool isAvailable() const { return true; }
    virtual bool isConfigurable() const { return true; }

signals:
    void runningChanged();
    void setupCompleted();
    /// timeout: the write timed out; otherwise parameters failed.
    void setupFailed(bool timeout);
    void teardownCompleted();
    void teardownFailed(bool timeout);

protected:
    void setRunning(bool running);

private:
    Vehicle *_vehicle;
    int _instance;
    bool _running = false;
};
