/*
 * Front end for shape files that picks the KML or SHP reader by file extension and passes the call
 * on. The extension check clears errorString and, for an unknown extension, sets the message, so
 * the switch statements need only return failure in that case. The ring clean-up at the end is
 * shared by the polygon loaders of both readers.
 */
#include "ShapeFileHelper.h"
#include "KMLHelper.h"
#include "SHPFileHelper.h"

ShapeFileHelper::ShapeFileHelper(QObject *parent)
    : QObject(parent)
{
}

QStringList ShapeFileHelper::fileDialogKMLFilters() const
{
    // Built on the first call and then reused, so the text keeps the language active at that
    // moment.
    static const QStringList filters = {tr("KML Files (*.%1)").arg(QLatin1String(kmlFileExtension))};
    return filters;
}

QStringList ShapeFileHelper::fileDialogKMLOrSHPFilters() const
{
    static const QStringList filters = {
        tr("KML/SHP Files (*.%1 *.%2)").arg(QLatin1String(kmlFileExtension), QLatin1String(shpFileExtension))};
    return filters;
}

ShapeFileHelper::ShapeFileType ShapeFileHelper::getShapeFileType(const QString &file, QString &errorString)
{
    errorString.clear();
    // Upper and lower case matter in this comparison and the next.
    if (file.endsWith(QLatin1String(kmlFileExtension))) {
        return ShapeFileType::KML;
    }
    if (file.endsWith(QLatin1String(shpFileExtension))) {
        return ShapeFileType::SHP;
    }
    errorString = tr("Shape file load failed. %1")
                      .arg(tr("Unsupported file type. Only .%1 and .%2 are supported.")
                               .arg(QLatin1String(kmlFileExtension), QLatin1String(shpFileExtension)));
    return ShapeFileType::Unsupported;
}

ShapeFileHelper::ShapeType ShapeFileHelper::determineShapeType(const QString &file, QString &errorString)
{
    switch (getShapeFileType(file, errorString)) {
    case ShapeFileType::KML:
        return KMLHelper::determineShapeType(file, errorString);
    case ShapeFileType::SHP:
        return SHPFileHelper::determineShapeType(file, errorString);
    case ShapeFileType::Unsupported:
        break;
    }
    return Error;
}

bool ShapeFileHelper::loadPolygonFromFile(const QString &file, QList<QGeoCoordinate> &vertices, QString &errorString)
{
    // Emptied up front so that an unsupported file also leaves no old vertices behind.
    vertices.clear();
    switch (getShapeFileType(file, errorString)) {
    case ShapeFileType::KML:
        return KMLHelper::loadPolygonFromFile(file, vertices, errorString);
    case ShapeFileType::SHP:
        return SHPFileHelper::loadPolygonFromFile(file, vertices, errorString);
    case ShapeFileType::Unsupported:
        break;
    }
    return false;
}

bool ShapeFileHelper::loadPolylineFromFile(const QString &file, QList<QGeoCoordinate> &vertices, QString &errorString)
{
    vertices.clear();
    switch (getShapeFileType(file, errorString)) {
    case ShapeFileType::KML:
        return KMLHelper::loadPolylineFromFile(file, vertices, errorString);
    case ShapeFileType::SHP:
        return SHPFileHelper::loadPolylineFromFile(file, vertices, errorString);
    case ShapeFileType::Unsupported:
        break;
    }
    return false;
}

// Drops trailing vertices that repeat the first one, judged by distance and not equality, so small
// rounding differences do not matter. A, B, C, A becomes A, B, C; at three vertices it stops, so a
// ring is not cut below a triangle. The count is tested first, which also keeps last() and first()
// off an empty list.
void ShapeFileHelper::removeClosingVertices(QList<QGeoCoordinate> &vertices)
{
    while (vertices.count() > 3 && vertices.last().distanceTo(vertices.first()) < duplicateVertexDistance) {
        vertices.removeLast();
    }
}
