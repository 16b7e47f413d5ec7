/*
 * Shows a list of node records as table cells and keeps views in step when a node changes.
 * appendNode() adds a row and connects to the node's signals; each signal leads to a slot that
 * knows its column, and _cellChanged() finds the row from the sender. Cell values are read from
 * the node at each data() call. A node destroyed while listed leaves a row of empty cells until
 * clear().
 */
#include "NodeInfoTableDataModel.h"

#include "DroneCanNodeInfo.h"

namespace {

// An invalid QVariant would reach QML as undefined; the view gets an empty text instead.
QVariant shown(const QVariant &value)
{
    if (!value.isValid() || value.isNull() || (value.typeId() == QMetaType::QString && value.toString().isEmpty())) {
        return QString();
    }
    return value;
}

} // namespace

NodeInfoTableDataModel::NodeInfoTableDataModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

int NodeInfoTableDataModel::rowCount(const QModelIndex &parent) const
{
    // A table has no child rows, so any valid parent gets 0.
    return parent.isValid() ? 0 : int(_nodes.size());
}

int NodeInfoTableDataModel::columnCount(const QModelIndex &parent) const
{
    // The count goes from 0 to 7 with the first node, which the row signals do not announce;
    // appendNode() and clear() send layoutChanged() after them.
    return parent.isValid() || _nodes.isEmpty() ? 0 : columns;
}

QHash<int, QByteArray> NodeInfoTableDataModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}};
}

QVariant NodeInfoTableDataModel::data(const QModelIndex &index, int role) const
{
    // The range test has to come before _nodes.at(), which must not be given a row outside the
    // list.
    if (role != Qt::DisplayRole || !index.isValid() || index.row() >= _nodes.size() || index.column() >= columns) {
        return QString();
    }
    const DroneCanNodeInfo *node = _nodes.at(index.row());
    if (!node) {
        return QString();
    }
    switch (index.column()) {
    case 0:
        return node->nodeId();
    case 1:
        return shown(node->name());
    case 2:
        return shown(node->mode());
    case 3:
        return shown(node->health());
    case 4:
        return shown(node->upTimeSec());
    case 5:
        return shown(node->softwareVersion());
    // This is column 6, since the test above lets no higher one through.
    default:
        return shown(node->hardwareVersion());
    }
}

void NodeInfoTableDataModel::appendNode(DroneCanNodeInfo *node)
{
    if (!node) {
        return;
    }
    // The new row goes to the end: with 3 nodes held, the inserted range is 3 to 3.
    const int row = int(_nodes.size());
    beginInsertRows(QModelIndex(), row, row);
    _nodes.append(node);
    endInsertRows();
    emit layoutChanged();
    (void)connect(node, &DroneCanNodeInfo::nodeIdChanged, this, &NodeInfoTableDataModel::_onNodeIdChanged);
    (void)connect(node, &DroneCanNodeInfo::nameChanged, this, &NodeInfoTableDataModel::_onNameChanged);
    (void)connect(node, &DroneCanNodeInfo::modeChanged, this, &NodeInfoTableDataModel::_onModeChanged);
    (void)connect(node, &DroneCanNodeInfo::healthChanged, this, &NodeInfoTableDataModel::_onHealthChanged);
    (void)connect(node, &DroneCanNodeInfo::uptimeSecChanged, this, &NodeInfoTableDataModel::_onUptimeSecChanged);
    (void)connect(node, &DroneCanNodeInfo::softwareVersionChanged, this,
                  &NodeInfoTableDataModel::_onSoftwareVersionChanged);
    (void)connect(node, &DroneCanNodeInfo::hardwareVersionChanged, this,
                  &NodeInfoTableDataModel::_onHardwareVersionChanged);
}

void NodeInfoTableDataModel::clear()
{
    beginResetModel();
    for (const QPointer<DroneCanNodeInfo> &node : std::as_const(_nodes)) {
        if (node) {
            // The nodes can outlive their rows. Left connected, a node would go on calling the
            // slots, and one appended again would call them twice for each change.
            node->disconnect(this);
        }
    }
    _nodes.clear();
    endResetModel();
    emit layoutChanged();
}

void NodeInfoTableDataModel::_cellChanged(int column)
{
    // sender() is set only while a slot runs for a signal, so this has to be called from the slots
    // below. A node that is not in the list gives -1 and is ignored.
    const int row = int(_nodes.indexOf(qobject_cast<DroneCanNodeInfo *>(sender())));
    if (row >= 0) {
        const QModelIndex cell = index(row, column);
        emit dataChanged(cell, cell, {Qt::DisplayRole});
    }
}

// The column numbers here have to match the cases in data(), or the wrong cell is refreshed.
void NodeInfoTableDataModel::_onNodeIdChanged() { _cellChanged(0); }
void NodeInfoTableDataModel::_onNameChanged() { _cellChanged(1); }
void NodeInfoTableDataModel::_onModeChanged() { _cellChanged(2); }
void NodeInfoTableDataModel::_onHealthChanged() { _cellChanged(3); }
void NodeInfoTableDataModel::_onUptimeSecChanged() { _cellChanged(4); }
void NodeInfoTableDataModel::_onSoftwareVersionChanged() { _cellChanged(5); }
void NodeInfoTableDataModel::_onHardwareVersionChanged() { _cellChanged(6); }
