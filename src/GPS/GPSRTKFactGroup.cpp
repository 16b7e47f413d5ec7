/*
 * Creates the base station's status facts from the JSON metadata in the constructor and keeps a
 * pointer to each, so that reading one needs no search by name.
 */
#include "GPSRTKFactGroup.h"

#include "Fact.h"

GPSRTKFactGroup::GPSRTKFactGroup(QObject *parent)
    : FactGroup(1000, QStringLiteral(":/json/Vehicle/GPSRTKFact.json"), parent)
{
    // The pointers are filled once here and not reassigned in this class, which is what lets the
    // properties be CONSTANT.
    _connected = _addFactFromMetaData(QStringLiteral("connected"));
    _currentDuration = _addFactFromMetaData(QStringLiteral("currentDuration"));
    _currentAccuracy = _addFactFromMetaData(QStringLiteral("currentAccuracy"));
    _currentLatitude = _addFactFromMetaData(QStringLiteral("currentLatitude"));
    _currentLongitude = _addFactFromMetaData(QStringLiteral("currentLongitude"));
    _currentAltitude = _addFactFromMetaData(QStringLiteral("currentAltitude"));
    _valid = _addFactFromMetaData(QStringLiteral("valid"));
    _active = _addFactFromMetaData(QStringLiteral("active"));
    _numSatellites = _addFactFromMetaData(QStringLiteral("numSatellites"));
    _portName = _addFactFromMetaData(QStringLiteral("portName"));
    _bandwidth = _addFactFromMetaData(QStringLiteral("bandwidth"));
    _gnss = _addFactFromMetaData(QStringLiteral("gnss"));
}

GPSRTKFactGroup::~GPSRTKFactGroup() = default;
