#include "FileSystemTableModel.h"

#include "FileSystemNode.h"

namespace {

const QString kEmptyText = QLatin1String("");

} // namespace

FileSystemTableModel::FileSystemTableModel(QObject *parent)
    : QAbstractTableModel(parent)
{
}

FileSystemTableModel::~FileSystemTableModel()
{
    _disconnectAll();
}

QString FileSystemTableModel::formatFileSize(quint64 bytes)
{
    static const char *const units[] = {"B", "KB", "MB", "GB", "TB"};
    constexpr int lastUnit = 4;
    double value = double(bytes);
    int unit = 0;
    while (value >= 1024.0 && unit < lastUnit) {
        value /= 1024.0;
        unit++;
    }
    return QStringLiteral("%1 %2").arg(QString::number(value, 'f', 2), QLatin1String(units[unit]));
}

void FileSystemTableModel::setCurrentNode(FileSystemNode *node)
{
    if (node == _currentNode) {
        return;
    }
    beginResetModel();
    if (_currentNode) {
        for (int i = 0; i < _currentNode->childCount(); ++i) {
            _currentNode->child(i)->setIsSelected(false);
        }
    }
    _disconnectAll();
    _setSelectedCount(0);
    _setSelectedFileSize(QString());
    _currentNode = node;
    if (node) {
        _nodeConnections = {
            connect(node, &FileSystemNode::childCountChanged, this, &FileSystemTableModel::_currentNodeChildCountChanged),
            connect(node, &FileSystemNode::childAboutToBeInserted, this, &FileSystemTableModel::_onChildAboutToBeInserted),
            connect(node, &FileSystemNode::childInserted, this, &FileSystemTableModel::_onChildInserted),
            connect(node, &FileSystemNode::childrenAboutToBeRemoved, this,
                    &FileSystemTableModel::_onChildrenAboutToBeRemoved),
            connect(node, &FileSystemNode::childrenRemoved, this, &FileSystemTableModel::_onChildrenRemoved),
            connect(node, &FileSystemNode::childrenAboutToBeReordered, this,
                    &FileSystemTableModel::_onChildrenAboutToBeReordered),
            connect(node, &FileSystemNode::childrenReordered, this, &FileSystemTableModel::_onChildrenReordered),
        };
        for (int i = 0; i < node->childCount(); ++i) {
            _connectChild(node->child(i));
        }
    }
    endResetModel();
    _emitLayoutChanged();
}

void FileSystemTableModel::_connectChild(FileSystemNode *child)
{
    QList<QMetaObject::Connection> &connections = _childConnections[child];
    for (auto signal : {&FileSystemNode::filePathChanged, &FileSystemNode::fileNameChanged, &FileSystemNode::sizeChanged,
                        &FileSystemNode::lastModifiedChanged}) {
        connections.append(connect(child, signal, this, &FileSystemTableModel::_dataChanged));
    }
}

void FileSystemTableModel::_disconnectChild(FileSystemNode *child)
{
    for (const QMetaObject::Connection &connection : _childConnections.take(child)) {
        disconnect(connection);
    }
}

void FileSystemTableModel::_disconnectAll()
{
    for (const QMetaObject::Connection &connection : std::as_const(_nodeConnections)) {
        disconnect(connection);
    }
    _nodeConnections.clear();
    for (const QList<QMetaObject::Connection> &connections : std::as_const(_childConnections)) {
        for (const QMetaObject::Connection &connection : connections) {
            disconnect(connection);
        }
    }
    _childConnections.clear();
}

int FileSystemTableModel::rowCount(const QModelIndex &parent) const
{
    return (parent.isValid() || !_currentNode) ? 0 : _currentNode->childCount();
}

int FileSystemTableModel::columnCount(const QModelIndex &parent) const
{
    return (parent.isValid() || !_currentNode) ? 0 : kColumnCount;
}

QVariant FileSystemTableModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || !_currentNode || index.row() < 0 || index.row() >= _currentNode->childCount()
        || index.column() < 0 || index.column() >= kColumnCount) {
        return kEmptyText;
    }
    const FileSystemNode *node = _currentNode->child(index.row());
    switch (role) {
    case IsDirRole:
        return node->isDir();
    case kIsSelectedRole:
        return node->isSelected();
    case Qt::DisplayRole: {
        QString text;
        switch (index.column()) {
        case 0:
            text = node->fileName();
            break;
        case 1:
            text = node->isDir() ? QString() : formatFileSize(node->size());
            break;
        default:
            text = node->type();
            break;
        }
        return text.isEmpty() ? kEmptyText : text;
    }
    default:
        return QVariant();
    }
}

QHash<int, QByteArray> FileSystemTableModel::roleNames() const
{
    return {{Qt::DisplayRole, "display"}, {kIsSelectedRole, "isSelected"}, {IsDirRole, "isDir"}};
}

void FileSystemTableModel::setIsSelected(int row, bool isSelected, bool exclusion)
{
    if (!_currentNode || row < 0 || row >= _currentNode->childCount()) {
        return;
    }
    bool deselected = false;
    if (exclusion) {
        for (int i = 0; i < _currentNode->childCount(); ++i) {
            FileSystemNode *child = _currentNode->child(i);
            if (child->isSelected()) {
                child->setIsSelected(false);
                deselected = true;
            }
        }
    }
    FileSystemNode *child = _currentNode->child(row);
    if (child->isSelected() != isSelected) {
        child->setIsSelected(isSelected);
    } else if (!deselected) {
        return;
    }
    _updateSelectedInfo();
    emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1), {kIsSelectedRole});
    _emitLayoutChanged();
}

void FileSystemTableModel::selectedAll(bool selected)
{
    if (!_currentNode) {
        return;
    }
    bool changed = false;
    for (int i = 0; i < _currentNode->childCount(); ++i) {
        FileSystemNode *child = _currentNode->child(i);
        if (child->isSelected() != selected) {
            child->setIsSelected(selected);
            changed = true;
        }
    }
    if (changed) {
        _updateSelectedInfo();
        emit dataChanged(index(0, 0), index(rowCount() - 1, kColumnCount - 1), {kIsSelectedRole});
        _emitLayoutChanged();
    }
}

QString FileSystemTableModel::filePath() const
{
    return _currentNode ? _currentNode->filePath() : QString();
}

FileSystemNode *FileSystemTableModel::_firstSelected() const
{
    if (_currentNode) {
        for (int i = 0; i < _currentNode->childCount(); ++i) {
            if (_currentNode->child(i)->isSelected()) {
                return _currentNode->child(i);
            }
        }
    }
    return nullptr;
}

QString FileSystemTableModel::selectedFilePath() const
{
    const FileSystemNode *node = _firstSelected();
    return node ? node->filePath() : QString();
}

QString FileSystemTableModel::selectedFileName() const
{
    const FileSystemNode *node = _firstSelected();
    return node ? node->fileName() : QString();
}

void FileSystemTableModel::_updateSelectedInfo()
{
    int count = 0;
    bool withDirectory = false;
    float bytes = 0.0f;
    if (_currentNode) {
        for (int i = 0; i < _currentNode->childCount(); ++i) {
            const FileSystemNode *child = _currentNode->child(i);
            if (!child->isSelected()) {
                continue;
            }
            count++;
            if (child->isDir()) {
                withDirectory = true;
            } else {
                bytes += float(child->size());
            }
        }
    }
    _setSelectedCount(count);
    _setSelectedFileSize(withDirectory ? QString() : formatFileSize(quint64(bytes)));
}

void FileSystemTableModel::_setSelectedCount(int count)
{
    if (_selectedCount != count) {
        _selectedCount = count;
        emit selectedCountChanged();
    }
}

void FileSystemTableModel::_setSelectedFileSize(const QString &size)
{
    if (_selectedFileSize != size) {
        _selectedFileSize = size;
        emit selectedFileSizeChanged();
    }
}

void FileSystemTableModel::_emitLayoutChanged()
{
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

void FileSystemTableModel::_dataChanged()
{
    auto *child = qobject_cast<FileSystemNode *>(sender());
    if (child && _currentNode && child->parentNode() == _currentNode) {
        const int row = child->row();
        if (row >= 0) {
            emit dataChanged(index(row, 0), index(row, kColumnCount - 1));
        }
    }
    _emitLayoutChanged();
}

void FileSystemTableModel::_currentNodeChildCountChanged()
{
    _updateSelectedInfo();
    _emitLayoutChanged();
}

void FileSystemTableModel::_onChildAboutToBeInserted(FileSystemNode *, int row)
{
    beginInsertRows(QModelIndex(), row, row);
}

void FileSystemTableModel::_onChildInserted(FileSystemNode *child)
{
    endInsertRows();
    _connectChild(child);
}

void FileSystemTableModel::_onChildrenAboutToBeRemoved(int first, int last)
{
    for (int i = first; i <= last; ++i) {
        _disconnectChild(_currentNode->child(i));
    }
    beginRemoveRows(QModelIndex(), first, last);
}

void FileSystemTableModel::_onChildrenRemoved()
{
    endRemoveRows();
}

void FileSystemTableModel::_onChildrenAboutToBeReordered()
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    _reorderedNodes.clear();
    for (const QModelIndex &index : persistentIndexList()) {
        _reorderedNodes.append(_currentNode->child(index.row()));
    }
}

void FileSystemTableModel::_onChildrenReordered()
{
    const QModelIndexList before = persistentIndexList();
    for (qsizetype i = 0; i < before.size() && i < _reorderedNodes.size(); ++i) {
        const FileSystemNode *node = _reorderedNodes.at(i);
        changePersistentIndex(before.at(i), node ? index(node->row(), before.at(i).column()) : QModelIndex());
    }
    _reorderedNodes.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
