/*
 * Keeps a list of facts as rows of ready-made cells and tells attached views about each change. A
 * single insert or clear announces itself; between beginReset() and endReset(), clear() stays
 * silent and the closing call reports the final row count. Readers get cells through data() or the
 * fact itself through factAt().
 */
#include "ParameterTableModel.h"

#include "Fact.h"

#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(ParameterTableModelLog, "zvt.qmlcontrols.parametertablemodel")

ParameterTableModel::ParameterTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int ParameterTableModel::rowCount(const QModelIndex &) const
{
    return int(_rows.size());
}

int ParameterTableModel::columnCount(const QModelIndex &) const
{
    return ColumnCount;
}

QVariant ParameterTableModel::data(const QModelIndex &index, int role) const
{
    // The model check also turns away an index from another model, such as a proxy, whose row
    // could mean a different fact here.
    if (!index.isValid() || index.model() != this || index.row() < 0 || index.column() < 0 ||
        index.row() >= _rows.size() || index.column() >= ColumnCount) {
        return QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
        return _rows.at(index.row()).at(index.column());
    case FactRole:
        // The fact is returned whatever column was asked for, so a delegate in any column can
        // reach it.
        return _rows.at(index.row()).at(1);
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> ParameterTableModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {FactRole, "fact"}};
}

Fact *ParameterTableModel::factAt(int row) const
{
    if (row < 0 || row >= _rows.size()) {
        qCWarning(ParameterTableModelLog) << "Invalid row row:rowCount" << row << _rows.size() << Q_FUNC_INFO;
        return nullptr;
    }
    return _rows.at(row).at(1).value<Fact *>();
}

// The fact must not be null, as its name is read at once.
void ParameterTableModel::insert(int row, Fact *fact)
{
    const int count = int(_rows.size());
    if (row < 0 || row > count) {
        qCWarning(ParameterTableModelLog) << "Invalid row row:rowCount" << row << count << Q_FUNC_INFO;
        // With 3 rows, row 5 becomes 3 and appends, while -1 becomes 0.
        row = qBound(0, row, count);
    }
    // The row holds only a pointer to the fact, so the fact must outlive it.
    const QList<QVariant> cells{fact->name(), QVariant::fromValue(fact), fact->shortDescription()};
    beginInsertRows(QModelIndex(), row, row);
    _rows.insert(row, cells);
    endInsertRows();
    emit rowCountChanged(int(_rows.size()));
}

void ParameterTableModel::clear()
{
    // The enclosing reset already covers the change; a second one must not be nested in it.
    if (_externalReset) {
        _rows.clear();
        return;
    }
    beginResetModel();
    _rows.clear();
    endResetModel();
    emit rowCountChanged(0);
}

void ParameterTableModel::beginReset()
{
    if (_externalReset) {
        qCWarning(ParameterTableModelLog) << "ParameterTableModel::beginReset already set";
    }
    _externalReset = true;
    beginResetModel();
}

void ParameterTableModel::endReset()
{
    if (!_externalReset) {
        qCWarning(ParameterTableModelLog) << "ParameterTableModel::endReset begin not set";
    }
    _externalReset = false;
    endResetModel();
    emit rowCountChanged(int(_rows.size()));
}
