#include "UrlFactory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QTextStream>

// Prints every provider's hash key and tile hashes, one line per provider, for comparison across processes.
int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QTextStream out(stdout);
    for (const QString &type : UrlFactory::getProviderTypes()) {
        const int mapId = UrlFactory::getQtMapIdFromProviderType(type);
        out << type << '\t' << UrlFactory::hashFromProviderType(type) << '\t' << UrlFactory::getTileHash(type, 1234, 5678, 12)
            << '\t' << UrlFactory::getTileHash(mapId, 1234, 5678, 12) << '\n';
    }
    return 0;
}
