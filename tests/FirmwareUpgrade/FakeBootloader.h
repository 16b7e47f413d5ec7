#pragma once

#include "SerialPtyPair.h"

#include <QtCore/QProcess>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

// The scripted bootloader of tests/support/fake-bootloader.py on a socat pty pair: the station opens
// stationPort(); the peer logs each request it receives with the baud rate the station's end was set to.
class FakeBootloader
{
public:
    FakeBootloader() = default;
    ~FakeBootloader();

    /// Starts socat and the peer with its options ("--mode", "radio-normal", ...); false with errorString set.
    bool start(const QStringList &options = {});
    void stop();
    /// The board unplugged: the peer stops and the station's terminal goes.
    void pull();
    QString stationPort() const { return _pty.locationA(); }
    QString errorString() const { return _error; }

    /// The requests logged so far, each "<baud> <request>".
    QStringList log() const;
    /// The requests without their baud rates.
    QStringList requests() const;

private:
    SerialPtyPair _pty;
    QProcess _peer;
    QTemporaryDir _dir;
    QString _error;
};
