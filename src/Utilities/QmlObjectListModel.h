#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QList>

// The list model through which classes hand ordered lists of QObjects to QML views.
// It never owns its objects; it only keeps the QML engine from taking them over.
class QmlObjectListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(int count READ count NOTIFY countChanged)
    Q_PROPERTY(bool dirty READ dirty WRITE setDirty NOTIFY dirtyChanged)

public:
    explicit QmlObjectListModel(QObject *parent = nullptr);
    ~QmlObjectListModel() override;

    static constexpr int ObjectRole = Qt::UserRole;
    static constexpr int TextRole = Qt::UserRole + 1;

    Q_INVOKABLE QObject *get(int index) const;

    int count() const { return rowCount(); }
    bool isEmpty() const { return _objectList.isEmpty(); }
    bool dirty() const { return _dirty; }
    void setDirty(bool dirty);

    void append(QObject *object);
    void append(const QList<QObject *> &objects);
    void insert(int index, QObject *object);
    void insert(int index, const QList<QObject *> &objects);
    QObject *removeAt(int index);
    void clear();
    void clearAndDeleteContents();
    QList<QObject *> swapObjectList(const QList<QObject *> &newList);
    int indexOf(const QObject *object) const { return _objectList.indexOf(object); }
    const QList<QObject *> &objectList() const { return _objectList; }

    template<typename T>
    T value(int index) const { return qobject_cast<T>(get(index)); }

    QObject *operator[](int index) const { return get(index); }

    /// Nesting versions: only the outermost pair resets the model.
    void beginResetModel();
    void endResetModel();

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    bool insertRows(int position, int rows, const QModelIndex &parent = QModelIndex()) override;
    bool removeRows(int position, int rows, const QModelIndex &parent = QModelIndex()) override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void countChanged(int count);
    void dirtyChanged(bool dirtyChanged);

private slots:
    void _childDirtyChanged(bool dirty);

private:
    void _adopt(QObject *object);
    void _markDirty();

    QList<QObject *> _objectList;
    bool _dirty = false;
    int _resetModelNestingCount = 0;
};
