#include "SITLPortProbe.h"

#include <QtCore/QFile>

namespace Mrv {

namespace {

// "0100007F:31E2" → 0x31E2
int portOf(const QByteArray &address)
{
    const int colon = address.lastIndexOf(':');
    bool ok = false;
    const int port = colon < 0 ? -1 : address.mid(colon + 1).toInt(&ok, 16);
    return ok ? port : -1;
}

} // namespace

bool SITLPortProbe::isPortInUse(quint16 port)
{
    for (const char *table : {"/proc/net/tcp", "/proc/net/tcp6"}) {
        QFile file(QString::fromLatin1(table));
        if (!file.open(QIODevice::ReadOnly)) {
            continue;
        }
        (void)file.readLine(); // header
        while (!file.atEnd()) {
            const QList<QByteArray> fields = file.readLine().simplified().split(' ');
            // A socket bound to the port, except one that only waits out its close (TIME_WAIT 06, CLOSE 07),
            // which does not stop a listener that reuses addresses.
            if (fields.size() > 3 && portOf(fields.at(1)) == port && fields.at(3) != "06" && fields.at(3) != "07") {
                return true;
            }
        }
    }
    return false;
}

} // namespace Mrv
