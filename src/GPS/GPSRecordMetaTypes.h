#pragma once

#include "GPSDriverRecords.h"

#include <QtCore/QMetaType>

// The receiver records carried by queued signals from the receiver thread.
Q_DECLARE_METATYPE(satellite_info_s)
Q_DECLARE_METATYPE(sensor_gnss_relative_s)
Q_DECLARE_METATYPE(sensor_gps_s)
