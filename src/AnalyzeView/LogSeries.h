#pragma once

#include <QtCore/QList>
#include <QtCore/QPointF>

// One series while a reader fills it: points go straight into room the series keeps ahead of them, and the
// reader hands the series over as the QList a result holds.
class LogSeries
{
public:
    /// Room for `points` more points; with `hugePages`, a large buffer asks for huge pages first.
    void reserve(qsizetype points, bool hugePages = false);
#if defined(__GNUC__)
    __attribute__((always_inline))
#endif
    void append(double x, double y)
    {
        if (_size == _room) {
            _grow();
        }
        // The memory a few points on is asked for ahead: a reader fills many series in turn, too many for the
        // processor to see each one's run of writes.
#if defined(__GNUC__)
        __builtin_prefetch(_data + _size + 8, 1);
#endif
        _data[_size++] = QPointF(x, y);
    }
    bool isEmpty() const { return _size == 0; }
    /// The points appended so far; the series is empty afterwards.
    QList<QPointF> take();

private:
    void _grow();
    void _setRoom(qsizetype room, bool hugePages);

    QArrayDataPointer<QPointF> _points; ///< its capacity is the room; the first _size points are written
    QPointF *_data = nullptr;
    qsizetype _size = 0;
    qsizetype _room = 0;
};
