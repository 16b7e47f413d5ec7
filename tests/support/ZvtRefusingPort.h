#pragma once

#include <QtCore/QtGlobal>

namespace ZvtTest {

/// A TCP port on 127.0.0.1 that refuses every connection for this object's life: a socket bound to it that does
/// not listen. A port probed with a server and closed again is free for any program to take meanwhile (another
/// test's server, or a connect's own source port, which then answers itself); this one is held.
class ZvtRefusingPort
{
public:
    ZvtRefusingPort();
    ~ZvtRefusingPort();
    ZvtRefusingPort(const ZvtRefusingPort &) = delete;
    ZvtRefusingPort &operator=(const ZvtRefusingPort &) = delete;

    /// The port; 0 when no socket could be bound.
    quint16 port() const { return _port; }

private:
    int _fd = -1;
    quint16 _port = 0;
};

} // namespace ZvtTest
