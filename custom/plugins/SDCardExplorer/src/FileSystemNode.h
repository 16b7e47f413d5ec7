#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

// One directory or file of the vehicle's SD card as a listing named it. A node owns its children and keeps them
// in order: directories first, then files, each by the locale's order of their names. Every insertion, removal
// and re-sort of children is announced before and after, so that the item models over the tree can pass the
// rows on to their views.
class FileSystemNode : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int childCount READ childCount NOTIFY childCountChanged)
    Q_PROPERTY(QString filePath READ filePath NOTIFY filePathChanged)
    Q_PROPERTY(QString fileName READ fileName WRITE setFileName NOTIFY fileNameChanged)
    Q_PROPERTY(bool isDir READ isDir NOTIFY isDirChanged)
    Q_PROPERTY(quint64 size READ size WRITE setSize NOTIFY sizeChanged)
    Q_PROPERTY(QString type READ type NOTIFY typeChanged)
    Q_PROPERTY(QDateTime lastModified READ lastModified NOTIFY lastModifiedChanged)
    Q_PROPERTY(bool isSelected READ isSelected WRITE setIsSelected NOTIFY isSelectedChanged)

public:
    /// parent is the containing directory, not a QObject parent; appendChild files the node there.
    FileSystemNode(const QString &name, bool isDir, quint64 size = 0, FileSystemNode *parent = nullptr);
    ~FileSystemNode() override;

    FileSystemNode *parentNode() const { return _parent; }
    /// Null for a negative index or one at or past the count.
    FileSystemNode *child(int index) const;
    int childCount() const { return int(_children.size()); }
    bool hasChildren() const { return !_children.isEmpty(); }
    /// The directories among the children, which come first.
    int dirCount() const { return _dirCount; }
    /// The position among the parent's children; 0 without parent, -1 when the parent does not list it.
    int row() const;
    /// The first child of this name and kind, in child order; null when there is none.
    FileSystemNode *findChild(const QString &name, bool isDir) const;

    /// Takes the node (this node becomes its parent) into its sorted place.
    void appendChild(FileSystemNode *node);
    /// Removes and destroys the first child of that name, with its descendants; no match does nothing.
    void removeChild(const QString &name);
    /// Removes and destroys every child.
    void removeAllChildren();

    QString filePath() const { return _filePath; }
    QString fileName() const { return _fileName; }
    /// The node keeps its place among its siblings until the next child arrives.
    void setFileName(const QString &name);
    bool isDir() const { return _isDir; }
    quint64 size() const { return _size; }
    void setSize(quint64 size);
    /// "Directory", "<extension> file", or empty for a file without a dot.
    QString type() const;
    QDateTime lastModified() const { return _lastModified; }
    bool isSelected() const { return _isSelected; }
    void setIsSelected(bool selected);

    /// Directories before files, then the locale's order of the names.
    static bool lessThan(const FileSystemNode *a, const FileSystemNode *b);

signals:
    void childCountChanged();
    void filePathChanged();
    void fileNameChanged();
    void isDirChanged();
    void sizeChanged();
    void typeChanged();
    void lastModifiedChanged();
    void isSelectedChanged();

    /// Around the insertion of child at row of the children.
    void childAboutToBeInserted(FileSystemNode *child, int row);
    void childInserted(FileSystemNode *child, int row);
    /// Around the removal of the children from first to last; they are still there at the first signal.
    void childrenAboutToBeRemoved(int first, int last);
    void childrenRemoved(int first, int last);
    /// Around a re-sort of the children.
    void childrenAboutToBeReordered();
    void childrenReordered();

private:
    void _updateFilePath();
    void _updateFilePaths();
    /// Takes the children from first to last out of the list, announced, and destroys them.
    void _removeChildren(int first, int last);

    FileSystemNode *_parent = nullptr;
    QList<FileSystemNode *> _children;
    int _dirCount = 0;
    bool _unsorted = false;
    QString _filePath;
    QString _fileName;
    bool _isDir = false;
    quint64 _size = 0;
    QDateTime _lastModified;
    bool _isSelected = false;
};
