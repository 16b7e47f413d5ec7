#include "FileSystemModel.h"

#include "FTPController.h"
#include "FileSystemNode.h"
#include "FileSystemTableModel.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QLocale>
#include <QtGui/QIcon>

#include <algorithm>

ZVT_LOGGING_CATEGORY(FileSystemModelLog, "gcs.plugins.SDCardExplorer.filesystemmodel")

namespace {

const QString kFolderIcon = QStringLiteral(":/Plugins/SDCardExplorer/img/folder_custom.png");
const QString kFileIcon = QStringLiteral(":/Plugins/SDCardExplorer/img/generic_file.svg");
constexpr int kColumnCount = 1;
constexpr int kRightVCenter = Qt::AlignRight | Qt::AlignVCenter;
constexpr int kOwnerReadWrite = 0x6000;

} // namespace

FileSystemModel::FileSystemModel(QObject *parent)
    : QAbstractItemModel(parent)
    , _tableModel(new FileSystemTableModel(this))
{
    _root = _newNode(QStringLiteral("Root"), true, 0);
    FileSystemNode *slash = _newNode(QStringLiteral("/"), true, 0);
    _watch(slash);
    _root->appendChild(slash);
    _watch(_root);
    (void)connect(this, &FileSystemModel::currentIndexChanged, this, &FileSystemModel::_onCurrentIndexChanged);
}

FileSystemModel::~FileSystemModel()
{
    _tableModel->setCurrentNode(nullptr);
    delete _root;
    _root = nullptr;
}

bool FileSystemModel::isPlainName(const QString &name)
{
    return !name.isEmpty() && name != QLatin1String(".") && name != QLatin1String("..")
           && !name.contains(QLatin1Char('/')) && !name.contains(QLatin1Char('\\')) && !name.contains(QChar(0));
}

FileSystemNode *FileSystemModel::_newNode(const QString &name, bool isDir, quint64 size)
{
    auto *node = new FileSystemNode(name, isDir, size);
    _nodes.insert(node);
    (void)connect(node, &QObject::destroyed, this, [this, node]() { _nodes.remove(node); });
    return node;
}

void FileSystemModel::_watch(FileSystemNode *directory)
{
    (void)connect(directory, &FileSystemNode::childAboutToBeInserted, this,
                  [this, directory](FileSystemNode *child, int row) { _onChildAboutToBeInserted(directory, child, row); });
    (void)connect(directory, &FileSystemNode::childInserted, this, &FileSystemModel::_onChildInserted);
    (void)connect(directory, &FileSystemNode::childrenAboutToBeRemoved, this,
                  [this, directory](int first, int last) { _onChildrenAboutToBeRemoved(directory, first, last); });
    (void)connect(directory, &FileSystemNode::childrenRemoved, this, &FileSystemModel::_onChildrenRemoved);
    (void)connect(directory, &FileSystemNode::childrenAboutToBeReordered, this,
                  [this, directory]() { _onChildrenAboutToBeReordered(directory); });
    (void)connect(directory, &FileSystemNode::childrenReordered, this, &FileSystemModel::_onChildrenReordered);
}

FileSystemNode *FileSystemModel::nodeFromIndex(const QModelIndex &index) const
{
    if (!index.isValid() || index.model() != this) {
        return nullptr;
    }
    auto *node = static_cast<FileSystemNode *>(index.internalPointer());
    return _nodes.contains(node) ? node : nullptr;
}

QModelIndex FileSystemModel::_indexOf(FileSystemNode *node) const
{
    if (!node || node == _root) {
        return QModelIndex();
    }
    return createIndex(node->row(), 0, node);
}

void FileSystemModel::setRootIndex(const QModelIndex &index)
{
    if (QModelIndex(_rootIndex) != index) {
        _rootIndex = index;
        emit rootIndexChanged();
    }
}

void FileSystemModel::setCurrentIndex(const QModelIndex &index)
{
    if (QModelIndex(_currentIndex) != index) {
        _currentIndex = index;
        emit currentIndexChanged();
    }
}

void FileSystemModel::setFtpController(FTPController *controller)
{
    if (_ftpController == controller) {
        return;
    }
    if (_ftpController) {
        (void)disconnect(_ftpController, nullptr, this, nullptr);
    }
    _ftpController = controller;
    if (controller) {
        (void)connect(controller, &FTPController::downloadComplete, this, &FileSystemModel::_onDownloadComplete);
        (void)connect(controller, &FTPController::uploadComplete, this, &FileSystemModel::_onUploadComplete);
        (void)connect(controller, &FTPController::deleteComplete, this, &FileSystemModel::_onDeleteComplete);
        (void)connect(controller, &FTPController::createDirectoryComplete, this,
                      &FileSystemModel::_onCreateDirectoryComplete);
        (void)connect(controller, &FTPController::renameComplete, this, &FileSystemModel::_onRenameComplete);
        (void)connect(controller, &FTPController::directoryEntriesChanged, this,
                      &FileSystemModel::_onDirectoryEntriesChanged);
    }
    emit ftpControllerChanged();
}

bool FileSystemModel::listDirectory(const QString &uri, int componentId)
{
    return _ftpController ? _ftpController->listDirectory(uri, componentId) : false;
}

bool FileSystemModel::currentHasChildren() const
{
    const FileSystemNode *node = nodeFromIndex(_currentIndex);
    return node && node->hasChildren();
}

QStringList FileSystemModel::currentSelectedList(bool includeDir) const
{
    QStringList names;
    if (const FileSystemNode *node = nodeFromIndex(_currentIndex)) {
        for (int i = 0; i < node->childCount(); ++i) {
            const FileSystemNode *child = node->child(i);
            if (child->isSelected() && (includeDir || !child->isDir())) {
                names.append(child->fileName());
            }
        }
    }
    return names;
}

QModelIndex FileSystemModel::index(int row, int column, const QModelIndex &parent) const
{
    if (!hasIndex(row, column, parent)) {
        return QModelIndex();
    }
    FileSystemNode *node = parent.isValid() ? nodeFromIndex(parent) : _root;
    // Directories come first: the row-th directory is the row-th child.
    if (!node || row >= node->dirCount()) {
        return QModelIndex();
    }
    return createIndex(row, column, node->child(row));
}

QModelIndex FileSystemModel::parent(const QModelIndex &index) const
{
    const FileSystemNode *node = nodeFromIndex(index);
    if (!node) {
        return QModelIndex();
    }
    FileSystemNode *parentNode = node->parentNode();
    if (!parentNode || parentNode == _root) {
        return QModelIndex();
    }
    return createIndex(parentNode->row(), 0, parentNode);
}

int FileSystemModel::rowCount(const QModelIndex &parent) const
{
    if (parent.column() > 0) {
        return 0;
    }
    const FileSystemNode *node = parent.isValid() ? nodeFromIndex(parent) : _root;
    return node ? node->dirCount() : 0;
}

int FileSystemModel::columnCount(const QModelIndex &) const
{
    return kColumnCount;
}

Qt::ItemFlags FileSystemModel::flags(const QModelIndex &index) const
{
    return index.isValid() ? (Qt::ItemIsSelectable | Qt::ItemIsEnabled) : Qt::NoItemFlags;
}

QHash<int, QByteArray> FileSystemModel::roleNames() const
{
    QHash<int, QByteArray> names = QAbstractItemModel::roleNames();
    names[Qt::DecorationRole] = "fileIcon";
    names[FilePathRole] = "filePath";
    names[FileNameRole] = "fileName";
    names[FilePermissionsRole] = "filePermissions";
    names[IsDirRole] = "isDir";
    return names;
}

QVariant FileSystemModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal || role != Qt::DisplayRole) {
        return QAbstractItemModel::headerData(section, orientation, role);
    }
    switch (section) {
    case 0:
        return tr("Name");
    case 1:
        return tr("Size");
    case 2:
        return tr("Type", "All other platforms");
    case 3:
        return tr("Date Modified");
    default:
        return QVariant();
    }
}

QVariant FileSystemModel::data(const QModelIndex &index, int role) const
{
    const FileSystemNode *node = nodeFromIndex(index);
    if (!node || !node->isDir()) {
        return QVariant();
    }
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        switch (index.column()) {
        case 0:
            return node->fileName();
        case 1:
            return qint64(node->size());
        case 2:
            return node->type();
        case 3:
            return node->lastModified().isValid()
                       ? QLocale::system().toString(node->lastModified(), QLocale::ShortFormat)
                       : QString();
        default:
            qCWarning(FileSystemModelLog, "data: invalid display value column %d", index.column());
            return QVariant();
        }
    case Qt::DecorationRole:
        if (index.column() == 0) {
            return QIcon(node->isDir() ? kFolderIcon : kFileIcon);
        }
        return QVariant();
    case Qt::TextAlignmentRole:
        return index.column() == 1 ? QVariant(kRightVCenter) : QVariant();
    case FilePathRole:
        return node->filePath();
    case FileNameRole:
        return node->fileName();
    case FilePermissionsRole:
        return kOwnerReadWrite;
    case IsDirRole:
        return node->isDir();
    default:
        return QVariant();
    }
}

FileSystemNode *FileSystemModel::_findDirectory(const QString &path) const
{
    QStringList components{QStringLiteral("/")};
    for (const QString &part : path.mid(1).split(QLatin1Char('/'))) {
        const QString name = part.trimmed();
        if (!name.isEmpty()) {
            components.append(name);
        }
    }
    FileSystemNode *node = _root;
    for (const QString &name : std::as_const(components)) {
        node = node->findChild(name, true);
        if (!node) {
            return nullptr;
        }
    }
    return node;
}

bool FileSystemModel::_addEntry(FileSystemNode *directory, ChildNames &children, const QString &entry)
{
    if (entry.isEmpty()) {
        return false;
    }
    if (entry.startsWith(QLatin1Char('D'))) {
        const QString name = entry.mid(1);
        if (name.isEmpty() || name == QLatin1String(".") || name == QLatin1String("..")) {
            return false;
        }
        if (!isPlainName(name)) {
            qCWarning(FileSystemModelLog) << "Refused directory name from the listing:" << name;
            return false;
        }
        if (children.directories.contains(name)) {
            return false;
        }
        FileSystemNode *node = _newNode(name, true, 0);
        _watch(node);
        directory->appendChild(node);
        children.directories.insert(name, node);
        return true;
    }
    if (entry.startsWith(QLatin1Char('F'))) {
        const QStringList fields = entry.mid(1).split(QLatin1Char('\t'));
        if (fields.size() < 2) {
            return false;
        }
        const QString &name = fields.at(0);
        if (!isPlainName(name)) {
            qCWarning(FileSystemModelLog) << "Refused file name from the listing:" << name;
            return false;
        }
        const quint64 size = fields.at(1).toULongLong(nullptr, 10);
        if (FileSystemNode *file = children.files.value(name)) {
            file->setSize(size);
            return false;
        }
        FileSystemNode *node = _newNode(name, false, size);
        directory->appendChild(node);
        children.files.insert(name, node);
        return true;
    }
    qCDebug(FileSystemModelLog) << "Unknown entry type.";
    return false;
}

void FileSystemModel::_onDirectoryEntriesChanged()
{
    if (!_ftpController) {
        return;
    }
    const QStringList entries = _ftpController->directoryEntries();
    if (entries.isEmpty()) {
        return;
    }
    FileSystemNode *directory = _findDirectory(_ftpController->currentPath());
    if (!directory) {
        return;
    }
    qCDebug(FileSystemModelLog) << directory->fileName();
    // Names looked up once each: a listing of thousands of entries would otherwise scan the children each time.
    ChildNames children;
    for (int i = 0; i < directory->childCount(); ++i) {
        FileSystemNode *child = directory->child(i);
        QHash<QString, FileSystemNode *> &names = child->isDir() ? children.directories : children.files;
        if (!names.contains(child->fileName())) {
            names.insert(child->fileName(), child);
        }
    }
    bool added = false;
    for (const QString &entry : entries) {
        added = _addEntry(directory, children, entry) || added;
    }
    if (!added) {
        return;
    }
    if (!_currentIndex.isValid()) {
        setCurrentIndex(index(0, 0));
    }
    _emitLayoutChanged();
}

void FileSystemModel::_listParentOf(const QString &remotePath)
{
    const QString directory = remotePath.left(remotePath.lastIndexOf(QLatin1Char('/')) + 1);
    if (_ftpController && !directory.isEmpty()) {
        (void)_ftpController->listDirectory(directory, 1);
    }
}

void FileSystemModel::_onDownloadComplete(const QString &, const QString &)
{
}

void FileSystemModel::_onUploadComplete(const QString &remotePath, const QString &error)
{
    if (error.isEmpty()) {
        _listParentOf(remotePath);
    }
}

void FileSystemModel::_onCreateDirectoryComplete(const QString &remotePath, const QString &error)
{
    if (error.isEmpty()) {
        _listParentOf(remotePath);
    }
}

void FileSystemModel::_onDeleteComplete(const QString &remotePath, const QString &error)
{
    if (!error.isEmpty()) {
        return;
    }
    const int slash = int(remotePath.lastIndexOf(QLatin1Char('/')));
    QString directory = remotePath.left(slash + 1);
    if (directory != QLatin1String("/") && directory.endsWith(QLatin1Char('/'))) {
        directory.chop(1);
    }
    FileSystemNode *current = nodeFromIndex(_currentIndex);
    if (current && current->filePath() == directory) {
        current->removeChild(remotePath.mid(slash + 1));
    }
}

void FileSystemModel::_onRenameComplete(const QString &fromPath, const QString &toPath, const QString &error)
{
    FileSystemNode *current = nodeFromIndex(_currentIndex);
    if (!error.isEmpty() || !current) {
        return;
    }
    const QString name = toPath.mid(toPath.lastIndexOf(QLatin1Char('/')) + 1);
    if (!isPlainName(name)) {
        qCWarning(FileSystemModelLog) << "Refused new name:" << toPath;
        return;
    }
    for (int i = 0; i < current->childCount(); ++i) {
        FileSystemNode *child = current->child(i);
        if (child->filePath() != fromPath) {
            continue;
        }
        child->setFileName(name);
        if (child->isDir()) {
            const QModelIndex changed = _indexOf(child);
            emit dataChanged(changed, changed);
        }
        _emitLayoutChanged();
        return;
    }
}

void FileSystemModel::_onCurrentIndexChanged()
{
    _tableModel->setCurrentNode(nodeFromIndex(_currentIndex));
}

void FileSystemModel::_emitLayoutChanged()
{
    emit layoutAboutToBeChanged();
    emit layoutChanged();
}

void FileSystemModel::_dropIndexesInside(FileSystemNode *node)
{
    const auto inside = [node](const FileSystemNode *candidate) {
        for (; candidate; candidate = candidate->parentNode()) {
            if (candidate == node) {
                return true;
            }
        }
        return false;
    };
    if (inside(nodeFromIndex(_currentIndex))) {
        setCurrentIndex(QModelIndex());
    }
    if (inside(nodeFromIndex(_rootIndex))) {
        setRootIndex(QModelIndex());
    }
}

void FileSystemModel::_onChildAboutToBeInserted(FileSystemNode *directory, FileSystemNode *child, int row)
{
    if (child->isDir()) {
        beginInsertRows(_indexOf(directory), row, row);
    }
}

void FileSystemModel::_onChildInserted(FileSystemNode *child)
{
    if (child->isDir()) {
        endInsertRows();
    }
}

void FileSystemModel::_onChildrenAboutToBeRemoved(FileSystemNode *directory, int first, int last)
{
    for (int i = first; i <= last; ++i) {
        _dropIndexesInside(directory->child(i));
    }
    // Directories are the first children: the rows are the directories of the range.
    const bool rows = first < directory->dirCount();
    if (rows) {
        beginRemoveRows(_indexOf(directory), first, std::min(last, directory->dirCount() - 1));
    }
    _removing.append(rows);
}

void FileSystemModel::_onChildrenRemoved()
{
    if (!_removing.isEmpty() && _removing.takeLast()) {
        endRemoveRows();
    }
}

void FileSystemModel::_onChildrenAboutToBeReordered(FileSystemNode *)
{
    emit layoutAboutToBeChanged({}, QAbstractItemModel::VerticalSortHint);
    _reorderedNodes.clear();
    for (const QModelIndex &index : persistentIndexList()) {
        _reorderedNodes.append(nodeFromIndex(index));
    }
}

void FileSystemModel::_onChildrenReordered()
{
    const QModelIndexList before = persistentIndexList();
    for (qsizetype i = 0; i < before.size() && i < _reorderedNodes.size(); ++i) {
        FileSystemNode *node = _reorderedNodes.at(i);
        changePersistentIndex(before.at(i), node ? createIndex(node->row(), before.at(i).column(), node) : QModelIndex());
    }
    _reorderedNodes.clear();
    emit layoutChanged({}, QAbstractItemModel::VerticalSortHint);
}
