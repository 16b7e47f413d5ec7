#pragma once

#include "FactMetaData.h"
#include "SettingsGroup.h"

#include <QtCore/QLocale>

class Fact;
class SettingsFact;

// The display units of the whole station. The six facts are built in code; their defaults follow the
// measurement system of the system locale. The unit translators read them through option().
class UnitsSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *horizontalDistanceUnits READ horizontalDistanceUnits CONSTANT)
    Q_PROPERTY(Fact *verticalDistanceUnits READ verticalDistanceUnits CONSTANT)
    Q_PROPERTY(Fact *areaUnits READ areaUnits CONSTANT)
    Q_PROPERTY(Fact *speedUnits READ speedUnits CONSTANT)
    Q_PROPERTY(Fact *temperatureUnits READ temperatureUnits CONSTANT)
    Q_PROPERTY(Fact *weightUnits READ weightUnits CONSTANT)

public:
    enum HorizontalDistanceUnits { HorizontalDistanceUnitsFeet = 0, HorizontalDistanceUnitsMeters };
    Q_ENUM(HorizontalDistanceUnits)

    enum VerticalDistanceUnits { VerticalDistanceUnitsFeet = 0, VerticalDistanceUnitsMeters };
    Q_ENUM(VerticalDistanceUnits)

    enum AreaUnits {
        AreaUnitsSquareFeet = 0,
        AreaUnitsSquareMeters,
        AreaUnitsSquareKilometers,
        AreaUnitsHectares,
        AreaUnitsAcres,
        AreaUnitsSquareMiles,
    };
    Q_ENUM(AreaUnits)

    enum SpeedUnits {
        SpeedUnitsFeetPerSecond = 0,
        SpeedUnitsMetersPerSecond,
        SpeedUnitsMilesPerHour,
        SpeedUnitsKilometersPerHour,
        SpeedUnitsKnots,
    };
    Q_ENUM(SpeedUnits)

    enum TemperatureUnits { TemperatureUnitsCelsius = 0, TemperatureUnitsFarenheit };
    Q_ENUM(TemperatureUnits)

    enum WeightUnits { WeightUnitsGrams = 0, WeightUnitsKg, WeightUnitsOz, WeightUnitsLbs };
    Q_ENUM(WeightUnits)

    explicit UnitsSettings(QObject *parent = nullptr);

    Fact *horizontalDistanceUnits();
    Fact *verticalDistanceUnits();
    Fact *areaUnits();
    Fact *speedUnits();
    Fact *temperatureUnits();
    Fact *weightUnits();

    /// The fact of a unit kind.
    Fact *unitsFact(FactMetaData::UnitsKind kind);
    /// The user's current choice for a unit kind.
    uint option(FactMetaData::UnitsKind kind);

    /// The default of a unit kind under a measurement system.
    static uint defaultOption(FactMetaData::UnitsKind kind, QLocale::MeasurementSystem system);
    /// The choice that needs no conversion.
    static uint metricOption(FactMetaData::UnitsKind kind);

private:
    SettingsFact *_unitsFact(SettingsFact *&fact, FactMetaData::UnitsKind kind);

    SettingsFact *_horizontalDistanceUnitsFact = nullptr;
    SettingsFact *_verticalDistanceUnitsFact = nullptr;
    SettingsFact *_areaUnitsFact = nullptr;
    SettingsFact *_speedUnitsFact = nullptr;
    SettingsFact *_temperatureUnitsFact = nullptr;
    SettingsFact *_weightUnitsFact = nullptr;
};
