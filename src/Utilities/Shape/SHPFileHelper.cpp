/*
 * Loads a single-part polygon or polyline from a shape file through shapelib and turns its points
 * into geographic coordinates. validateSHPFiles reads the .prj file first, since its zone number
 * decides how x and y are to be understood; loadShape then opens the file, and loadVertices or
 * determineShapeType uses the handle and closes it. errorString is cleared by validateSHPFiles and
 * later serves as the success flag in loadVertices, so a failing step there must fill it.
 */
#include "SHPFileHelper.h"
#include "ZvtGeo.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFile>
#include <QtCore/QRegularExpression>
#include <QtCore/QTextStream>

#include <cmath>

ZVT_LOGGING_CATEGORY(SHPFileHelperLog, "zvt.utilities.shpfilehelper")

namespace {

QString shpLoadFailed(const QString &reason)
{
    return QCoreApplication::translate("SHPFileHelper", "SHP file load failed. %1").arg(reason);
}

// Looks the text up when called; the strings in the ShapeKind tables are only marked by
// QT_TRANSLATE_NOOP and get translated here.
QString shpTr(const char *text)
{
    return QCoreApplication::translate("SHPFileHelper", text);
}

// What differs between the two loaders: the shape type to accept, the untranslated error texts and
// whether the vertices form a ring. loadVertices does the rest for both.
struct ShapeKind {
    int shpType;
    const char *notThisType;
    const char *readFailed;
    const char *multiPart;
    bool isPolygon;
};

const ShapeKind kPolygonKind = {SHPT_POLYGON, QT_TRANSLATE_NOOP("SHPFileHelper", "File does not contain a polygon."),
                                QT_TRANSLATE_NOOP("SHPFileHelper", "Failed to read polygon object."),
                                QT_TRANSLATE_NOOP("SHPFileHelper", "Only single part polygons are supported."), true};
const ShapeKind kPolylineKind = {SHPT_ARC, QT_TRANSLATE_NOOP("SHPFileHelper", "File does not contain a polyline."),
                                 QT_TRANSLATE_NOOP("SHPFileHelper", "Failed to read polyline object."),
                                 QT_TRANSLATE_NOOP("SHPFileHelper", "Only single part polylines are supported."), false};

bool loadVertices(const QString &shpFile, const ShapeKind &kind, QList<QGeoCoordinate> &vertices, QString &errorString)
{
    vertices.clear();
    int utmZone = 0;
    bool utmSouthernHemisphere = false;
    SHPHandle shpHandle = SHPFileHelper::loadShape(shpFile, &utmZone, &utmSouthernHemisphere, errorString);
    if (!shpHandle) {
        return false;
    }

    int cEntities = 0;
    int shapeType = 0;
    SHPGetInfo(shpHandle, &cEntities, &shapeType, nullptr, nullptr);
    SHPObject *shpObject = nullptr;
    // The chain stops at the first failure, and shpObject is assigned only if the type fits. The
    // type must match exactly, so the Z and M variants, which have codes of their own, are turned
    // down. shapelib gives null for a record that does not exist, so a file without entities ends
    // as a read failure.
    if (shapeType != kind.shpType) {
        errorString = shpLoadFailed(shpTr(kind.notThisType));
    } else if (!(shpObject = SHPReadObject(shpHandle, 0))) {
        errorString = shpLoadFailed(shpTr(kind.readFailed));
    } else if (shpObject->nParts != 1) {
        errorString = shpLoadFailed(shpTr(kind.multiPart));
    } else {
        for (int i = 0; i < shpObject->nVertices; i++) {
            const double x = shpObject->padfX[i];
            const double y = shpObject->padfY[i];
            QGeoCoordinate coord;
            // Tested first because comparisons with NaN are false, so the range check below would
            // let it through.
            if (!std::isfinite(x) || !std::isfinite(y)) {
                errorString = shpLoadFailed(shpTr("Vertex %1 is not a number.").arg(i));
                break;
            }
            // Zone 0 means x and y are longitude and latitude in degrees; otherwise they are
            // easting and northing in metres.
            if (utmZone != 0) {
                if (!ZvtGeo::convertUTMToGeo(x, y, utmZone, utmSouthernHemisphere, coord)) {
                    errorString = shpLoadFailed(shpTr("Vertex %1 is not a valid UTM coordinate: %2, %3").arg(i).arg(x).arg(y));
                    break;
                }
            } else if (std::fabs(y) > 90.0 || std::fabs(x) > 180.0) {
                errorString = shpLoadFailed(shpTr("Vertex %1 is not a valid geographic coordinate: %2, %3").arg(i).arg(x).arg(y));
                break;
            } else {
                coord = QGeoCoordinate(y, x);
            }
            vertices.append(coord);
        }

        if (errorString.isEmpty() && kind.isPolygon) {
            ShapeFileHelper::removeClosingVertices(vertices);
            qsizetype i = 0;
            // Thins out neighbouring vertices closer than duplicateVertexDistance. After a removal
            // i stays, so the kept vertex meets its next neighbour: with A, A', A'' close
            // together, the list A, A', A'', B, C becomes A, B, C. count() is signed, so an empty
            // list gives a bound of -2 and no pass.
            while (i < vertices.count() - 2) {
                if (vertices[i].distanceTo(vertices[i + 1]) < ShapeFileHelper::duplicateVertexDistance) {
                    vertices.removeAt(i + 1);
                } else {
                    i++;
                }
            }
        }
    }

    // Once the file is open, success and failure both come through here: the object is freed, the
    // handle closed, and vertices read before an error are dropped, so the caller does not get a
    // partial shape.
    if (shpObject) {
        SHPDestroyObject(shpObject);
    }
    SHPClose(shpHandle);
    if (!errorString.isEmpty()) {
        vertices.clear();
    }
    return errorString.isEmpty();
}

} // namespace

namespace SHPFileHelper {

void errorHook(const char *message)
{
    qCWarning(SHPFileHelperLog) << "SHP Error:" << message;
}

bool validateSHPFiles(const QString &shpFile, int *utmZone, bool *utmSouthernHemisphere, QString &errorString)
{
    *utmZone = 0;
    *utmSouthernHemisphere = false;
    errorString.clear();

    if (!shpFile.endsWith(QLatin1String(".shp"))) {
        errorString = shpLoadFailed(shpTr("File is not a .shp file: %1").arg(shpFile));
        return false;
    }

    // Swaps the last four characters: "field.shp" leads to "field.prj".
    const QString prjFilename = shpFile.left(shpFile.length() - 4) + QStringLiteral(".prj");
    QFile prjFile(prjFilename);
    if (!prjFile.exists()) {
        errorString = shpLoadFailed(shpTr("File not found: %1").arg(prjFilename));
        return false;
    }
    if (!prjFile.open(QIODevice::ReadOnly | QIODevice::Text)) {
        errorString = shpLoadFailed(shpTr("PRJ file open failed: %1").arg(prjFile.errorString()));
        return false;
    }

    QTextStream strm(&prjFile);
    // Only the first line is looked at, so the projection name has to stand at its very start.
    const QString line = strm.readLine();
    if (line.startsWith(QLatin1String("GEOGCS[\"GCS_WGS_1984\","))) {
        *utmZone = 0;
        *utmSouthernHemisphere = false;
    } else if (line.startsWith(QLatin1String("PROJCS[\"WGS_1984_UTM_Zone_"))) {
        // Captures the zone digits and the hemisphere letter: a name ending in Zone_32N gives 32
        // and N. The pattern would also take 00 or 61 to 99, hence the range check below.
        static const QRegularExpression regEx(QStringLiteral("^PROJCS\\[\"WGS_1984_UTM_Zone_(\\d{1,2})([NS])"));
        const QRegularExpressionMatch match = regEx.match(line);
        if (match.hasMatch() && match.lastCapturedIndex() == 2) {
            bool ok = false;
            const int zone = match.captured(1).toInt(&ok);
            if (ok && zone >= 1 && zone <= 60) {
                *utmZone = zone;
                *utmSouthernHemisphere = (match.captured(2) == QLatin1String("S"));
            }
        }
        // Still 0 when the pattern or the range check failed, as a valid zone is at least 1.
        if (*utmZone == 0) {
            errorString = shpLoadFailed(shpTr("UTM projection is not in supported format. Must be PROJCS[\"WGS_1984_UTM_Zone_##N/S"));
        }
    } else {
        errorString = shpLoadFailed(shpTr("Only WGS84 or UTM projections are supported."));
    }
    return errorString.isEmpty();
}

SHPHandle loadShape(const QString &shpFile, int *utmZone, bool *utmSouthernHemisphere, QString &errorString)
{
    if (!validateSHPFiles(shpFile, utmZone, utmSouthernHemisphere, errorString)) {
        return nullptr;
    }

    SAHooks sHooks{};
    SASetupDefaultHooks(&sHooks);
    // Set after SASetupDefaultHooks, which fills in the error hook as well and would overwrite it.
    sHooks.Error = errorHook;

    SHPHandle shpHandle = SHPOpenLL(shpFile.toUtf8().constData(), "rb", &sHooks);
    if (!shpHandle) {
        errorString = shpLoadFailed(shpTr("SHPOpen failed."));
    }
    return shpHandle;
}

ShapeFileHelper::ShapeType determineShapeType(const QString &shpFile, QString &errorString)
{
    int utmZone = 0;
    bool utmSouthernHemisphere = false;
    SHPHandle shpHandle = loadShape(shpFile, &utmZone, &utmSouthernHemisphere, errorString);
    if (!shpHandle) {
        return ShapeFileHelper::Error;
    }

    ShapeFileHelper::ShapeType shapeType = ShapeFileHelper::Error;
    int cEntities = 0;
    int type = 0;
    SHPGetInfo(shpHandle, &cEntities, &type, nullptr, nullptr);
    qCDebug(SHPFileHelperLog) << "SHPGetInfo" << shpHandle << cEntities << type;
    // Exactly one entity is accepted; the other outcomes fill errorString and leave the result at
    // Error. All branches meet again at the SHPClose below.
    if (cEntities == 0) {
        errorString = shpLoadFailed(shpTr("No entities found."));
    } else if (cEntities != 1) {
        errorString = shpLoadFailed(shpTr("More than one entity found."));
    } else if (type == SHPT_POLYGON) {
        shapeType = ShapeFileHelper::Polygon;
    } else if (type == SHPT_ARC) {
        shapeType = ShapeFileHelper::Polyline;
    } else {
        errorString = shpLoadFailed(shpTr("No supported types found."));
    }
    SHPClose(shpHandle);
    return shapeType;
}

bool loadPolygonFromFile(const QString &shpFile, QList<QGeoCoordinate> &vertices, QString &errorString)
{
    return loadVertices(shpFile, kPolygonKind, vertices, errorString);
}

bool loadPolylineFromFile(const QString &shpFile, QList<QGeoCoordinate> &vertices, QString &errorString)
{
    return loadVertices(shpFile, kPolylineKind, vertices, errorString);
}

} // namespace SHPFileHelper
