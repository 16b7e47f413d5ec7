#pragma once

#include <QtCore/QPointer>
#include <QtQuick/QQuickItem>

class MissionController;
class QmlObjectListModel;
class QSGGeometryNode;

// The side view of the planned mission: flight altitude along the path against the terrain under it, the
// stretches without terrain heights and those where the path hits the terrain, drawn with scene-graph lines.
class TerrainProfile : public QQuickItem
{
    Q_OBJECT
    Q_MOC_INCLUDE("MissionController.h")
    Q_PROPERTY(double visibleWidth MEMBER _visibleWidth NOTIFY visibleWidthChanged)
    Q_PROPERTY(MissionController *missionController READ missionController WRITE setMissionController NOTIFY
                   missionControllerChanged)
    Q_PROPERTY(double pixelsPerMeter MEMBER _pixelsPerMeter NOTIFY pixelsPerMeterChanged)
    Q_PROPERTY(double minAMSLAlt MEMBER _minAMSLAlt NOTIFY minAMSLAltChanged)
    Q_PROPERTY(double maxAMSLAlt MEMBER _maxAMSLAlt NOTIFY maxAMSLAltChanged)

public:
    /// The children of the root node, in this order.
    enum Child { TerrainChild = 0, MissingTerrainChild, FlightProfileChild, CollisionChild, ChildCount };

    explicit TerrainProfile(QQuickItem *parent = nullptr);
    ~TerrainProfile() override;

    MissionController *missionController() const;
    void setMissionController(MissionController *missionController);

signals:
    void visibleWidthChanged();
    void missionControllerChanged();
    void pixelsPerMeterChanged();
    void minAMSLAltChanged();
    void maxAMSLAltChanged();
    void _updateSignal();

protected:
    QSGNode *updatePaintNode(QSGNode *oldNode, UpdatePaintNodeData *data) override;

private slots:
    void _newVisualItems();

private:
    struct Counts;
    struct Writers;

    double _rtlAltitude(bool &rtlApplies) const;
    void _count(Counts &counts) const;
    void _draw(Writers &writers, bool rtlApplies, double rtlAltitude) const;
    void _publish(double pixelsPerMeter, double minAMSLAlt, double maxAMSLAlt);

    QPointer<MissionController> _missionController;
    QPointer<QmlObjectListModel> _visualItems;
    double _visibleWidth = 0;
    double _pixelsPerMeter = 0;
    double _minAMSLAlt = 0;
    double _maxAMSLAlt = 0;
    int _paintCounter = 0;
};
