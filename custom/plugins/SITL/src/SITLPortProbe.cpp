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
            // A listener on the port (LISTEN 0A). The connections an ended simulator leaves (established or
            // closing) do not stop a new listener that reuses addresses, as the simulators' do.
            if (fields.size() > 3 && portOf(fields.at(1)) == port && fields.at(3) == "0A") {
                return true;
            }
        }
    }
    return false;
}

} // namespace Mrv
