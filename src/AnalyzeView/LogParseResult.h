#pragma once

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QList>
#include <QtCore/QPointF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

#include <atomic>
#include <functional>
#include <memory>

// What every reading of a flight log gives both parser elements; times are seconds on the log's own clock.
struct LogParseData
{
    bool success = false;
    QString errorMessage;
    QStringList availableFields;
    QStringList plottableFields;
    QVariantList parameters;
    QVariantList events;
    QVariantList messages;
    QVariantList modeSegments;
    QHash<QString, QList<QPointF>> samples;
    double minTimestamp = -1.0;
    double maxTimestamp = -1.0;
    int sampleCount = 0;
    QString detectedVehicleType;
};

// What the log viewer's reading of one flight-log file produces.
struct LogParseResult : LogParseData
{
    QVariantList dropouts;
    int firmwareType = 0; ///< 0 unknown, 1 PX4, 2 ArduPilot
    int firmwareVersionMajor = -1;
    int firmwareVersionMinor = -1;
    QDateTime startTime;
};

/// Progress of a reader, 0 to 1; called on the reading thread.
using LogParseProgress = std::function<void(float)>;
/// Set from any thread to stop a reader.
using LogParseCancelFlag = std::shared_ptr<std::atomic_bool>;
