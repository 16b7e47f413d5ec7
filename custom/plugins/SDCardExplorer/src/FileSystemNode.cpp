#include "FileSystemNode.h"

#include <QtCore/QStringList>

#include <algorithm>

FileSystemNode::FileSystemNode(const QString &name, bool isDir, quint64 size, FileSystemNode *parent)
    : QObject(nullptr)
    , _parent(parent)
    , _fileName(name)
    , _isDir(isDir)
    , _size(size)
{
    _updateFilePath();
}

FileSystemNode::~FileSystemNode()
{
    // Descendants go without announcements: whoever removes this node has announced it.
    qDeleteAll(_children);
}

FileSystemNode *FileSystemNode::child(int index) const
{
    return (index < 0 || index >= _children.size()) ? nullptr : _children.at(index);
}

int FileSystemNode::row() const
{
    return _parent ? int(_parent->_children.indexOf(const_cast<FileSystemNode *>(this))) : 0;
}

FileSystemNode *FileSystemNode::findChild(const QString &name, bool isDir) const
{
    // Directories are the first dirCount children, files the rest.
    const int begin = isDir ? 0 : _dirCount;
    const int end = isDir ? _dirCount : int(_children.size());
    for (int i = begin; i < end; ++i) {
        if (_children.at(i)->_fileName == name) {
            return _children.at(i);
        }
    }
    return nullptr;
}

bool FileSystemNode::lessThan(const FileSystemNode *a, const FileSystemNode *b)
{
    if (a->_isDir != b->_isDir) {
        return a->_isDir;
    }
    return QString::localeAwareCompare(a->_fileName, b->_fileName) < 0;
}

void FileSystemNode::appendChild(FileSystemNode *node)
{
    if (!node || node == this) {
        return;
    }
    if (_unsorted) {
        // A rename left the order behind: sorted again before the new child finds its place.
        emit childrenAboutToBeReordered();
        std::stable_sort(_children.begin(), _children.end(), &FileSystemNode::lessThan);
        _unsorted = false;
        emit childrenReordered();
    }
    node->_parent = this;
    node->_updateFilePaths();
    const auto at = std::upper_bound(_children.begin(), _children.end(), node, &FileSystemNode::lessThan);
    const int row = int(at - _children.begin());
    emit childAboutToBeInserted(node, row);
    _children.insert(row, node);
    if (node->_isDir) {
        _dirCount++;
    }
    emit childInserted(node, row);
    emit childCountChanged();
}

void FileSystemNode::removeChild(const QString &name)
{
    for (int i = 0; i < _children.size(); ++i) {
        if (_children.at(i)->_fileName == name) {
            _removeChildren(i, i);
            emit childCountChanged();
            return;
        }
    }
}

void FileSystemNode::removeAllChildren()
{
    if (_children.isEmpty()) {
        return;
    }
    _removeChildren(0, int(_children.size()) - 1);
    emit childCountChanged();
}

void FileSystemNode::_removeChildren(int first, int last)
{
    emit childrenAboutToBeRemoved(first, last);
    const QList<FileSystemNode *> removed = _children.mid(first, last - first + 1);
    _children.remove(first, last - first + 1);
    for (const FileSystemNode *node : removed) {
        if (node->_isDir) {
            _dirCount--;
        }
    }
    emit childrenRemoved(first, last);
    qDeleteAll(removed);
}

void FileSystemNode::setFileName(const QString &name)
{
    if (_fileName == name) {
        return;
    }
    _fileName = name;
    if (_parent) {
        _parent->_unsorted = true;
    }
    // The paths below follow, so that a later operation on a child names the file the card has.
    _updateFilePaths();
    emit fileNameChanged();
}

void FileSystemNode::setSize(quint64 size)
{
    if (_size != size) {
        _size = size;
        emit sizeChanged();
    }
}

void FileSystemNode::setIsSelected(bool selected)
{
    if (_isSelected != selected) {
        _isSelected = selected;
        emit isSelectedChanged();
    }
}

QString FileSystemNode::type() const
{
    if (_isDir) {
        return tr("Directory");
    }
    const QStringList parts = _fileName.split(QLatin1Char('.'));
    if (parts.size() < 2) {
        return QString();
    }
    return QStringLiteral("%1 %2").arg(parts.last(), tr("file"));
}

void FileSystemNode::_updateFilePath()
{
    // The names from this node up to, not including, the root, joined top-down.
    QStringList names;
    for (const FileSystemNode *node = this; node && node->_parent; node = node->_parent) {
        names.prepend(node->_fileName);
    }
    QString path = names.join(QLatin1Char('/'));
    if (!path.isEmpty()) {
        if (path.startsWith(QLatin1String("//"))) {
            path.remove(0, 1);
        }
        if (!path.startsWith(QLatin1Char('/'))) {
            path.prepend(QLatin1Char('/'));
        }
    }
    if (path != _filePath) {
        _filePath = path;
        emit filePathChanged();
    }
}

void FileSystemNode::_updateFilePaths()
{
    _updateFilePath();
    for (FileSystemNode *node : std::as_const(_children)) {
        node->_updateFilePaths();
    }
}
