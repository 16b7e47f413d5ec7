/*
 * Presents a list of facts as rows of number, name and value. appendFact() adds a row and listens
 * to the fact, _onValueChanged() turns the fact's signal into a refresh of its value cell, and
 * clear() removes both rows and connections. Values are read from the fact at each data() call,
 * and a fact destroyed while listed leaves a row of empty cells.
 */
#include "TableDataModel.h"

#include "DroneCanFact.h"

TableDataModel::TableDataModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int TableDataModel::rowCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : int(_facts.size());
}

int TableDataModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() || _facts.isEmpty() ? 0 : columns;
}

QHash<int, QByteArray> TableDataModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}};
}

QVariant TableDataModel::data(const QModelIndex &index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= _facts.size() || index.column() >= columns) {
        return QString();
    }
    const DroneCanFact *fact = _facts.at(index.row());
    if (!fact) {
        return QString();
    }
    QVariant value;
    switch (index.column()) {
    case 0:
        // Counts from 0 and comes from the position alone, so nothing has to be stored or
        // renumbered.
        return index.row();
    case 1:
        value = fact->name();
        break;
    // Column 2. The value keeps its own type; just an invalid, null or empty one is turned into an
    // empty text below.
    default:
        value = fact->value();
        break;
    }
    if (!value.isValid() || value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty())) {
        return QString();
    }
    return value;
}

void TableDataModel::appendFact(DroneCanFact *fact)
{
    if (!fact) {
        return;
    }
    // Qt wants the final row numbers before the list grows: with 5 facts held, the new row is 5.
    const int row = int(_facts.size());
    beginInsertRows(QModelIndex(), row, row);
    _facts.append(fact);
    endInsertRows();
    emit layoutChanged();
    (void)connect(fact, &DroneCanFact::valueChanged, this, &TableDataModel::_onValueChanged);
    (void)connect(fact, &DroneCanFact::minChanged, this, &TableDataModel::_onMinChanged);
    (void)connect(fact, &DroneCanFact::maxChanged, this, &TableDataModel::_onMaxChanged);
    (void)connect(fact, &DroneCanFact::defaultValueChanged, this, &TableDataModel::_onDefaultValueChanged);
}

void TableDataModel::clear()
{
    beginResetModel();
    for (const QPointer<DroneCanFact> &fact : std::as_const(_facts)) {
        if (fact) {
            // The facts can live on after the reset, and their signals must no longer reach this
            // model.
            fact->disconnect(this);
        }
    }
    _facts.clear();
    endResetModel();
    emit layoutChanged();
}

void TableDataModel::_onValueChanged()
{
    // The row is looked up at each signal because the fact does not know its position; -1 means it
    // is not listed.
    const int row = int(_facts.indexOf(qobject_cast<DroneCanFact *>(sender())));
    if (row >= 0) {
        const QModelIndex cell = index(row, 2);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
}

// The table shows none of these.
void TableDataModel::_onMinChanged() {}
void TableDataModel::_onMaxChanged() {}
void TableDataModel::_onDefaultValueChanged() {}
