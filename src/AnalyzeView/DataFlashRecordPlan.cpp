/*
 * Turns a record format into a name-ordered column list and picks its time column once, so that
 * reading a record's time later takes only an offset, a type and a divisor.
 */
#include "DataFlashRecordPlan.h"

#include <QtCore/QMap>

DataFlashRecordPlan::DataFlashRecordPlan(const APMDataFlashUtility::MessageFormat &format)
{
    using namespace APMDataFlashUtility;
    QMap<QString, Column> decoded;
    forEachDecodedColumn(format, [&decoded](const QString &column, int offset, char character) {
        decoded.insert(column, Column {column, offset, character, isNumericType(character)});
    });
    _columns = decoded.values();
    static const struct { const char *name; double divisor; } kTimes[] = {
        {"TimeUS", 1000000.0}, {"TimeMS", 1000.0}, {"Time", 1000.0}};
    // The first match wins: TimeUS beats TimeMS, and 2500000 in it gives 2.5 seconds.
    for (const auto &candidate : kTimes) {
        const auto found = decoded.constFind(QLatin1String(candidate.name));
        if (found != decoded.constEnd()) {
            _timeOffset = found->offset;
            _timeType = found->type;
            _timeDivisor = candidate.divisor;
            break;
        }
    }
}
