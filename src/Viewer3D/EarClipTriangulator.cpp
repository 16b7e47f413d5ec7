/*
 * Cuts a polygon with holes into triangles by working on rings of linked nodes. Each input ring is
 * linked in a fixed direction and cleaned, the holes are then spliced into the outer ring through
 * bridges, and corners are finally clipped from the one remaining ring. The order matters: the
 * bridge search and the ear test both rely on the inside lying to the left of each edge. Nodes
 * carry the caller's point numbers throughout, so the result refers to the input points.
 */
#include "EarClipTriangulator.h"

#include <algorithm>
#include <cmath>
#include <limits>
#include <vector>

namespace {

// A corner of a ring: prev and next are positions in the node vector, while index is the caller's
// point number. Several nodes can share one index after a bridge has copied them.
struct Node
{
    double x;
    double y;
    quint32 index;
    int prev;
    int next;
};

// The polygon as rings of linked nodes: outer ring counter-clockwise, holes clockwise.
class Polygon
{
public:
    QList<quint32> triangles;

    /// Links one ring; returns one of its nodes, or -1 when it has fewer than 3 distinct points.
    int linkRing(const QList<QVector2D> &points, quint32 firstIndex, bool counterClockwise)
    {
        // Twice the signed area, positive for a counter-clockwise ring: (0,0), (4,0), (4,4), (0,4)
        // gives 32.
        double area = 0;
        for (qsizetype i = 0, j = points.size() - 1; i < points.size(); j = i++) {
            area += double(points[j].x()) * points[i].y() - double(points[i].x()) * points[j].y();
        }
        const bool keepOrder = (area > 0) == counterClockwise;
        int last = -1;
        int first = -1;
        for (qsizetype k = 0; k < points.size(); k++) {
            // A ring in the wrong direction is read backwards but keeps its point numbers: with
            // four points and firstIndex 4, the first node linked gets index 7.
            const qsizetype i = keepOrder ? k : points.size() - 1 - k;
            const double x = points[i].x();
            const double y = points[i].y();
            if (last >= 0 && _nodes[last].x == x && _nodes[last].y == y) {
                continue;
            }
            const int id = int(_nodes.size());
            _nodes.push_back({x, y, firstIndex + quint32(i), last < 0 ? id : last, first < 0 ? id : first});
            if (last >= 0) {
                _nodes[last].next = id;
                _nodes[first].prev = id;
            } else {
                first = id;
            }
            last = id;
        }
        // A closing point equal to the first is unlinked here, as the loop above compares only
        // consecutive points.
        if (last >= 0 && last != first && _same(last, first)) {
            _remove(last);
        }
        return filter(first);
    }

    /// Drops repeated points and points on a straight run; returns a node of what is left, or -1.
    int filter(int start)
    {
        if (start < 0) {
            return -1;
        }
        int end = start;
        int p = start;
        for (;;) {
            // Two nodes or fewer enclose no area.
            if (_nodes[p].next == _nodes[p].prev) {
                return -1;
            }
            const int next = _nodes[p].next;
            if (_same(p, next) || _cross(_nodes[p].prev, p, next) == 0) {
                const int prev = _nodes[p].prev;
                _remove(p);
                // Removal gives the previous node a new neighbour, so it is checked again, and the
                // end moves with it: the loop finishes only after a full round without a removal.
                p = end = prev;
                continue;
            }
            p = next;
            if (p == end) {
                return end;
            }
        }
    }

    /// Joins the holes to the outer ring one by one, leftmost first.
    int joinHoles(int outer, std::vector<int> holes)
    {
        for (int &hole : holes) {
            hole = _leftmost(hole);
        }
        // Each ray runs west, so a hole must find those further left already part of the outline.
        // Equal x is settled by y.
        std::sort(holes.begin(), holes.end(), [this](int a, int b) {
            return _nodes[a].x < _nodes[b].x || (_nodes[a].x == _nodes[b].x && _nodes[a].y < _nodes[b].y);
        });
        for (const int hole : holes) {
            // A hole with no outline edge to its west gets no bridge and is left out of the
            // result.
            const int bridge = _findBridge(hole, outer);
            if (bridge >= 0) {
                _split(bridge, hole);
                // A bridge can create repeated points or straight runs, and filtering may drop the
                // node outer stood for, so its return value replaces it.
                outer = filter(outer);
                if (outer < 0) {
                    return -1;
                }
            }
        }
        return outer;
    }

    // Clips corners until two nodes are left; a start of -1 gives nothing. The square 0, 1, 2, 3
    // started at node 0 gives the triangles 3, 0, 1 and 1, 2, 3.
    void clipEars(int ear)
    {
        int pass = 0;
        int stop = ear;
        while (ear >= 0 && _nodes[ear].prev != _nodes[ear].next) {
            const int prev = _nodes[ear].prev;
            const int next = _nodes[ear].next;
            const double turn = _cross(prev, ear, next);
            // After a pass without an ear: any convex corner, then any corner, so that bad input still ends.
            if (_isEar(ear) || (pass == 2 && turn > 0) || pass >= 3) {
                // Corners that do not turn left are removed without a triangle, which keeps all
                // output counter-clockwise.
                if (turn > 0) {
                    triangles << _nodes[prev].index << _nodes[ear].index << _nodes[next].index;
                }
                _remove(ear);
                // The walk skips the neighbour just touched, and the new stop starts a full round
                // over the smaller ring. The pass count is not reset.
                ear = stop = _nodes[next].next;
                continue;
            }
            ear = next;
            if (ear == stop) {
                // A whole round found nothing to clip. The first time the ring is filtered and
                // tried again with the strict test; later rounds relax it.
                pass++;
                if (pass == 1) {
                    ear = stop = filter(ear);
                }
            }
        }
    }

private:
    bool _same(int a, int b) const { return _nodes[a].x == _nodes[b].x && _nodes[a].y == _nodes[b].y; }

    // Positive when a, b, c turn left, zero when they are in line: (0,0), (4,0), (4,4) gives 16.
    double _cross(int a, int b, int c) const
    {
        return _crossAt(_nodes[a], _nodes[b].x, _nodes[b].y, _nodes[c].x, _nodes[c].y);
    }
    static double _crossAt(const Node &a, double bx, double by, double cx, double cy)
    {
        return (bx - a.x) * (cy - a.y) - (by - a.y) * (cx - a.x);
    }

    // A point is outside only if the three edge tests have mixed signs. Points on an edge count as
    // inside, and the corners may come in either direction, which the bridge search needs.
    static bool _inTriangle(double ax, double ay, double bx, double by, double cx, double cy, double px, double py)
    {
        const double d1 = (bx - ax) * (py - ay) - (by - ay) * (px - ax);
        const double d2 = (cx - bx) * (py - by) - (cy - by) * (px - bx);
        const double d3 = (ax - cx) * (py - cy) - (ay - cy) * (px - cx);
        const bool negative = d1 < 0 || d2 < 0 || d3 < 0;
        const bool positive = d1 > 0 || d2 > 0 || d3 > 0;
        return !(negative && positive);
    }

    // The node stays in the vector, so the positions held by other nodes remain valid.
    void _remove(int p)
    {
        _nodes[_nodes[p].prev].next = _nodes[p].next;
        _nodes[_nodes[p].next].prev = _nodes[p].prev;
    }

    // An ear is a left turn whose triangle holds no other corner of the ring; cutting it off
    // leaves the rest a valid ring.
    bool _isEar(int ear) const
    {
        const Node &a = _nodes[_nodes[ear].prev];
        const Node &b = _nodes[ear];
        const Node &c = _nodes[b.next];
        if (_cross(b.prev, ear, b.next) <= 0) {
            return false;
        }
        const double minX = std::min({a.x, b.x, c.x});
        const double maxX = std::max({a.x, b.x, c.x});
        const double minY = std::min({a.y, b.y, c.y});
        const double maxY = std::max({a.y, b.y, c.y});
        for (int p = c.next; p != b.prev; p = _nodes[p].next) {
            const Node &n = _nodes[p];
            if (n.x < minX || n.x > maxX || n.y < minY || n.y > maxY) {
                continue;
            }
            // Bridges put several nodes at one place, so a copy of a triangle corner must not
            // block the ear.
            if ((n.x == a.x && n.y == a.y) || (n.x == b.x && n.y == b.y) || (n.x == c.x && n.y == c.y)) {
                continue;
            }
            // Testing the corners that do not turn left is enough: if the ring reaches into the
            // triangle, one of them lies in it.
            if (_cross(n.prev, p, n.next) <= 0 && _inTriangle(a.x, a.y, b.x, b.y, c.x, c.y, n.x, n.y)) {
                return false;
            }
        }
        return true;
    }

    /// Whether the way from a towards (x, y) starts inside the polygon.
    bool _locallyInside(int a, double x, double y) const
    {
        const Node &n = _nodes[a];
        const Node &prev = _nodes[n.prev];
        const Node &next = _nodes[n.next];
        // At a convex corner the direction must lie between both edges; at a reflex one it need
        // only avoid the outside wedge, hence "and" here and "or" below.
        if (_cross(n.prev, a, n.next) >= 0) {
            return _crossAt(n, next.x, next.y, x, y) >= 0 && _crossAt(n, x, y, prev.x, prev.y) >= 0;
        }
        return _crossAt(n, prev.x, prev.y, x, y) <= 0 || _crossAt(n, x, y, next.x, next.y) <= 0;
    }

    int _leftmost(int start) const
    {
        int best = start;
        for (int p = _nodes[start].next; p != start; p = _nodes[p].next) {
            if (_nodes[p].x < _nodes[best].x || (_nodes[p].x == _nodes[best].x && _nodes[p].y < _nodes[best].y)) {
                best = p;
            }
        }
        return best;
    }

    /// A node of the outer ring that the hole's leftmost point m sees: the ray from m to the west hits an edge;
    /// of that edge's western end and the reflex corners in the triangle between m, the hit and that end, the one
    /// closest in angle to the ray.
    int _findBridge(int m, int outer) const
    {
        const double mx = _nodes[m].x;
        const double my = _nodes[m].y;
        double hitX = -std::numeric_limits<double>::infinity();
        int candidate = -1;
        int p = outer;
        do {
            const Node &a = _nodes[p];
            const Node &b = _nodes[a.next];
            // Edges going south have the inside to their east, where m is.
            if (a.y >= my && my >= b.y && a.y != b.y) {
                // Where the edge crosses the height of m. The largest x not beyond m is the
                // nearest edge, the only one not hidden behind another.
                const double x = a.x + (my - a.y) * (b.x - a.x) / (b.y - a.y);
                if (x <= mx && x > hitX) {
                    hitX = x;
                    candidate = a.x < b.x ? p : a.next;
                }
            }
            p = a.next;
        } while (p != outer);
        if (candidate < 0) {
            return -1;
        }

        const double cx = _nodes[candidate].x;
        const double cy = _nodes[candidate].y;
        int best = -1;
        double bestTan = std::numeric_limits<double>::infinity();
        double bestX = -std::numeric_limits<double>::infinity();
        p = outer;
        do {
            const Node &n = _nodes[p];
            // Earlier bridges may have left several nodes at the candidate's place. All are
            // admitted, and the local test picks those whose inside faces m.
            const bool atCandidate = n.x == cx && n.y == cy;
            const bool inside = n.x <= mx && _inTriangle(mx, my, hitX, my, cx, cy, n.x, n.y)
                                && (atCandidate || _cross(n.prev, p, n.next) <= 0);
            if ((atCandidate || inside) && _locallyInside(p, mx, my)) {
                const double dx = mx - n.x;
                const double dy = std::abs(my - n.y);
                // The slope stands for the angle to the ray. For m (1,1) and a corner at (0,0) it
                // is 1; on equal slopes the corner nearer to m wins, since it would block the
                // other.
                const double tan = dy == 0 ? 0 : (dx > 0 ? dy / dx : std::numeric_limits<double>::infinity());
                if (tan < bestTan || (tan == bestTan && n.x > bestX)) {
                    best = p;
                    bestTan = tan;
                    bestX = n.x;
                }
            }
            p = n.next;
        } while (p != outer);
        return best >= 0 ? best : candidate;
    }

    /// Cuts the ring along the diagonal a-b (a hole joins the outline this way): a and b are copied, the ring
    /// runs a, b, ... b's ring ..., copy of b, copy of a, on after a.
    void _split(int a, int b)
    {
        // The copies keep their point numbers, so a bridge adds two nodes to the ring but no new
        // vertex.
        const int a2 = int(_nodes.size());
        _nodes.push_back(_nodes[a]);
        const int b2 = int(_nodes.size());
        _nodes.push_back(_nodes[b]);
        // Both old neighbours must be read before the links below overwrite them.
        const int an = _nodes[a].next;
        const int bp = _nodes[b].prev;

        _nodes[a].next = b;
        _nodes[b].prev = a;
        _nodes[a2].next = an;
        _nodes[an].prev = a2;
        _nodes[b2].next = a2;
        _nodes[a2].prev = b2;
        _nodes[bp].next = b2;
        _nodes[b2].prev = bp;
    }

    // Nodes are addressed by position, not pointer, because the vector may move its contents as it
    // grows.
    std::vector<Node> _nodes;
};

} // namespace

QList<quint32> EarClipTriangulator::triangulate(const QList<QVector2D> &outer, const QList<QList<QVector2D>> &holes)
{
    Polygon polygon;
    int start = polygon.linkRing(outer, 0, true);
    if (start < 0) {
        return {};
    }
    std::vector<int> holeStarts;
    quint32 offset = quint32(outer.size());
    for (const QList<QVector2D> &hole : holes) {
        const int holeStart = polygon.linkRing(hole, offset, false);
        if (holeStart >= 0) {
            holeStarts.push_back(holeStart);
        }
        // Advances for skipped holes too, by the full input size: after 4 outer points and a hole
        // of 2, the next hole starts at index 6.
        offset += quint32(hole.size());
    }
    if (!holeStarts.empty()) {
        start = polygon.joinHoles(start, holeStarts);
    }
    polygon.clipEars(start);
    return polygon.triangles;
}
