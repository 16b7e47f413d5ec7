#include "LogSeries.h"

#include "MappedFilePages.h"

#include <algorithm>

void LogSeries::reserve(qsizetype points, bool hugePages)
{
    if (points > 0) {
        _setRoom(_size + points, hugePages);
    }
}

QList<QPointF> LogSeries::take()
{
    _points.resize(_size);
    QList<QPointF> points = std::move(_points);
    _points = QList<QPointF>();
    _data = nullptr;
    _size = 0;
    _room = 0;
    return points;
}

void LogSeries::_grow()
{
    _setRoom(std::max<qsizetype>(64, _room * 2), false);
}

void LogSeries::_setRoom(qsizetype room, bool hugePages)
{
    if (room <= _room) {
        return;
    }
    _points.reserve(room);
    if (hugePages) {
        MappedFilePages::preferHugePages(_points.constData(), room * qsizetype(sizeof(QPointF)));
    }
    _points.resize(room);
    _data = _points.data();
    _room = room;
}
