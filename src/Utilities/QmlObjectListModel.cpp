#include "QmlObjectListModel.h"

#include "ZvtLoggingCategory.h"

#include <QtQml/QJSEngine>

ZVT_LOGGING_CATEGORY(QmlObjectListModelLog, "QmlObjectListModelLog")

namespace {

bool hasDirtySignal(const QObject *object)
{
    return object->metaObject()->indexOfSignal("dirtyChanged(bool)") != -1;
}

// Objects held by the model belong to whoever put them in: the QML engine must never collect one.
void keepFromQml(QObject *object)
{
    if (object) {
        QJSEngine::setObjectOwnership(object, QJSEngine::CppOwnership);
    }
}

} // namespace

QmlObjectListModel::QmlObjectListModel(QObject *parent)
    : QAbstractListModel(parent)
{
}

QmlObjectListModel::~QmlObjectListModel()
{
    if (_resetModelNestingCount != 0) {
        qCWarning(QmlObjectListModelLog)
            << "QmlObjectListModel destroyed with unbalanced nesting of begin/endResetModel calls - _resetModelNestingCount:"
            << _resetModelNestingCount << this;
    }
}

QObject *QmlObjectListModel::get(int index) const
{
    if (index < 0 || index >= _objectList.count()) {
        return nullptr;
    }
    return _objectList[index];
}

int QmlObjectListModel::rowCount(const QModelIndex & /*parent*/) const
{
    return static_cast<int>(_objectList.count());
}

QVariant QmlObjectListModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() < 0 || index.row() >= _objectList.count()) {
        return QVariant();
    }
    if (role == ObjectRole) {
        return QVariant::fromValue(_objectList[index.row()]);
    }
    if (role == TextRole) {
        QObject *object = _objectList[index.row()];
        return object ? QVariant::fromValue(object->objectName()) : QVariant(QString());
    }
    return QVariant();
}

QHash<int, QByteArray> QmlObjectListModel::roleNames() const
{
    return {{ObjectRole, "object"}, {TextRole, "text"}};
}

bool QmlObjectListModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid() || index.row() < 0 || index.row() >= _objectList.count() || role != ObjectRole) {
        return false;
    }
    QObject *object = value.value<QObject *>();
    keepFromQml(object);
    _objectList.replace(index.row(), object);
    emit dataChanged(index, index);
    return true;
}

bool QmlObjectListModel::insertRows(int position, int rows, const QModelIndex & /*parent*/)
{
    if (position < 0 || position > _objectList.count() + 1) {
        qCWarning(QmlObjectListModelLog) << "Invalid position - position:count" << position << _objectList.count() << this;
    }
    if (rows <= 0) {
        return false;
    }
    beginInsertRows(QModelIndex(), position, position + rows - 1);
    endInsertRows();
    emit countChanged(count());
    return true;
}

bool QmlObjectListModel::removeRows(int position, int rows, const QModelIndex & /*parent*/)
{
    if (position < 0 || position >= _objectList.count()) {
        qCWarning(QmlObjectListModelLog) << "Invalid position - position:count" << position << _objectList.count() << this;
        return false;
    }
    if (position + rows > _objectList.count()) {
        qCWarning(QmlObjectListModelLog) << "Invalid rows - position:rows:count" << position << rows << _objectList.count() << this;
        rows = static_cast<int>(_objectList.count()) - position;
    }
    if (rows <= 0) {
        return false;
    }
    beginRemoveRows(QModelIndex(), position, position + rows - 1);
    _objectList.remove(position, rows);
    endRemoveRows();
    emit countChanged(count());
    return true;
}

void QmlObjectListModel::_adopt(QObject *object)
{
    if (!object) {
        return;
    }
    keepFromQml(object);
    if (hasDirtySignal(object)) {
        connect(object, SIGNAL(dirtyChanged(bool)), this, SLOT(_childDirtyChanged(bool)));
    }
}

void QmlObjectListModel::_markDirty()
{
    if (!_dirty) {
        _dirty = true;
        emit dirtyChanged(true);
    }
}

void QmlObjectListModel::insert(int index, QObject *object)
{
    if (index < 0 || index > _objectList.count()) {
        qCWarning(QmlObjectListModelLog) << "Invalid index - index:count" << index << _objectList.count() << this;
        index = qBound(0, index, static_cast<int>(_objectList.count()));
    }
    _adopt(object);
    _objectList.insert(index, object);
    insertRows(index, 1);
    _markDirty();
}

void QmlObjectListModel::insert(int index, const QList<QObject *> &objects)
{
    if (index < 0 || index > _objectList.count()) {
        qCWarning(QmlObjectListModelLog) << "Invalid index - index:count" << index << _objectList.count() << this;
        index = qBound(0, index, static_cast<int>(_objectList.count()));
    }
    int position = index;
    for (QObject *object : objects) {
        _adopt(object);
        _objectList.insert(position++, object);
    }
    // An empty list announces no rows: a view cannot take an insertion of none.
    if (!objects.isEmpty()) {
        insertRows(index, static_cast<int>(objects.count()));
    }
    _markDirty();
}

void QmlObjectListModel::append(QObject *object)
{
    insert(count(), object);
}

void QmlObjectListModel::append(const QList<QObject *> &objects)
{
    insert(count(), objects);
}

QObject *QmlObjectListModel::removeAt(int index)
{
    if (index < 0 || index >= _objectList.count()) {
        qCWarning(QmlObjectListModelLog) << "Invalid index - index:count" << index << _objectList.count() << this;
        return nullptr;
    }
    QObject *removed = _objectList[index];
    if (removed && hasDirtySignal(removed)) {
        disconnect(removed, SIGNAL(dirtyChanged(bool)), this, SLOT(_childDirtyChanged(bool)));
    }
    removeRows(index, 1);
    _markDirty();
    return removed;
}

void QmlObjectListModel::clear()
{
    beginResetModel();
    _objectList.clear();
    endResetModel();
}

void QmlObjectListModel::clearAndDeleteContents()
{
    for (QObject *object : std::as_const(_objectList)) {
        if (object) {
            object->deleteLater();
        }
    }
    clear();
}

QList<QObject *> QmlObjectListModel::swapObjectList(const QList<QObject *> &newList)
{
    const QList<QObject *> oldList = _objectList;
    for (QObject *object : newList) {
        keepFromQml(object);
    }
    beginResetModel();
    _objectList = newList;
    endResetModel();
    return oldList;
}

void QmlObjectListModel::setDirty(bool dirty)
{
    if (_dirty == dirty) {
        return;
    }
    _dirty = dirty;
    if (!dirty) {
        for (QObject *object : std::as_const(_objectList)) {
            if (object && object->property("dirty").isValid()) {
                object->setProperty("dirty", false);
            }
        }
    }
    emit dirtyChanged(_dirty);
}

void QmlObjectListModel::_childDirtyChanged(bool dirty)
{
    _dirty = _dirty || dirty;
    emit dirtyChanged(_dirty);
}

void QmlObjectListModel::beginResetModel()
{
    if (_resetModelNestingCount == 0) {
        qCDebug(QmlObjectListModelLog) << "First call to begindResetModel - calling QAbstractListModel::beginResetModel" << this;
        QAbstractListModel::beginResetModel();
    }
    _resetModelNestingCount++;
    qCDebug(QmlObjectListModelLog) << "_resetModelNestingCount:" << _resetModelNestingCount << this;
}

void QmlObjectListModel::endResetModel()
{
    if (_resetModelNestingCount == 0) {
        qCWarning(QmlObjectListModelLog) << "QmlObjectListModel::endResetModel called without prior beginResetModel";
        return;
    }
    _resetModelNestingCount--;
    qCDebug(QmlObjectListModelLog) << "_resetModelNestingCount:" << _resetModelNestingCount << this;
    if (_resetModelNestingCount == 0) {
        qCDebug(QmlObjectListModelLog) << "Last call to endResetModel - calling QAbstractListModel::endResetModel" << this;
        QAbstractListModel::endResetModel();
        emit countChanged(count());
    }
}
