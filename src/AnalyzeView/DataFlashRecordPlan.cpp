#include "DataFlashRecordPlan.h"

#include <QtCore/QMap>

DataFlashRecordPlan::DataFlashRecordPlan(const APMDataFlashUtility::MessageFormat &format)
{
    using namespace APMDataFlashUtility;
    QMap<QString, Column> decoded;
    const int available = qMax(0, int(format.length) - 3);
    int offset = 0;
    for (int i = 0; i < format.columns.size() && i < format.format.size(); i++) {
        const char c = format.format.at(i).toLatin1();
        const int size = typeSize(c);
        if (size == 0) {
            continue;
        }
        if (offset + size > available) {
            break;
        }
        decoded.insert(format.columns.at(i), Column {format.columns.at(i), offset, c, isNumericType(c)});
        offset += size;
    }
    _columns = decoded.values();
    static const struct { const char *name; double divisor; } kTimes[] = {
        {"TimeUS", 1000000.0}, {"TimeMS", 1000.0}, {"Time", 1000.0}};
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
