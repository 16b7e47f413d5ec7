/*
 * Keeps one delegate item per top-level model row, in a list whose position is the row number. An
 * item model's signals drive it: inserts, removals and data changes touch the rows concerned,
 * while moves, resets and layout changes throw all rows away and build them again. Nothing is
 * created until the component is complete and a delegate is set, so QML may assign the properties
 * in any order. Every row has a context of its own, holding the values its delegate binds to.
 */
#include "ZvtQuickMapItemView.h"

#include "ZvtLoggingCategory.h"

#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQml/QQmlPropertyMap>

ZVT_LOGGING_CATEGORY(ZvtQuickMapItemViewLog, "zvt.maps.zvtquickmapitemview")

ZvtQuickMapItemView::ZvtQuickMapItemView(QQuickItem *parent)
    : ZvtQuickMapItemBase(parent)
{
}

ZvtQuickMapItemView::~ZvtQuickMapItemView()
{
    // The contexts have no QObject parent, so they would stay behind if the rows were not cleared
    // here.
    _clear();
}

void ZvtQuickMapItemView::componentComplete()
{
    ZvtQuickMapItemBase::componentComplete();
    _complete = true;
    // Setters that ran before this point could only clear, so the first rows are made here.
    _rebuild();
}

void ZvtQuickMapItemView::setModel(const QVariant &model)
{
    if (_itemModel) {
        // Without this the old model would go on changing the rows, and setting the same model
        // twice would connect it twice and make each inserted row twice.
        QObject::disconnect(_itemModel, nullptr, this, nullptr);
    }
    _model = model;
    // A number or a list gives null here; the view then reads its rows from _model and has no
    // signals to follow.
    _itemModel = qobject_cast<QAbstractItemModel *>(model.value<QObject *>());
    if (_itemModel) {
        (void)connect(_itemModel, &QAbstractItemModel::rowsInserted, this,
                      [this](const QModelIndex &parent, int first, int last) {
                          // Children of a tree model's rows get no delegates.
                          if (!parent.isValid()) {
                              _insert(first, last);
                          }
                      });
        (void)connect(_itemModel, &QAbstractItemModel::rowsRemoved, this,
                      [this](const QModelIndex &parent, int first, int last) {
                          if (!parent.isValid()) {
                              _remove(first, last);
                          }
                      });
        (void)connect(_itemModel, &QAbstractItemModel::dataChanged, this,
                      [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                          _refresh(topLeft.row(), bottomRight.row());
                      });
        (void)connect(_itemModel, &QAbstractItemModel::rowsMoved, this, &ZvtQuickMapItemView::_rebuild);
        (void)connect(_itemModel, &QAbstractItemModel::modelReset, this, &ZvtQuickMapItemView::_rebuild);
        (void)connect(_itemModel, &QAbstractItemModel::layoutChanged, this, &ZvtQuickMapItemView::_rebuild);
        (void)connect(_itemModel, &QObject::destroyed, this, &ZvtQuickMapItemView::_clear);
    }
    emit modelChanged();
    _rebuild();
}

void ZvtQuickMapItemView::setDelegate(QQmlComponent *delegate)
{
    if (delegate == _delegate) {
        return;
    }
    _delegate = delegate;
    emit delegateChanged();
    _rebuild();
}

QQuickItem *ZvtQuickMapItemView::itemAt(int row) const
{
    return (row >= 0 && row < _rows.size()) ? _rows.at(row).item : nullptr;
}

int ZvtQuickMapItemView::_sourceCount() const
{
    if (_itemModel) {
        return _itemModel->rowCount();
    }
    // Numbers are tested before the list conversion, and a negative one counts as no rows.
    if (_model.metaType().id() == QMetaType::Int || _model.metaType().id() == QMetaType::Double) {
        return std::max(0, _model.toInt());
    }
    if (_model.canConvert<QVariantList>()) {
        return int(_model.toList().size());
    }
    return 0;
}

void ZvtQuickMapItemView::_clear()
{
    const bool had = !_rows.isEmpty();
    for (const Row &row : std::as_const(_rows)) {
        // The item goes before the context its bindings are evaluated in. The model map is the
        // context's child and goes with it.
        delete row.item;
        delete row.context;
    }
    _rows.clear();
    if (had) {
        emit countChanged();
    }
}

void ZvtQuickMapItemView::_rebuild()
{
    _clear();
    if (!_complete || !_delegate) {
        return;
    }
    const int rows = _sourceCount();
    if (rows > 0) {
        _insert(0, rows - 1);
    }
}

void ZvtQuickMapItemView::_setRowData(Row &row, int index)
{
    // Context properties serve a delegate that uses a role by its bare name, the model map one
    // that writes model.<role>; both must get the same value.
    row.context->setContextProperty(QStringLiteral("index"), index);
    row.modelMap->insert(QStringLiteral("index"), index);
    if (_itemModel) {
        const QModelIndex modelIndex = _itemModel->index(index, 0);
        const QHash<int, QByteArray> roles = _itemModel->roleNames();
        for (auto it = roles.cbegin(); it != roles.cend(); ++it) {
            const QString name = QString::fromUtf8(it.value());
            const QVariant value = _itemModel->data(modelIndex, it.key());
            row.context->setContextProperty(name, value);
            row.modelMap->insert(name, value);
        }
    } else if (_model.canConvert<QVariantList>() && _model.metaType().id() != QMetaType::Int) {
        const QVariant value = _model.toList().value(index);
        row.context->setContextProperty(QStringLiteral("modelData"), value);
        row.modelMap->insert(QStringLiteral("modelData"), value);
    } else {
        row.context->setContextProperty(QStringLiteral("modelData"), index);
    }
}

void ZvtQuickMapItemView::_insert(int first, int last)
{
    // A new row must join the existing ones, so first may be at most the current size. Before
    // completion nothing is inserted, as _rebuild counts the model's rows later.
    if (!_complete || !_delegate || first < 0 || first > _rows.size()) {
        return;
    }
    // The context the delegate was written in keeps the ids and properties around it visible to
    // the new item.
    QQmlContext *parentContext = _delegate->creationContext() ? _delegate->creationContext() : qmlContext(this);
    for (int index = first; index <= last; ++index) {
        Row row;
        row.context = new QQmlContext(parentContext);
        row.modelMap = new QQmlPropertyMap(row.context);
        row.context->setContextProperty(QStringLiteral("model"), row.modelMap);
        _setRowData(row, index);
        QObject *object = _delegate->beginCreate(row.context);
        row.item = qobject_cast<QQuickItem *>(object);
        if (!row.item) {
            qCWarning(ZvtQuickMapItemViewLog) << "the delegate is no item:" << _delegate->errors();
            delete object;
            delete row.context;
            return;
        }
        // The parent is set between beginCreate and completeCreate, so the item already sits in
        // the view when its creation is completed.
        row.item->setParentItem(this);
        _delegate->completeCreate();
        _rows.insert(index, row);
    }
    // Rows behind the new ones have moved: two rows inserted at 1 push the old row 1 to 3, and its
    // index must now say 3.
    for (int index = last + 1; index < _rows.size(); ++index) {
        _setRowData(_rows[index], index);
    }
    emit countChanged();
}

void ZvtQuickMapItemView::_remove(int first, int last)
{
    if (first < 0 || last >= _rows.size() || first > last) {
        return;
    }
    // Runs backwards so that takeAt does not shift rows still to be removed.
    for (int index = last; index >= first; --index) {
        const Row row = _rows.takeAt(index);
        delete row.item;
        delete row.context;
    }
    for (int index = first; index < _rows.size(); ++index) {
        _setRowData(_rows[index], index);
    }
    emit countChanged();
}

void ZvtQuickMapItemView::_refresh(int first, int last)
{
    for (int index = std::max(0, first); index <= last && index < _rows.size(); ++index) {
        _setRowData(_rows[index], index);
    }
}
