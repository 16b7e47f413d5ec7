#pragma once

#include <QtCore/QAbstractTableModel>
#include <QtCore/QList>
#include <QtCore/QVariant>

class Fact;

// The rows of one parameter list: name, fact and short description. Callers insert rows where they want them.
class ParameterTableModel : public QAbstractTableModel
{
    Q_OBJECT
    Q_PROPERTY(int rowCount READ rowCount NOTIFY rowCountChanged)

public:
    static constexpr int FactRole = Qt::UserRole + 1;
    static constexpr int ColumnCount = 3;

    explicit ParameterTableModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    Q_INVOKABLE Fact *factAt(int row) const;
    void insert(int row, Fact *fact);
    void append(Fact *fact) { insert(int(_rows.size()), fact); }
    void clear();
    /// An outside reset around several changes; clear() inside it does not reset on its own.
    void beginReset();
    void endReset();

signals:
    void rowCountChanged(int count);

private:
    QList<QList<QVariant>> _rows;
    bool _externalReset = false;
};
