#pragma once

#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTemporaryDir>

// Two connected pseudo terminals made by socat, reached through links named "a" and "b" in a temporary directory;
// or, bridged, terminal "a" alone joined to another socat address (a TCP server of a test peer, for instance).
class SerialPtyPair
{
public:
    SerialPtyPair();
    ~SerialPtyPair();

    /// False when socat did not start or made no terminals in time.
    bool start();
    /// Terminal "a" joined to the socat address (such as "tcp:127.0.0.1:5760"); false as start().
    bool startBridge(const QString &address);
    /// Ends socat: both terminals go, as a device unplugged.
    void stop();
    QString locationA() const { return _dir.filePath(QStringLiteral("a")); }
    QString locationB() const { return _dir.filePath(QStringLiteral("b")); }
    QString errorString() const { return _error; }

private:
    /// Runs socat on these addresses and waits until the terminal links exist.
    bool _start(const QStringList &addresses, const QStringList &links);
    static QString _terminal(const QString &link);

    QTemporaryDir _dir;
    QProcess _socat;
    QString _error;
};
