#pragma once

#include <QtCore/QtGlobal>

namespace Mrv {

// Whether a TCP port of this machine is taken: a socket of the kernel's tables (/proc/net/tcp and tcp6) bound
// to it, in place of a netstat listing.
class SITLPortProbe
{
public:
    static bool isPortInUse(quint16 port);
};

} // namespace Mrv
