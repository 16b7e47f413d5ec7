/*
 * Manages the buffer that append writes into through a raw pointer, and gives it up as a QList
 * without copying the points.
 */
#include "LogSeries.h"

#include "MappedFilePages.h"

#include <algorithm>
#include <cstring>
#include <utility>

void LogSeries::reserve(qsizetype points, bool hugePages)
{
    if (points > 0) {
        _setRoom(_size + points, hugePages);
    }
}

QList<QPointF> LogSeries::take()
{
    // append counts in _size alone, so the container's own size must be brought up to date before
    // the QList takes it over.
    _points.size = _size;
    QList<QPointF> points(std::exchange(_points, QArrayDataPointer<QPointF>()));
    _data = nullptr;
    _size = 0;
    _room = 0;
    return points;
}

void LogSeries::_grow()
{
    // Room goes 64, 128, 256 and so on, which keeps the number of copies small.
    _setRoom(std::max<qsizetype>(64, _room * 2), false);
}

void LogSeries::_setRoom(qsizetype room, bool hugePages)
{
    if (room <= _room) {
        return;
    }
    // The room after the points written is not filled first: the reader writes each point once.
    auto [header, data] = QTypedArrayData<QPointF>::allocate(room);
    if (!header) {
        qBadAlloc();
    }
    QArrayDataPointer<QPointF> bigger(header, data, _size);
    if (_size > 0) {
        std::memcpy(data, _data, size_t(_size) * sizeof(QPointF));
    }
    // After the swap `bigger` owns the old buffer and releases it on return, so the copy has to
    // come first.
    _points.swap(bigger);
    if (hugePages) {
        MappedFilePages::preferHugePages(data, room * qsizetype(sizeof(QPointF)));
    }
    _data = data;
    _room = room;
}
