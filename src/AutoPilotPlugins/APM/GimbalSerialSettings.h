/*
 * Four notifying values for QML, plus a fixed link to the gimbal controller that only C++ can
 * read, because controller() is neither a property nor invokable.
 */
#pragma once

#include <QtCore/QObject>

class APMGimbalComponentController;

// The serial port of one gimbal mount instance, with the protocol and baud values the page shows for it.
class GimbalSerialSettings : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool isValid READ isValid WRITE setIsValid NOTIFY isValidChanged)
    Q_PROPERTY(int port READ port WRITE setPort NOTIFY portChanged)
    Q_PROPERTY(int protocol READ protocol WRITE setProtocol NOTIFY protocolChanged)
    Q_PROPERTY(int baud READ baud WRITE setBaud NOTIFY baudChanged)

public:
    GimbalSerialSettings(APMGimbalComponentController *controller, QObject *parent = nullptr);

    bool isValid() const { return _isValid; }
    void setIsValid(bool isValid);
    int port() const { return _port; }
    void setPort(int port);
    int protocol() const { return _protocol; }
    void setProtocol(int protocol);
    int baud() const { return _baud; }
    void setBaud(int baud);
    APMGimbalComponentController *controller() const { return _controller; }

signals:
    void isValidChanged();
    void portChanged();
    void protocolChanged();
    void baudChanged();

private:
    // Set once in the constructor and not owned: nothing here deletes it.
    APMGimbalComponentController *const _controller;
    bool _isValid = false;
    int _port = 0;
    // Starting at -1 lets a first setProtocol(0) or setBaud(0) count as a change and be signalled,
    // while a first setPort(0) emits nothing.
    int _protocol = -1;
    int _baud = -1;
};
