/*
 * Keeps the last display text of one message field and, while a chart series is attached, a
 * bounded history of time and value points. recordValue() feeds both and may move the value range
 * the chart reads; refreshSeries() copies the history to the line when asked. attachSeries() and
 * detachSeries() start and end a plot, and both have the owning message work out again whether one
 * of its fields is plotted.
 */
#include "ZvtMAVLinkMessageField.h"

#include "MAVLinkChartController.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLinkMessage.h"

#include <QtCharts/QXYSeries>

#include <algorithm>
#include <cmath>

ZVT_LOGGING_CATEGORY(ZvtMAVLinkMessageFieldLog, "zvt.analyzeview.mavlinkmessagefield")

namespace {
constexpr double kMinMaxEpsilon = 1e-6;
}

ZvtMAVLinkMessageField::ZvtMAVLinkMessageField(const QString &name, const QString &type, ZvtMAVLinkMessage *parent)
    : QObject(parent)
    , _name(name)
    , _type(type)
    , _message(parent)
{
    qCDebug(ZvtMAVLinkMessageFieldLog) << "Field:" << name << type;
}

ZvtMAVLinkMessageField::~ZvtMAVLinkMessageField()
{
    // A plotted field that goes (its system or vehicle went) leaves its line empty.
    if (auto *line = qobject_cast<QXYSeries *>(_series.data())) {
        line->clear();
    }
}

QString ZvtMAVLinkMessageField::label() const
{
    return _message->name() + QStringLiteral(": ") + _name;
}

const QAbstractSeries *ZvtMAVLinkMessageField::series() const
{
    return _series.data();
}

MAVLinkChartController *ZvtMAVLinkMessageField::chart() const
{
    return _chart.data();
}

int ZvtMAVLinkMessageField::chartIndex() const
{
    return _chart ? _chart->chartIndex() : 0;
}

void ZvtMAVLinkMessageField::setSelectable(bool selectable)
{
    if (_selectable != selectable) {
        _selectable = selectable;
        emit selectableChanged();
    }
}

void ZvtMAVLinkMessageField::attachSeries(MAVLinkChartController *chart, QAbstractSeries *series)
{
    if (_series) {
        return;
    }
    _chart = chart;
    _series = series;
    emit seriesChanged();
    // The first overwrite of a full history must hit its oldest point, which is index 0 in a newly
    // filled list.
    _dataIndex = 0;
    _message->updateFieldSelected();
}

void ZvtMAVLinkMessageField::detachSeries()
{
    if (!_series) {
        return;
    }
    _history.clear();
    if (auto *line = qobject_cast<QXYSeries *>(_series.data())) {
        line->replace(QList<QPointF>());
    }
    _chart = nullptr;
    _series = nullptr;
    emit seriesChanged();
    _message->updateFieldSelected();
}

void ZvtMAVLinkMessageField::recordValue(const QString &text, double number)
{
    if (text != _value) {
        _value = text;
        emit valueChanged();
    }
    // Both are QPointers and turn null when the chart or series is destroyed, so recording stops
    // even without detachSeries().
    if (!_series || !_chart) {
        return;
    }
    const QPointF point(double(ZvtAppServices::instance()->msecsSinceStart()), number);
    if (_history.size() < maxHistory) {
        _history.append(point);
    } else {
        // From here the history is a ring: point 3001 replaces index 0 and leaves _dataIndex at 1,
        // and after index 2999 the writing wraps to 0.
        if (_dataIndex >= _history.size()) {
            _dataIndex = 0;
        }
        _history[_dataIndex++] = point;
    }
    if (_chart->rangeYIndex() == 0) {
        _updateMinMax();
    }
}

// Scans the whole history, because the point just overwritten may have been the lowest or highest.
// The caller has just stored a point, so the list is not empty and both iterators can be read.
void ZvtMAVLinkMessageField::_updateMinMax()
{
    const auto [lowest, highest] = std::minmax_element(_history.cbegin(), _history.cend(),
                                                       [](const QPointF &a, const QPointF &b) { return a.y() < b.y(); });
    bool moved = false;
    if (std::fabs(lowest->y() - _minimum) > kMinMaxEpsilon) {
        _minimum = lowest->y();
        moved = true;
    }
    if (std::fabs(highest->y() - _maximum) > kMinMaxEpsilon) {
        _maximum = highest->y();
        moved = true;
    }
    if (moved) {
        _chart->updateValueRange();
    }
}

void ZvtMAVLinkMessageField::refreshSeries()
{
    auto *line = qobject_cast<QXYSeries *>(_series.data());
    if (!line || _history.size() < 2) {
        return;
    }
    // In a full ring _dataIndex marks the oldest point: at 1, points 1 to 2999 go first and point
    // 0 last. While the list still fills, or with _dataIndex at 3000, start is 0 and the stored
    // order is already by age.
    const int start = _dataIndex < _history.size() ? _dataIndex : 0;
    QList<QPointF> points;
    points.reserve(_history.size());
    points.append(_history.cbegin() + start, _history.cend());
    points.append(_history.cbegin(), _history.cbegin() + start);
    line->replace(points);
}
