#pragma once

#include <QtCore/QAbstractTableModel>
#include <QtCore/QList>
#include <QtCore/QPointer>

class DroneCanNodeInfo;

// The DroneCAN nodes as a table of 7 columns: id, name, mode, health, uptime, software and hardware version.
// The model does not own the nodes.
class NodeInfoTableDataModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    static constexpr int columns = 7;

    explicit NodeInfoTableDataModel(QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QHash<int, QByteArray> roleNames() const override;

    void appendNode(DroneCanNodeInfo *node);
    void clear();

private slots:
    void _onNodeIdChanged();
    void _onNameChanged();
    void _onUptimeSecChanged();
    void _onHealthChanged();
    void _onModeChanged();
    void _onSoftwareVersionChanged();
    void _onHardwareVersionChanged();

private:
    void _cellChanged(int column);

    QList<QPointer<DroneCanNodeInfo>> _nodes;
};
