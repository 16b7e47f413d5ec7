#pragma once

#include "APMDataFlashUtility.h"

#include <QtCore/QList>
#include <QtCore/QString>

#include <cstdint>

// How the records of one DataFlash type are read without their field maps: the columns that parseMessage
// decodes, in the map's order, and the column that gives messageTimestamp.
class DataFlashRecordPlan
{
public:
    struct Column
    {
        QString name;
        int offset = 0;
        char type = 0;
        bool numeric = false;
    };

    explicit DataFlashRecordPlan(const APMDataFlashUtility::MessageFormat &format);

    /// One per column name, ordered by name; a repeated name is the later column, as in parseMessage.
    const QList<Column> &columns() const { return _columns; }
    bool hasTime() const { return _timeType != 0; }
    /// messageTimestamp of the record's fields.
    double time(const uint8_t *payload) const
    {
        if (_timeType == 0) {
            return -1.0;
        }
        return APMDataFlashUtility::decodeNumber(payload + _timeOffset, _timeType) / _timeDivisor;
    }

private:
    QList<Column> _columns;
    int _timeOffset = 0;
    char _timeType = 0; ///< 0: no time column
    double _timeDivisor = 1.0;
};
