/*
 * Moves a chart's time window forward on a timer and has the plotted fields refresh their lines.
 * Adding a field attaches its series and starts the timer; removing the last one stops it. Fields
 * are held by weak pointers, and _fields() leaves out those already destroyed before they are
 * used. The value range is either fixed by an index above zero or computed from the fields when
 * updateValueRange() is called.
 */
#include "MAVLinkChartController.h"

#include "MAVLinkInspectorController.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMAVLinkMessageField.h"

#include <QtCharts/QAbstractSeries>
#include <QtCore/QTimer>

#include <cmath>
#include <limits>

ZVT_LOGGING_CATEGORY(MAVLinkChartControllerLog, "zvt.analyzeview.mavlinkchartcontroller")

namespace {
constexpr double kRangeEpsilon = 1e-6;
}

MAVLinkChartController::MAVLinkChartController(MAVLinkInspectorController *inspector, int index, QObject *parent)
    : QObject(parent)
    , _index(index)
    , _inspector(inspector)
    , _refreshTimer(new QTimer(this))
{
    qRegisterMetaType<QAbstractSeries *>("QAbstractSeries*");
    connect(_refreshTimer, &QTimer::timeout, this, &MAVLinkChartController::_refreshSeries);
    updateTimeWindow();
}

MAVLinkChartController::~MAVLinkChartController()
{
    for (ZvtMAVLinkMessageField *field : _fields()) {
        // A field may have been attached to another chart since; its series there must stay.
        if (field->chart() == this) {
            field->detachSeries();
        }
    }
}

MAVLinkInspectorController *MAVLinkChartController::controller() const
{
    return _inspector.data();
}

QList<ZvtMAVLinkMessageField *> MAVLinkChartController::_fields() const
{
    QList<ZvtMAVLinkMessageField *> fields;
    for (const QPointer<ZvtMAVLinkMessageField> &field : _chartFields) {
        if (field) {
            fields.append(field.data());
        }
    }
    return fields;
}

QVariantList MAVLinkChartController::chartFields() const
{
    QVariantList fields;
    for (ZvtMAVLinkMessageField *field : _fields()) {
        fields.append(QVariant::fromValue(field));
    }
    return fields;
}

bool MAVLinkChartController::refreshing() const
{
    return _refreshTimer->isActive();
}

int MAVLinkChartController::refreshIntervalMs() const
{
    return _refreshTimer->interval();
}

void MAVLinkChartController::addSeries(ZvtMAVLinkMessageField *field, QAbstractSeries *series)
{
    // A field already here keeps its present series; a second call with another series is ignored.
    if (!field || !series || _chartFields.contains(field)) {
        return;
    }
    _chartFields.append(field);
    field->attachSeries(this, series);
    emit chartFieldsChanged();
    _refreshTimer->start(refreshMs);
}

void MAVLinkChartController::delSeries(ZvtMAVLinkMessageField *field)
{
    if (!field) {
        return;
    }
    field->detachSeries();
    if (_chartFields.removeAll(field) > 0) {
        // Asks _fields(), not _chartFields, because null entries of destroyed fields may remain in
        // the list and would keep the timer running.
        if (_fields().isEmpty()) {
            updateTimeWindow();
            _refreshTimer->stop();
        }
        emit chartFieldsChanged();
    }
}

void MAVLinkChartController::setRangeXIndex(quint32 index)
{
    if (index != _rangeXIndex) {
        _rangeXIndex = index;
        emit rangeXIndexChanged();
        updateTimeWindow();
    }
}

void MAVLinkChartController::setRangeYIndex(quint32 index)
{
    if (index == _rangeYIndex || index >= quint32(MAVLinkInspectorController::rangeCount())) {
        return;
    }
    _rangeYIndex = index;
    emit rangeYIndexChanged();
    // Index 0 leaves the bounds as they are until updateValueRange() is called; for the others, a
    // half of 5 gives -5 to 5.
    if (index > 0) {
        const double half = MAVLinkInspectorController::rangeHalf(int(index));
        _rangeYMin = -half;
        emit rangeYMinChanged();
        _rangeYMax = half;
        emit rangeYMaxChanged();
    }
}

void MAVLinkChartController::updateTimeWindow()
{
    // An index past the last time scale leaves the window as it was, so timeScaleMs() is not asked
    // for a scale that does not exist.
    if (_rangeXIndex >= quint32(MAVLinkInspectorController::timeScaleCount())) {
        return;
    }
    const qint64 now = ZvtAppServices::instance()->msecsSinceStart();
    // One reading of the clock serves both ends, so the span is exact: 60000 with a scale of 5000
    // gives 55 s to 60 s after the epoch.
    _rangeXMax = QDateTime::fromMSecsSinceEpoch(now);
    emit rangeXMaxChanged();
    _rangeXMin = QDateTime::fromMSecsSinceEpoch(now - MAVLinkInspectorController::timeScaleMs(int(_rangeXIndex)));
    emit rangeXMinChanged();
}

// Fields ranging from 2 to 5 and from -1 to 3 give -1 to 5. _rangeYIndex is not consulted, so a
// call under a fixed range overwrites that range.
void MAVLinkChartController::updateValueRange()
{
    const QList<ZvtMAVLinkMessageField *> fields = _fields();
    if (fields.isEmpty()) {
        return;
    }
    double lowest = std::numeric_limits<double>::max();
    double highest = std::numeric_limits<double>::lowest();
    for (ZvtMAVLinkMessageField *field : fields) {
        lowest = std::min(lowest, field->minimum());
        highest = std::max(highest, field->maximum());
    }
    if (std::fabs(lowest - _rangeYMin) > kRangeEpsilon) {
        _rangeYMin = lowest;
        emit rangeYMinChanged();
    }
    if (std::fabs(highest - _rangeYMax) > kRangeEpsilon) {
        _rangeYMax = highest;
        emit rangeYMaxChanged();
    }
}

void MAVLinkChartController::_refreshSeries()
{
    // The window moves first, so a field that reads the chart's range while refreshing gets the
    // new one.
    updateTimeWindow();
    for (ZvtMAVLinkMessageField *field : _fields()) {
        field->refreshSeries();
    }
}
