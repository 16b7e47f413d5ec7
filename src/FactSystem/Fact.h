/*
 * Declares the value object that QML binds to and that fact groups collect. The value property
 * reads cookedValue and writes through writeValue, while rawValue is handed out from its field and
 * written through setRawValue. Values from a vehicle or camera enter separately, through
 * containerSetRawValue. Limits, units, texts and the default belong to the attached FactMetaData.
 * An owner that batches updates turns direct signals off, then asks deferredValueChangeSignal and
 * calls sendDeferredValueChangedSignal, as FactGroup does on its ticks.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>

#include "FactMetaData.h"

class FactValueSliderListModel;
class Vehicle;

// One named, typed value with its metadata: a setting, a vehicle parameter, a telemetry value or a field of a
// plan item. Holds the raw value, offers the cooked value and display texts, and signals changes in a fixed
// order that its containers rely on.
class Fact : public QObject
{
    Q_OBJECT

    Q_PROPERTY(int componentId READ componentId CONSTANT)
    Q_PROPERTY(QStringList bitmaskStrings READ bitmaskStrings NOTIFY bitmaskStringsChanged)
    Q_PROPERTY(QVariantList bitmaskValues READ bitmaskValues NOTIFY bitmaskValuesChanged)
    Q_PROPERTY(QStringList selectedBitmaskStrings READ selectedBitmaskStrings NOTIFY valueChanged)
    Q_PROPERTY(int decimalPlaces READ decimalPlaces CONSTANT)
    Q_PROPERTY(QVariant defaultValue READ cookedDefaultValue CONSTANT)
    Q_PROPERTY(QString defaultValueString READ cookedDefaultValueString CONSTANT)
    Q_PROPERTY(bool defaultValueAvailable READ defaultValueAvailable CONSTANT)
    Q_PROPERTY(int enumIndex READ enumIndex WRITE setEnumIndex NOTIFY valueChanged)
    Q_PROPERTY(QStringList enumStrings READ enumStrings NOTIFY enumsChanged)
    Q_PROPERTY(QString enumStringValue READ enumStringValue WRITE setEnumStringValue NOTIFY valueChanged)
    Q_PROPERTY(QVariantList enumValues READ enumValues NOTIFY enumsChanged)
    Q_PROPERTY(QString category READ category CONSTANT)
    Q_PROPERTY(QString group READ group CONSTANT)
    Q_PROPERTY(QString longDescription READ longDescription CONSTANT)
    Q_PROPERTY(QVariant max READ cookedMax CONSTANT)
    Q_PROPERTY(QString maxString READ cookedMaxString CONSTANT)
    Q_PROPERTY(bool maxIsDefaultForType READ maxIsDefaultForType CONSTANT)
    Q_PROPERTY(QVariant min READ cookedMin CONSTANT)
    Q_PROPERTY(QString minString READ cookedMinString CONSTANT)
    Q_PROPERTY(bool minIsDefaultForType READ minIsDefaultForType CONSTANT)
    Q_PROPERTY(QVariant userMin READ cookedUserMin CONSTANT)
    Q_PROPERTY(QString userMinString READ cookedUserMinString CONSTANT)
    Q_PROPERTY(QVariant userMax READ cookedUserMax CONSTANT)
    Q_PROPERTY(QString userMaxString READ cookedUserMaxString CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(bool vehicleRebootRequired READ vehicleRebootRequired CONSTANT)
    Q_PROPERTY(bool zvtRebootRequired READ zvtRebootRequired CONSTANT)
    Q_PROPERTY(QString shortDescription READ shortDescription CONSTANT)
    Q_PROPERTY(QString units READ cookedUnits CONSTANT)
    Q_PROPERTY(QVariant value READ cookedValue WRITE writeValue NOTIFY valueChanged)
    Q_PROPERTY(QVariant rawValue READ rawValue WRITE setRawValue NOTIFY rawValueChanged)
    Q_PROPERTY(bool valueEqualsDefault READ valueEqualsDefault NOTIFY valueChanged)
    Q_PROPERTY(QString valueString READ cookedValueString NOTIFY valueChanged)
    Q_PROPERTY(QString enumOrValueString READ enumOrValueString NOTIFY valueChanged)
    Q_PROPERTY(double increment READ cookedIncrement CONSTANT)
    Q_PROPERTY(bool typeIsString READ typeIsString CONSTANT)
    Q_PROPERTY(bool typeIsBool READ typeIsBool CONSTANT)
    Q_PROPERTY(bool hasControl READ hasControl CONSTANT)
    Q_PROPERTY(bool readOnly READ readOnly CONSTANT)
    Q_PROPERTY(bool writeOnly READ writeOnly CONSTANT)
    Q_PROPERTY(bool volatileValue READ volatileValue CONSTANT)

public:
    explicit Fact(QObject *parent = nullptr);
    // Metadata is not part of this call. FactGroup::_addFactFromMetaData builds a fact of
    // component 0 this way, with the type taken from its metadata entry, and _addFact then
    // attaches the entry with setMetaData.
    Fact(int componentId, const QString &name, FactMetaData::ValueType_t type, QObject *parent = nullptr);
    /// A fact made from a settings group's metadata; the core plug-in may adjust the metadata first.
    Fact(const QString &settingsGroup, FactMetaData *metaData, QObject *parent = nullptr);
    // The parent has no default argument, so this is no copy constructor to the language, and
    // QObject itself cannot be copied. A Fact therefore cannot be passed or returned by value, and
    // whoever duplicates one states its parent.
    Fact(const Fact &other, QObject *parent);
    ~Fact() override;

    // Declared by hand because QObject cannot be assigned, which would leave the generated
    // operator deleted. A field added to this class is not carried over unless the operator names
    // it.
    Fact &operator=(const Fact &other);

    Q_INVOKABLE QString validate(const QString &cookedValue, bool convertOnly);
    Q_INVOKABLE QVariant clamp(const QString &cookedValue);
    Q_INVOKABLE FactValueSliderListModel *valueSliderModel();

    // Property reads
    int componentId() const { return _componentId; }
    QStringList bitmaskStrings() const;
    QVariantList bitmaskValues() const;
    QStringList selectedBitmaskStrings() const;
    int decimalPlaces() const;
    QVariant cookedDefaultValue() const;
    QString cookedDefaultValueString() const;
    // Worth asking before a default is read: without one, FactMetaData::rawDefaultValue logs a
    // warning and answers 0, which looks like a real default.
    bool defaultValueAvailable() const;
    // Not const, like enumStringValue and enumOrValueString, so none of these can be called
    // through a const Fact.
    int enumIndex();
    QStringList enumStrings() const;
    QString enumStringValue();
    QVariantList enumValues() const;
    QString category() const;
    QString group() const;
    QString longDescription() const;
    QVariant cookedMax() const;
    QString cookedMaxString() const;
    bool maxIsDefaultForType() const;
    QVariant cookedMin() const;
    QString cookedMinString() const;
    bool minIsDefaultForType() const;
    QVariant cookedUserMin() const;
    QString cookedUserMinString() const;
    QVariant cookedUserMax() const;
    QString cookedUserMaxString() const;
    // The name property is CONSTANT and setName emits no signal, so a rename has to happen before
    // QML reads the name.
    QString name() const { return _name; }
    /// The owner may rename the fact.
    void setName(const QString &name) { _name = name; }
    bool vehicleRebootRequired() const;
    bool zvtRebootRequired() const;
    QString shortDescription() const;
    QString cookedUnits() const;
    QVariant cookedValue() const;
    QVariant rawValue() const { return _rawValue; }
    bool valueEqualsDefault() const;
    QString cookedValueString() const;
    QString enumOrValueString();
    double cookedIncrement() const;
    // The type is the fact's own copy, so typeIsString and typeIsBool also answer before metadata
    // is attached.
    bool typeIsString() const { return _type == FactMetaData::valueTypeString; }
    bool typeIsBool() const { return _type == FactMetaData::valueTypeBool; }
    bool hasControl() const;
    bool readOnly() const;
    bool writeOnly() const;
    bool volatileValue() const;

    // Other reads
    FactMetaData *metaData() { return _metaData; }
    FactMetaData::ValueType_t type() const { return _type; }
    QString rawValueString() const;
    QString rawValueStringMaxPrecision() const;
    QVariant rawDefaultValue() const;
    QVariant rawMax() const;
    QVariant rawMin() const;
    double rawIncrement() const;
    QString formatValue(const QVariant &value, int decimalPlaces) const;
    bool sendValueChangedSignals() const { return _sendValueChangedSignals; }
    // Tells FactGroup::_updateAllValues whether this fact owes a signal; facts that answer false
    // are passed over on that tick.
    bool deferredValueChangeSignal() const { return _deferredValueChangeSignal; }
    bool writePending() const { return _writePending; }

    // Writes
    /// A write from the user side: converted, stored and signalled when it changes the value.
    void setRawValue(const QVariant &value);
    /// As setRawValue, also when the value is unchanged.
    void forceSetRawValue(const QVariant &value);
    /// A value from the container (vehicle, camera), stored as it arrives.
    void containerSetRawValue(const QVariant &value, Vehicle *vehicle = nullptr);
    void writeValue(const QVariant &cookedValue);
    void setEnumIndex(int index);
    void setEnumStringValue(const QString &value);
    // The min, max, units and description properties are CONSTANT, so a QML binding that has
    // already read them does not follow a later call. Attach the metadata before the fact is
    // shown; FactGroup::_addFact does so before it announces the new name, and passes true for the
    // default.
    void setMetaData(FactMetaData *metaData, bool setDefaultFromMetaData = false);
    void setEnumInfo(const QStringList &strings, const QVariantList &values);
    void setSendValueChangedSignals(bool sendValueChangedSignals);
    void sendDeferredValueChangedSignal();

signals:
    void bitmaskStringsChanged();
    void bitmaskValuesChanged();
    void enumsChanged();
    void sendValueChangedSignalsChanged(bool sendValueChangedSignals);
    // Notifies value, valueString, enumIndex, enumStringValue, enumOrValueString,
    // selectedBitmaskStrings and valueEqualsDefault together, so bindings on these refresh when it
    // fires. The rawValue property has its own signal, rawValueChanged.
    void valueChanged(const QVariant &value);
    void rawValueChanged(const QVariant &value);
    void vehicleUpdated(const QVariant &value);
    void containerRawValueChanged(const QVariant &value);

private slots:
    void _checkForRebootMessaging();

private:
    bool _checkMetaData() const;
    void _storeUserValue(const QVariant &typedValue);
    void _sendValueChangedSignal(const QVariant &value);

    QString _name;
    int _componentId = -1;
    // An int 0, which matches the Int32 start value of _type below; change the two together.
    QVariant _rawValue = 0;
    FactMetaData::ValueType_t _type = FactMetaData::valueTypeInt32;
    // Null until metadata is attached, so code inside the class has to allow for a fact without
    // it.
    FactMetaData *_metaData = nullptr;
    bool _sendValueChangedSignals = true;
    bool _deferredValueChangeSignal = false;
    FactValueSliderListModel *_valueSliderModel = nullptr;
    bool _writePending = false;
};
