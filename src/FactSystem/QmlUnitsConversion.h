/*
 * Lets QML turn metres, square metres, grams and metres per second into the units chosen in the
 * app settings, turn user entries back, and show the matching unit names. Unit calls go straight
 * to the static FactMetaData function of the same name, so the choice of unit and its factors live
 * there and this object keeps no state. Only the two angle helpers do their arithmetic here.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QVariant>

#include "FactMetaData.h"

// Unit conversions for QML values that are not facts (map scales, plan distances, survey areas, speeds,
// weights), following the user's unit choices.
class QmlUnitsConversion : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString appSettingsHorizontalDistanceUnitsString READ appSettingsHorizontalDistanceUnitsString CONSTANT)
    Q_PROPERTY(QString appSettingsVerticalDistanceUnitsString READ appSettingsVerticalDistanceUnitsString CONSTANT)
    Q_PROPERTY(QString appSettingsAreaUnitsString READ appSettingsAreaUnitsString CONSTANT)
    Q_PROPERTY(QString appSettingsWeightUnitsString READ appSettingsWeightUnitsString CONSTANT)
    Q_PROPERTY(QString appSettingsSpeedUnitsString READ appSettingsSpeedUnitsString CONSTANT)

public:
    explicit QmlUnitsConversion(QObject *parent = nullptr) : QObject(parent) {}

    // The QVariant is passed on unchecked, so FactMetaData alone decides what an empty or
    // non-numeric value gives.
    Q_INVOKABLE QVariant metersToAppSettingsHorizontalDistanceUnits(const QVariant &meters) const
    {
        return FactMetaData::metersToAppSettingsHorizontalDistanceUnits(meters);
    }
    // The way back for user entries; a value must return through the same quantity's pair that it
    // was shown with.
    Q_INVOKABLE QVariant appSettingsHorizontalDistanceUnitsToMeters(const QVariant &distance) const
    {
        return FactMetaData::appSettingsHorizontalDistanceUnitsToMeters(distance);
    }
    // Heights have their own conversion and unit name, so don't send them through the horizontal
    // pair.
    Q_INVOKABLE QVariant metersToAppSettingsVerticalDistanceUnits(const QVariant &meters) const
    {
        return FactMetaData::metersToAppSettingsVerticalDistanceUnits(meters);
    }
    Q_INVOKABLE QVariant appSettingsVerticalDistanceUnitsToMeters(const QVariant &distance) const
    {
        return FactMetaData::appSettingsVerticalDistanceUnitsToMeters(distance);
    }
    Q_INVOKABLE QVariant gramsToAppSettingsWeightUnits(const QVariant &grams) const
    {
        return FactMetaData::gramsToAppSettingsWeightUnits(grams);
    }
    Q_INVOKABLE QVariant appSettingsWeightUnitsToGrams(const QVariant &weight) const
    {
        return FactMetaData::appSettingsWeightUnitsToGrams(weight);
    }
    // Areas need this conversion: the distance one would apply the length factor once where an
    // area needs it squared.
    Q_INVOKABLE QVariant squareMetersToAppSettingsAreaUnits(const QVariant &squareMeters) const
    {
        return FactMetaData::squareMetersToAppSettingsAreaUnits(squareMeters);
    }
    Q_INVOKABLE QVariant appSettingsAreaUnitsToSquareMeters(const QVariant &area) const
    {
        return FactMetaData::appSettingsAreaUnitsToSquareMeters(area);
    }
    Q_INVOKABLE QVariant metersSecondToAppSettingsSpeedUnits(const QVariant &metersSecond) const
    {
        return FactMetaData::metersSecondToAppSettingsSpeedUnits(metersSecond);
    }
    Q_INVOKABLE QVariant appSettingsSpeedUnitsToMetersSecond(const QVariant &speed) const
    {
        return FactMetaData::appSettingsSpeedUnitsToMetersSecond(speed);
    }

    // The factor is pi / 180, so 180 gives about 3.14159. Nothing is wrapped: 720 gives about
    // 12.566.
    Q_INVOKABLE double degreesToRadians(double degrees) const { return degrees * 0.017453292519943295; }
    Q_INVOKABLE double radiansToDegrees(double radians) const { return radians * 57.29577951308232; }

    // Read through a CONSTANT property, which has no change signal, so a QML binding keeps the
    // text it first read.
    QString appSettingsHorizontalDistanceUnitsString() const
    {
        return FactMetaData::appSettingsHorizontalDistanceUnitsString();
    }
    QString appSettingsVerticalDistanceUnitsString() const
    {
        return FactMetaData::appSettingsVerticalDistanceUnitsString();
    }
    QString appSettingsAreaUnitsString() const { return FactMetaData::appSettingsAreaUnitsString(); }
    QString appSettingsWeightUnitsString() const { return FactMetaData::appSettingsWeightUnitsString(); }
    QString appSettingsSpeedUnitsString() const { return FactMetaData::appSettingsSpeedUnitsString(); }
};
