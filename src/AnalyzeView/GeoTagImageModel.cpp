/*
 * Keeps one row per image in a flat list and tells attached views about each change. Rows are
 * appended as Pending, then altered by row number as a run proceeds, and dropped together by
 * clear. Setters ignore rows out of range and values that change nothing, so views are not
 * refreshed without need.
 */
#include "GeoTagImageModel.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QFileInfo>

GeoTagImageModel::GeoTagImageModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

QString GeoTagImageModel::statusText(int status)
{
    // Indexed by status, so the order must follow the Status enum. The macro marks the texts for
    // translation; the lookup happens on each call and so follows the current language.
    static const char *const texts[] = {
        QT_TRANSLATE_NOOP("GeoTagImageModel", "Pending"),  QT_TRANSLATE_NOOP("GeoTagImageModel", "Processing"),
        QT_TRANSLATE_NOOP("GeoTagImageModel", "Tagged"),   QT_TRANSLATE_NOOP("GeoTagImageModel", "Skipped"),
        QT_TRANSLATE_NOOP("GeoTagImageModel", "Failed"),
    };
    if (status < Pending || status > Failed) {
        return QString();
    }
    return QCoreApplication::translate("GeoTagImageModel", texts[status]);
}

void GeoTagImageModel::addImage(const QString &filePath)
{
    const int row = int(_rows.size());
    // Views must be told before the list changes, with the row it will have: the old size.
    beginInsertRows(QModelIndex(), row, row);
    _rows.append({filePath, QFileInfo(filePath).fileName(), Pending, QString(), QGeoCoordinate()});
    endInsertRows();
    emit countChanged();
}

void GeoTagImageModel::clear()
{
    // Clearing an empty model sends no reset and no countChanged.
    if (_rows.isEmpty()) {
        return;
    }
    beginResetModel();
    _rows.clear();
    endResetModel();
    emit countChanged();
}

void GeoTagImageModel::setStatus(int row, Status status, const QString &errorMessage)
{
    if (row < 0 || row >= _rows.size()) {
        return;
    }
    Row &entry = _rows[row];
    if (entry.status == status && entry.errorMessage == errorMessage) {
        return;
    }
    entry.status = status;
    entry.errorMessage = errorMessage;
    const QModelIndex changed = index(row);
    // Three roles are named because the status text is derived from the status.
    emit dataChanged(changed, changed, {StatusRole, StatusStringRole, ErrorMessageRole});
}

void GeoTagImageModel::setCoordinate(int row, const QGeoCoordinate &coordinate)
{
    if (row < 0 || row >= _rows.size() || _rows[row].coordinate == coordinate) {
        return;
    }
    _rows[row].coordinate = coordinate;
    const QModelIndex changed = index(row);
    emit dataChanged(changed, changed, {CoordinateRole});
}

// The parent is ignored, as the list has no nested rows.
int GeoTagImageModel::rowCount(const QModelIndex &) const
{
    return int(_rows.size());
}

QVariant GeoTagImageModel::data(const QModelIndex &index, int role) const
{
    // Rejects an invalid index and one that outlived its row, for example after clear.
    if (!index.model() || index.row() < 0 || index.column() < 0 || index.row() >= _rows.size()) {
        return {};
    }
    const Row &row = _rows.at(index.row());
    switch (role) {
    case FileNameRole:
        return row.fileName;
    case FilePathRole:
        return row.filePath;
    case StatusRole:
        return row.status;
    case StatusStringRole:
        return statusText(row.status);
    case ErrorMessageRole:
        return row.errorMessage;
    // QVariant has no built-in constructor for a coordinate, so it is wrapped as a metatype.
    case CoordinateRole:
        return QVariant::fromValue(row.coordinate);
    default:
        return {};
    }
}

QHash<int, QByteArray> GeoTagImageModel::roleNames() const
{
    return {
        {FileNameRole, "fileName"},         {FilePathRole, "filePath"},         {StatusRole, "status"},
        {StatusStringRole, "statusString"}, {ErrorMessageRole, "errorMessage"}, {CoordinateRole, "coordinate"},
    };
}
