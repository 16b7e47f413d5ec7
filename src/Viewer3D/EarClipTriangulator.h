#pragma once

#include <QtCore/QList>
#include <QtGui/QVector2D>

// Triangulates a polygon with holes by ear clipping, the holes first joined to the outline by bridges.
// Repeated points (such as a closing point equal to the first) and straight runs are dropped; rings of either
// orientation are accepted. Input that is not a simple polygon still yields triangles and always ends.
class EarClipTriangulator
{
public:
    /// Indices into the outer points followed by the points of each hole in turn, three per triangle,
    /// counter-clockwise (x east, y north). Fewer than three distinct outer points give none.
    static QList<quint32> triangulate(const QList<QVector2D> &outer, const QList<QList<QVector2D>> &holes = {});
};
