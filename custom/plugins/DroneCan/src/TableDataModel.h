#pragma once

#include <QtCore/QAbstractTableModel>
#include <QtCore/QList>
#include <QtCore/QPointer>

class DroneCanFact;

// A DroneCAN node's parameters as a table of 3 columns: row number, name, value. The model does not own the facts.
class TableDataModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int columns = 3;

    explicit TableDataModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void appendFact(DroneCanFact *fact);
    void clear();

private slots:
    void _onValueChanged();
    void _onMinChanged();
    void _onMaxChanged();
    void _onDefaultValueChanged();

private:
    QList<QPointer<DroneCanFact>> _facts;
};
