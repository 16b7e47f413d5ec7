#pragma once

#include "FileSystemNode.h"

#include <QtCore/QAbstractTableModel>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QString>

// The children of the tree's current directory as the rows of a table of name, size and type, with a selection
// kept in the nodes' isSelected flags and its summary: the number of selected rows and the size of the selected
// files. Rows the directory gains or loses are passed on as rows inserted and removed.
class FileSystemTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int selectedCount READ selectedCount NOTIFY selectedCountChanged)
    Q_PROPERTY(QString selectedFileSize READ selectedFileSize NOTIFY selectedFileSizeChanged)

public:
    enum Roles { IsDirRole = Qt::UserRole + 1 };
    Q_ENUM(Roles)

    static constexpr int kColumnCount = 3;
    static constexpr int kIsSelectedRole = 10;

    explicit FileSystemTableModel(QObject *parent = nullptr);
    ~FileSystemTableModel() override;

    /// The directory whose children are the rows; null empties the table. The directory left is deselected.
    void setCurrentNode(FileSystemNode *node);
    FileSystemNode *currentNode() const { return _currentNode; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    /// Selects or deselects one row; with exclusion every other row is deselected too.
    Q_INVOKABLE void setIsSelected(int row, bool isSelected, bool exclusion = true);
    Q_INVOKABLE void selectedAll(bool selected);
    /// The current directory's path; empty without one.
    Q_INVOKABLE QString filePath() const;
    /// Path and name of the first selected row; empty when nothing is selected.
    Q_INVOKABLE QString selectedFilePath() const;
    Q_INVOKABLE QString selectedFileName() const;

    int selectedCount() const { return _selectedCount; }
    QString selectedFileSize() const { return _selectedFileSize; }

    /// "0.00 B", "1.50 KB", … up to TB, with two decimals.
    static QString formatFileSize(quint64 bytes);

signals:
    void selectedCountChanged();
    void selectedFileSizeChanged();

public slots:
    void _dataChanged();
    void _currentNodeChildCountChanged();

private:
    FileSystemNode *_firstSelected() const;
    void _connectChild(FileSystemNode *child);
    void _disconnectChild(FileSystemNode *child);
    void _disconnectAll();
    void _updateSelectedInfo();
    void _setSelectedCount(int count);
    void _setSelectedFileSize(const QString &size);
    void _emitLayoutChanged();

    void _onChildAboutToBeInserted(FileSystemNode *child, int row);
    void _onChildInserted(FileSystemNode *child);
    void _onChildrenAboutToBeRemoved(int first, int last);
    void _onChildrenRemoved();
    void _onChildrenAboutToBeReordered();
    void _onChildrenReordered();

    QPointer<FileSystemNode> _currentNode;
    QList<QMetaObject::Connection> _nodeConnections;
    QHash<FileSystemNode *, QList<QMetaObject::Connection>> _childConnections;
    /// The nodes of the persistent indexes over a re-sort.
    QList<FileSystemNode *> _reorderedNodes;
    int _selectedCount = 0;
    QString _selectedFileSize;
};
