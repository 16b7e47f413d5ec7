// KML and SHP files imported as a polygon or a polyline (the plan view's geofence, survey and corridor imports).
#include "FuzzInput.h"
#include "ShapeFileHelper.h"
#include "ZvtFuzz.h"

#include <QtPositioning/QGeoCoordinate>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    return ZvtFuzz::startApplication(argc, argv);
}

// The first byte picks KML or SHP (bit 0) and polygon or polyline (bit 1). A SHP input is the .prj and the .shx
// beside it (each a length byte and the file), then the .shp.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    FuzzInput input(data, size);
    const uint8_t pick = input.u8();
    QString path;
    if (pick & 1) {
        (void)ZvtFuzz::writeFile(QStringLiteral("fuzz.prj"), input.bytes(input.u8()));
        (void)ZvtFuzz::writeFile(QStringLiteral("fuzz.shx"), input.bytes(input.u8()));
        path = ZvtFuzz::writeFile(QStringLiteral("fuzz.shp"), input.rest());
    } else {
        path = ZvtFuzz::writeFile(QStringLiteral("fuzz.kml"), input.rest());
    }
    QString errorString;
    QList<QGeoCoordinate> vertices;
    (void)ShapeFileHelper::determineShapeType(path, errorString);
    if (pick & 2) {
        (void)ShapeFileHelper::loadPolylineFromFile(path, vertices, errorString);
    } else {
        (void)ShapeFileHelper::loadPolygonFromFile(path, vertices, errorString);
    }
    return 0;
}
