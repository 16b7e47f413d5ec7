#include "MissionCmdParamInfo.h"

#include <limits>

MissionCmdParamInfo::MissionCmdParamInfo(QObject *parent)
    : QObject(parent)
    , _min(std::numeric_limits<double>::lowest())
    , _max(std::numeric_limits<double>::max())
    , _userMin(std::numeric_limits<double>::quiet_NaN())
    , _userMax(std::numeric_limits<double>::quiet_NaN())
{
}

MissionCmdParamInfo::MissionCmdParamInfo(const MissionCmdParamInfo &other, QObject *parent)
    : QObject(parent)
{
    *this = other;
}

const MissionCmdParamInfo &MissionCmdParamInfo::operator=(const MissionCmdParamInfo &other)
{
    _decimalPlaces = other._decimalPlaces;
    _defaultValue = other._defaultValue;
    _enumStrings = other._enumStrings;
    _enumValues = other._enumValues;
    _label = other._label;
    _param = other._param;
    _units = other._units;
    _nanUnchanged = other._nanUnchanged;
    _min = other._min;
    _max = other._max;
    _userMin = other._userMin;
    _userMax = other._userMax;
    return *this;
}
