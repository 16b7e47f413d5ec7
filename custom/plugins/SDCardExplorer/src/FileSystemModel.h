#pragma once

#include "FTPController.h"
#include "FileSystemTableModel.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QList>
#include <QtCore/QModelIndex>
#include <QtCore/QPointer>
#include <QtCore/QSet>
#include <QtCore/QStringList>

// The directories of the vehicle's SD card as a tree, grown from the directory listings of an FTPController:
// below the root the node "/" and what listings found inside it. Files are kept in the tree for the table of the
// current directory (tableModel) but only directories are rows here. The model lists nothing of its own accord
// except the directory of a completed upload or directory creation; it follows deletions and renames done in
// the current directory. Rows added or removed are announced to the views.
class FileSystemModel : public QAbstractItemModel
{
    Q_OBJECT
    Q_PROPERTY(QModelIndex rootIndex READ rootIndex WRITE setRootIndex NOTIFY rootIndexChanged)
    Q_PROPERTY(QModelIndex currentIndex READ currentIndex WRITE setCurrentIndex NOTIFY currentIndexChanged)
    Q_PROPERTY(FTPController *ftpController READ ftpController WRITE setFtpController NOTIFY ftpControllerChanged)

public:
    enum Roles {
        FilePathRole = Qt::UserRole + 1,
        FileNameRole,
        FilePermissionsRole,
        IsDirRole,
    };
    Q_ENUM(Roles)

    explicit FileSystemModel(QObject *parent = nullptr);
    ~FileSystemModel() override;

    QModelIndex rootIndex() const { return _rootIndex; }
    void setRootIndex(const QModelIndex &index);
    QModelIndex currentIndex() const { return _currentIndex; }
    void setCurrentIndex(const QModelIndex &index);
    FTPController *ftpController() const { return _ftpController; }
    void setFtpController(FTPController *controller);

    /// Lists the directory through the controller; false without controller or when it refuses.
    Q_INVOKABLE bool listDirectory(const QString &uri, int componentId = 1);
    Q_INVOKABLE FileSystemTableModel *tableModel() const { return _tableModel; }
    Q_INVOKABLE bool currentHasChildren() const;
    /// Names of the selected children of the current directory, in their order; directories only with includeDir.
    Q_INVOKABLE QStringList currentSelectedList(bool includeDir) const;

    /// The node of an index of this model; null for any other index.
    FileSystemNode *nodeFromIndex(const QModelIndex &index) const;

    QModelIndex index(int row, int column, const QModelIndex &parent = QModelIndex()) const override;
    QModelIndex parent(const QModelIndex &index) const override;
    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QHash<int, QByteArray> roleNames() const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;

    /// Whether a listed name may stand for a node: one plain name, no path.
    static bool isPlainName(const QString &name);

signals:
    void rootIndexChanged();
    void currentIndexChanged();
    void ftpControllerChanged();

private slots:
    void _onDownloadComplete(const QString &filePath, const QString &error);
    void _onUploadComplete(const QString &remotePath, const QString &error);
    void _onDeleteComplete(const QString &remotePath, const QString &error);
    void _onCreateDirectoryComplete(const QString &remotePath, const QString &error);
    void _onRenameComplete(const QString &fromPath, const QString &toPath, const QString &error);
    void _onDirectoryEntriesChanged();
    void _onCurrentIndexChanged();

private:
    /// The index of a directory node (invalid for the root).
    QModelIndex _indexOf(FileSystemNode *node) const;
    /// The directory node a listing of this path lands on; null when the tree does not hold it.
    FileSystemNode *_findDirectory(const QString &path) const;
    /// The first child of each name in a directory, directories and files apart, for the entries of a listing.
    struct ChildNames
    {
        QHash<QString, FileSystemNode *> directories;
        QHash<QString, FileSystemNode *> files;
    };
    /// Adds the entry's node to the directory or updates its size; true when a node was added.
    bool _addEntry(FileSystemNode *directory, ChildNames &children, const QString &entry);
    /// Makes a node of this model: watched for its children and its end.
    FileSystemNode *_newNode(const QString &name, bool isDir, quint64 size);
    void _watch(FileSystemNode *directory);
    /// Lists the directory that holds the file or directory of remotePath.
    void _listParentOf(const QString &remotePath);
    void _emitLayoutChanged();
    /// Forgets the current and root index when they lie inside a subtree about to go.
    void _dropIndexesInside(FileSystemNode *node);

    void _onChildAboutToBeInserted(FileSystemNode *directory, FileSystemNode *child, int row);
    void _onChildInserted(FileSystemNode *child);
    void _onChildrenAboutToBeRemoved(FileSystemNode *directory, int first, int last);
    void _onChildrenRemoved();
    void _onChildrenAboutToBeReordered(FileSystemNode *directory);
    void _onChildrenReordered();

    QPointer<FTPController> _ftpController;
    QModelIndex _rootIndex;
    QModelIndex _currentIndex;
    FileSystemNode *_root = nullptr;
    FileSystemTableModel *_tableModel = nullptr;
    /// Every node of the tree, so that an index handed back from outside is checked before its node is used.
    QSet<const FileSystemNode *> _nodes;
    /// Whether each removal under way was announced (it was when it touches directories).
    QList<bool> _removing;
    QList<FileSystemNode *> _reorderedNodes;
};
