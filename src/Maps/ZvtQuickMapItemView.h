#pragma once

#include "ZvtQuickMapItemBase.h"

#include <QtCore/QAbstractItemModel>
#include <QtCore/QVariant>
#include <QtQml/QQmlComponent>

class QQmlContext;
class QQmlPropertyMap;

// QML "MapItemView": one delegate (a map item) per row of the model, made and removed as rows come and go.
// The model is an item model (each role by name, plus index and model.<role>), a number of rows, or a list
// (modelData). Delegates live in the view, which sits in the map like a group.
class ZvtQuickMapItemView : public ZvtQuickMapItemBase
{
    Q_OBJECT
    Q_PROPERTY(QVariant model READ model WRITE setModel NOTIFY modelChanged)
    Q_PROPERTY(QQmlComponent *delegate READ delegate WRITE setDelegate NOTIFY delegateChanged)
    Q_PROPERTY(int count READ count NOTIFY countChanged)

public:
    explicit ZvtQuickMapItemView(QQuickItem *parent = nullptr);
    ~ZvtQuickMapItemView() override;

    QVariant model() const { return _model; }
    void setModel(const QVariant &model);
    QQmlComponent *delegate() const { return _delegate; }
    void setDelegate(QQmlComponent *delegate);
    int count() const { return int(_rows.size()); }
    /// The delegate item of a row, nullptr when none.
    Q_INVOKABLE QQuickItem *itemAt(int row) const;

    void componentComplete() override;

signals:
    void modelChanged();
    void delegateChanged();
    void countChanged();

protected:
    void updatePlacement() override { coverMap(); }

private:
    struct Row
    {
        QQuickItem *item = nullptr;
        QQmlContext *context = nullptr;
        QQmlPropertyMap *modelMap = nullptr;
    };

    void _rebuild();
    void _clear();
    int _sourceCount() const;
    void _insert(int first, int last);
    void _remove(int first, int last);
    void _setRowData(Row &row, int index);
    void _refresh(int first, int last);

    QVariant _model;
    QPointer<QAbstractItemModel> _itemModel;
    QPointer<QQmlComponent> _delegate;
    QList<Row> _rows;
    bool _complete = false;
};
