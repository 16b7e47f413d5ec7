#include "Simulator.h"

#include "ZvtGeo.h"

namespace Mrv {

namespace {

struct StructureRow
{
    const char *frame;
    Simulator::VehicleType vehicleType;
};

constexpr StructureRow kStructures[] = {
    {"plane", Simulator::PlaneVehicleType},  {"quadplane", Simulator::PlaneVehicleType},
    {"quad", Simulator::CopterVehicleType},  {"hexa", Simulator::CopterVehicleType},
    {"octa", Simulator::CopterVehicleType},  {"y6", Simulator::CopterVehicleType},
    {"octa-quad", Simulator::CopterVehicleType}, {"heli", Simulator::HeliVehicleType},
    {"rover", Simulator::RoverVehicleType},  {"sailboat", Simulator::RoverVehicleType},
};

bool knownStructure(int structure)
{
    return structure >= 0 && structure < int(std::size(kStructures));
}

} // namespace

QString sitlFrameName(int structure)
{
    return knownStructure(structure) ? QString::fromLatin1(kStructures[structure].frame) : QString();
}

QString sitlMergedParamFileName(int structure)
{
    return sitlFrameName(structure) + QStringLiteral("_merged.parm");
}

QString sitlDefaultParamsDir()
{
    return QStringLiteral("default_params");
}

QString sitlBinaryName(int vehicleType)
{
    switch (vehicleType) {
    case Simulator::CopterVehicleType:
        return QStringLiteral("ArduCopter");
    case Simulator::HeliVehicleType:
        return QStringLiteral("ArduHeli");
    case Simulator::RoverVehicleType:
        return QStringLiteral("ArduRover");
    case Simulator::PlaneVehicleType:
        return QStringLiteral("ArduPlane");
    default:
        return QString();
    }
}

QString sitlExecutableName(int vehicleType)
{
    const QString name = sitlBinaryName(vehicleType);
#ifdef Q_OS_WIN
    return name.isEmpty() ? name : name + QStringLiteral(".exe");
#else
    return name;
#endif
}

QString sitlInstalledBuildName(const QString &listedName)
{
    if (!listedName.endsWith(QLatin1String("elf"))) {
        return listedName;
    }
    QString name = listedName;
#ifdef Q_OS_WIN
    return name.replace(QLatin1String(".elf"), QLatin1String(".exe"));
#else
    return name.replace(QLatin1String(".elf"), QString());
#endif
}

Simulator::VehicleType sitlVehicleTypeOf(int structure)
{
    return knownStructure(structure) ? kStructures[structure].vehicleType : Simulator::CopterVehicleType;
}

QList<QGeoCoordinate> sitlInstancePositions(const QGeoCoordinate &home, int count, double spacing)
{
    QList<QGeoCoordinate> positions;
    if (count < 1) {
        return positions;
    }
    positions.append(home);
    for (int i = 2; i <= count; ++i) {
        int row = 1;
        while (i > row * (row + 1) / 2) {
            ++row;
        }
        const int place = i - row * (row - 1) / 2;
        const double north = -(row - 1) * spacing;
        const double east = (place - (row + 1) / 2.0) * spacing;
        QGeoCoordinate position;
        ZvtGeo::convertNedToGeo(north, east, 0, home, position);
        positions.append(position);
    }
    return positions;
}

} // namespace Mrv
