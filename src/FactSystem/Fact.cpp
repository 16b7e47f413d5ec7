/*
 * Holds one named, typed value and moves it between the user, its container and the display. The
 * raw value is what is stored; the cooked value is worked out on each read by the metadata's
 * translator. User writes are converted and end in _storeUserValue(), which emits
 * containerRawValueChanged, while values from the container enter through containerSetRawValue(),
 * which does not emit it and so causes no echo. The valueChanged signal can be held back and sent
 * later as one. Accessors check for metadata first and fall back to a neutral value with a
 * warning.
 */
#include "Fact.h"


#include "FactValueSliderListModel.h"
#include "ZvtAppServices.h"
#include "ZvtSettingsHooks.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QTime>

#include <cmath>

ZVT_LOGGING_CATEGORY(FactLog, "zvt.factsystem.fact")

Fact::Fact(QObject *parent)
    : Fact(-1, QString(), FactMetaData::valueTypeInt32, parent)
{
}

Fact::Fact(int componentId, const QString &name, FactMetaData::ValueType_t type, QObject *parent)
    : QObject(parent)
    , _name(name)
    , _componentId(componentId)
    , _type(type)
{
    // Made as a child of the fact, so this metadata is deleted together with it.
    _metaData = new FactMetaData(type, this);
    emit valueChanged(cookedValue());
    connect(this, &Fact::containerRawValueChanged, this, &Fact::_checkForRebootMessaging);
}

// Builds a setting's fact, taking its name and type from the metadata. Missing metadata is
// replaced by an Int32 one, so the rest of the constructor can rely on the pointer.
Fact::Fact(const QString &settingsGroup, FactMetaData *metaData, QObject *parent)
    : QObject(parent)
    , _componentId(0)
{
    if (!metaData) {
        qCWarning(FactLog) << "Meta data pointer missing" << settingsGroup;
        metaData = new FactMetaData(FactMetaData::valueTypeInt32, this);
    }
    _name = metaData->name();
    _type = metaData->type();

    // The core plug-in may adjust the metadata of a setting (its default, for example) before the fact uses it.
    ZvtSettingsHooks::instance()->adjustSettingMetaData(settingsGroup, *metaData);

    _metaData = metaData;
    // Must follow the hook above, so that a default changed there is the one that is applied.
    if (_metaData->defaultValueAvailable()) {
        setRawValue(_metaData->rawDefaultValue());
    }
    emit valueChanged(cookedValue());
    // Connected only after the default has been set, so that applying it does not ask the user for
    // a restart.
    connect(this, &Fact::containerRawValueChanged, this, &Fact::_checkForRebootMessaging);
}

Fact::Fact(const Fact &other, QObject *parent)
    : QObject(parent)
{
    *this = other;
    connect(this, &Fact::containerRawValueChanged, this, &Fact::_checkForRebootMessaging);
}

Fact::~Fact() = default;

// Writes the fields directly and emits nothing, so views of this fact are not told of the new
// value.
Fact &Fact::operator=(const Fact &other)
{
    if (this == &other) {
        return *this;
    }
    _name = other._name;
    _componentId = other._componentId;
    _rawValue = other._rawValue;
    _type = other._type;
    _sendValueChangedSignals = other._sendValueChangedSignals;
    _deferredValueChangeSignal = other._deferredValueChangeSignal;
    // The model was built for the old state; the next valueSliderModel() call makes a new one.
    _valueSliderModel = nullptr;
    // The contents are copied, not the pointer, so the two facts do not come to share one metadata
    // object.
    if (_metaData && other._metaData) {
        *_metaData = *other._metaData;
    } else {
        _metaData = nullptr;
    }
    return *this;
}

// Every caller must handle false, since the metadata pointer may be null; the warning names the
// fact concerned.
bool Fact::_checkMetaData() const
{
    if (_metaData) {
        return true;
    }
    qCWarning(FactLog) << "Meta data pointer missing" << _name;
    return false;
}

// ---- Writing

void Fact::_sendValueChangedSignal(const QVariant &value)
{
    // Only valueChanged is held back; rawValueChanged and the container signals still go out.
    // Several changes while it is off leave a single flag, not a queue.
    if (_sendValueChangedSignals) {
        emit valueChanged(value);
        _deferredValueChangeSignal = false;
    } else {
        _deferredValueChangeSignal = true;
    }
}

// Common end of both user write paths; expects a value already converted to the fact's type.
void Fact::_storeUserValue(const QVariant &typedValue)
{
    // Set before the signals: a listener that answers at once through containerSetRawValue() with
    // the same value must find the write pending.
    _writePending = true;
    _rawValue = typedValue;
    _sendValueChangedSignal(cookedValue());
    emit containerRawValueChanged(QVariant(_rawValue));
    emit rawValueChanged(_rawValue);
}

void Fact::setRawValue(const QVariant &value)
{
    if (!_checkMetaData()) {
        return;
    }
    QVariant typedValue;
    QString errorString;
    // A value that cannot be converted is dropped without a signal or a warning from here; the old
    // value stays.
    if (!_metaData->convertAndValidateRaw(value, true /* convertOnly */, typedValue, errorString)) {
        return;
    }
    // Compares after conversion, so a value given in another type but equal once converted is no
    // change and is not sent again.
    if (typedValue == _rawValue) {
        return;
    }
    _storeUserValue(typedValue);
}

// Leaves out the equality test of setRawValue(), so the same value is stored, signalled and passed
// to the container once more.
void Fact::forceSetRawValue(const QVariant &value)
{
    if (!_checkMetaData()) {
        return;
    }
    QVariant typedValue;
    QString errorString;
    if (!_metaData->convertAndValidateRaw(value, true /* convertOnly */, typedValue, errorString)) {
        return;
    }
    _storeUserValue(typedValue);
}

// Takes a value reported by the container as it is, without conversion. After a user wrote 5, the
// fact already holds 5 with the write pending; a report of 5 then finds no difference and counts
// as the confirmation. That is the point where the reboot notice is given, not when the user
// writes. A further report of 5 finds nothing pending and gives no second notice.
void Fact::containerSetRawValue(const QVariant &value, Vehicle *vehicle)
{
    if (_rawValue != value) {
        _rawValue = value;
        _sendValueChangedSignal(cookedValue());
        emit rawValueChanged(_rawValue);
    } else if (_writePending) {
        _writePending = false;
        if (!_metaData) {
            _checkMetaData();
        } else if (_metaData->vehicleRebootRequired() && vehicle) {
            // The vehicle confirmed a change that needs a vehicle reboot.
            ZvtSettingsHooks::instance()->vehicleRebootRequired(
                vehicle, tr("Change of parameter %1 requires a Vehicle reboot to take effect.").arg(_name));
        }
    }
    // Emitted for every report, changed or not, so a listener can tell that an answer came even
    // when the value is the same.
    emit vehicleUpdated(_rawValue);
}

void Fact::writeValue(const QVariant &cookedValue)
{
    if (!_checkMetaData()) {
        return;
    }
    // Turns the cooked value into a raw one, then follows the normal user write path with its
    // equality test.
    setRawValue(_metaData->cookedTranslator()(cookedValue));
}

void Fact::setEnumIndex(int index)
{
    if (!_checkMetaData()) {
        return;
    }
    const QVariantList values = _metaData->enumValues();
    // The index counts entries of the enumeration, not enum values; one outside the list is
    // refused with a warning.
    if (index < 0 || index >= values.count()) {
        qCWarning(FactLog) << "Enum index out of range" << _name << index;
        return;
    }
    writeValue(values[index]);
}

void Fact::setEnumStringValue(const QString &value)
{
    if (!_checkMetaData()) {
        return;
    }
    const qsizetype index = _metaData->enumStrings().indexOf(value);
    // An unknown string is ignored without a warning. The second test covers a string list longer
    // than the value list.
    if (index >= 0 && index < _metaData->enumValues().count()) {
        writeValue(_metaData->enumValues()[index]);
    }
}

// Replaces the pointer without taking ownership here, and leaves the fact's own type as it was.
// Null is accepted; reads then use their fallbacks.
void Fact::setMetaData(FactMetaData *metaData, bool setDefaultFromMetaData)
{
    _metaData = metaData;
    if (_metaData && setDefaultFromMetaData && _metaData->defaultValueAvailable()) {
        setRawValue(_metaData->rawDefaultValue());
    }
    // Sent even when the raw value is unchanged, because new metadata can translate it to a
    // different cooked value. It bypasses the hold-back switch.
    emit valueChanged(cookedValue());
}

void Fact::setEnumInfo(const QStringList &strings, const QVariantList &values)
{
    if (!_checkMetaData()) {
        return;
    }
    _metaData->setEnumInfo(strings, values);
    emit enumsChanged();
}

// Switching the signals back on does not send a held-back change; that takes a call to
// sendDeferredValueChangedSignal().
void Fact::setSendValueChangedSignals(bool sendValueChangedSignals)
{
    if (sendValueChangedSignals != _sendValueChangedSignals) {
        _sendValueChangedSignals = sendValueChangedSignals;
        emit sendValueChangedSignalsChanged(_sendValueChangedSignals);
    }
}

void Fact::sendDeferredValueChangedSignal()
{
    if (_deferredValueChangeSignal) {
        // Cleared before the signal, so a change deferred by a listener during the emit is not
        // lost.
        _deferredValueChangeSignal = false;
        emit valueChanged(cookedValue());
    }
}

// Runs on containerRawValueChanged, so it follows user writes and not values reported by the
// container.
void Fact::_checkForRebootMessaging()
{
    ZvtAppServices *app = ZvtAppServices::instance();
    if (app->runningUnitTests()) {
        return;
    }
    if (!_checkMetaData()) {
        return;
    }
    if (_metaData->zvtRebootRequired()) {
        app->showRebootAppMessage(tr("Restart application for changes to take effect."), QString());
    }
}

// ---- Reading

QString Fact::formatValue(const QVariant &value, int decimalPlaces) const
{
    // The fact's type selects the format, not the type held in value, so limits and defaults are
    // shown the same way as the value itself.
    switch (_type) {
    case FactMetaData::valueTypeFloat: {
        const float f = value.toFloat();
        if (std::isnan(f)) {
            return QStringLiteral("--.--");
        }
        return QStringLiteral("%1").arg(static_cast<double>(f), 0, 'f', decimalPlaces);
    }
    case FactMetaData::valueTypeDouble: {
        const double d = value.toDouble();
        if (std::isnan(d)) {
            return QStringLiteral("--.--");
        }
        return QStringLiteral("%1").arg(d, 0, 'f', decimalPlaces);
    }
    case FactMetaData::valueTypeBool:
        return value.toBool() ? tr("true") : tr("false");
    case FactMetaData::valueTypeElapsedTimeInSeconds: {
        const double d = value.toDouble();
        // Infinity must be caught as well as NaN: its remainder would be NaN, which has no valid
        // conversion to int.
        if (!std::isfinite(d)) {
            return QStringLiteral("--:--:--");
        }
        // Shows a time of day, so whole days drop out: 90061.7 is cut to 90061, leaves 3661 and
        // prints "01:01:01". The remainder is taken before the cast, so that long times still fit
        // an int.
        const int secondsOfDay = static_cast<int>(std::fmod(std::trunc(d), 86400.0));
        return QTime(0, 0, 0).addSecs(secondsOfDay).toString(QStringLiteral("hh:mm:ss"));
    }
    default:
        break;
    }
    // Integers and text end here, where decimalPlaces has no effect.
    return value.toString();
}

// Without metadata there is no translator, so the raw value is returned in its place.
QVariant Fact::cookedValue() const
{
    if (!_checkMetaData()) {
        return _rawValue;
    }
    return _metaData->rawTranslator()(_rawValue);
}

QString Fact::cookedValueString() const
{
    return formatValue(cookedValue(), decimalPlaces());
}

QString Fact::rawValueString() const
{
    return formatValue(_rawValue, decimalPlaces());
}

QString Fact::rawValueStringMaxPrecision() const
{
    // The 18 decimals override the metadata's setting and matter only for float and double facts.
    return formatValue(_rawValue, 18);
}

QStringList Fact::bitmaskStrings() const
{
    return _checkMetaData() ? _metaData->bitmaskStrings() : QStringList();
}

QVariantList Fact::bitmaskValues() const
{
    return _checkMetaData() ? _metaData->bitmaskValues() : QVariantList();
}

// The bits of an integer value; signed values keep their two's-complement pattern.
static quint64 valueBits(const QVariant &value)
{
    switch (value.metaType().id()) {
    case QMetaType::UInt:
    case QMetaType::UShort:
    case QMetaType::UChar:
    case QMetaType::ULong:
    case QMetaType::ULongLong:
        return value.toULongLong();
    default:
        break;
    }
    // Sign extension fills the upper bits: -2 becomes 0xFFFFFFFFFFFFFFFE, so every bit but the
    // lowest tests as set.
    return static_cast<quint64>(value.toLongLong());
}

QStringList Fact::selectedBitmaskStrings() const
{
    if (!_checkMetaData()) {
        return QStringList();
    }
    const QVariantList values = _metaData->bitmaskValues();
    const QStringList strings = _metaData->bitmaskStrings();
    // Strings and values are paired by index, so lists of different length cannot be matched up.
    if (values.count() != strings.count()) {
        qCWarning(FactLog) << "Size of bitmask value and string is different." << _name;
        return QStringList();
    }

    QStringList selected;
    const quint64 rawBits = valueBits(_rawValue);
    for (qsizetype i = 0; i < values.count(); i++) {
        // One shared bit is enough. With values 1, 2 and 4, a raw value of 5 selects the first and
        // third; a value of 3 would be selected by a raw 1 too.
        if (rawBits & valueBits(values[i])) {
            selected << strings[i];
        }
    }
    // With no bit set the list holds one placeholder text, so an empty list means missing metadata
    // or lists that do not pair up.
    if (selected.isEmpty()) {
        selected << tr("Not value selected");
    }
    return selected;
}

int Fact::decimalPlaces() const
{
    return _checkMetaData() ? _metaData->decimalPlaces() : 3;
}

QVariant Fact::cookedDefaultValue() const
{
    if (!_checkMetaData()) {
        return QVariant(0);
    }
    // A missing default is only logged; the call still returns whatever the metadata holds for it.
    if (!_metaData->defaultValueAvailable()) {
        qCDebug(FactLog) << "Access to unavailable default value";
    }
    return _metaData->rawTranslator()(_metaData->rawDefaultValue());
}

QString Fact::cookedDefaultValueString() const
{
    return formatValue(cookedDefaultValue(), decimalPlaces());
}

QVariant Fact::rawDefaultValue() const
{
    if (!_checkMetaData()) {
        return QVariant(0);
    }
    if (!_metaData->defaultValueAvailable()) {
        qCDebug(FactLog) << "Access to unavailable default value";
    }
    return _metaData->rawDefaultValue();
}

bool Fact::defaultValueAvailable() const
{
    return _checkMetaData() ? _metaData->defaultValueAvailable() : false;
}

// Compares raw values, so the translators and units play no part. A fact without a default is
// never equal to it.
bool Fact::valueEqualsDefault() const
{
    if (!_checkMetaData()) {
        return false;
    }
    return _metaData->defaultValueAvailable() && _metaData->rawDefaultValue() == _rawValue;
}

// Finds the entry equal to the raw value. It is not const because an unknown value is added to the
// enumeration, which also emits enumsChanged from what looks like a read.
int Fact::enumIndex()
{
    if (!_checkMetaData()) {
        return -1;
    }
    const QVariantList values = _metaData->enumValues();
    // A fact without an enumeration returns here, so plain numbers never gain an "Unknown" entry.
    if (values.isEmpty()) {
        return -1;
    }
    const bool floatingType = _type == FactMetaData::valueTypeFloat || _type == FactMetaData::valueTypeDouble;
    for (qsizetype i = 0; i < values.count(); i++) {
        if (values[i] == _rawValue) {
            return static_cast<int>(i);
        }
        // Float and double need a tolerance: 0.1 stored as a float differs from the double 0.1 by
        // about 0.0000000015 and would fail the exact test.
        if (floatingType && std::fabs(values[i].toDouble() - _rawValue.toDouble()) < 0.000001) {
            return static_cast<int>(i);
        }
    }

    // A value outside the known enumeration gets a visible label and stays selectable.
    _metaData->addEnumInfo(tr("Unknown: %1").arg(_rawValue.toString()), _rawValue);
    emit enumsChanged();
    // The local list was copied before the addition, so its count is the index of the new entry:
    // with three known values the result is 3.
    return static_cast<int>(values.count());
}

QStringList Fact::enumStrings() const
{
    return _checkMetaData() ? _metaData->enumStrings() : QStringList();
}

QVariantList Fact::enumValues() const
{
    return _checkMetaData() ? _metaData->enumValues() : QVariantList();
}

QString Fact::enumStringValue()
{
    // Must run before the strings are read, since it may add the entry whose text is returned.
    const int index = enumIndex();
    if (!_metaData || index < 0 || index >= _metaData->enumStrings().count()) {
        return QString();
    }
    return _metaData->enumStrings()[index];
}

QString Fact::enumOrValueString()
{
    if (!_checkMetaData()) {
        return QString();
    }
    // The enumeration strings decide: with none, the formatted cooked value is returned.
    return _metaData->enumStrings().isEmpty() ? cookedValueString() : enumStringValue();
}

QString Fact::category() const
{
    return _checkMetaData() ? _metaData->category() : QString();
}

QString Fact::group() const
{
    return _checkMetaData() ? _metaData->group() : QString();
}

QString Fact::longDescription() const
{
    return _checkMetaData() ? _metaData->longDescription() : QString();
}

QString Fact::shortDescription() const
{
    return _checkMetaData() ? _metaData->shortDescription() : QString();
}

QString Fact::cookedUnits() const
{
    return _checkMetaData() ? _metaData->cookedUnits() : QString();
}

QVariant Fact::cookedMax() const
{
    return _checkMetaData() ? QVariant(_metaData->cookedMax()) : QVariant(0);
}

QString Fact::cookedMaxString() const
{
    return formatValue(cookedMax(), decimalPlaces());
}

// True when the metadata sets no limit of its own, judged on raw values against the full range of
// the fact's type.
bool Fact::maxIsDefaultForType() const
{
    return _checkMetaData() ? _metaData->rawMax() == FactMetaData::maxForType(_type) : false;
}

QVariant Fact::cookedMin() const
{
    return _checkMetaData() ? QVariant(_metaData->cookedMin()) : QVariant(0);
}

QString Fact::cookedMinString() const
{
    return formatValue(cookedMin(), decimalPlaces());
}

bool Fact::minIsDefaultForType() const
{
    return _checkMetaData() ? _metaData->rawMin() == FactMetaData::minForType(_type) : false;
}

QVariant Fact::cookedUserMin() const
{
    // Falls back to an invalid QVariant, unlike cookedMin() and cookedMax(), which fall back to 0.
    return _checkMetaData() ? _metaData->cookedUserMin() : QVariant();
}

QString Fact::cookedUserMinString() const
{
    return formatValue(cookedUserMin(), decimalPlaces());
}

QVariant Fact::cookedUserMax() const
{
    return _checkMetaData() ? _metaData->cookedUserMax() : QVariant();
}

QString Fact::cookedUserMaxString() const
{
    return formatValue(cookedUserMax(), decimalPlaces());
}

QVariant Fact::rawMax() const
{
    return _checkMetaData() ? _metaData->rawMax() : QVariant(0);
}

QVariant Fact::rawMin() const
{
    return _checkMetaData() ? _metaData->rawMin() : QVariant(0);
}

double Fact::rawIncrement() const
{
    // NaN is the fallback because 0 could be taken for a real step; test it with std::isnan, as it
    // compares unequal to everything.
    return _checkMetaData() ? _metaData->rawIncrement() : std::nan("");
}

double Fact::cookedIncrement() const
{
    return _checkMetaData() ? _metaData->cookedIncrement() : std::nan("");
}

bool Fact::vehicleRebootRequired() const
{
    return _checkMetaData() ? _metaData->vehicleRebootRequired() : false;
}

bool Fact::zvtRebootRequired() const
{
    return _checkMetaData() ? _metaData->zvtRebootRequired() : false;
}

bool Fact::hasControl() const
{
    return _checkMetaData() ? _metaData->hasControl() : false;
}

bool Fact::readOnly() const
{
    return _checkMetaData() ? _metaData->readOnly() : false;
}

bool Fact::writeOnly() const
{
    return _checkMetaData() ? _metaData->writeOnly() : false;
}

bool Fact::volatileValue() const
{
    return _checkMetaData() ? _metaData->volatileValue() : false;
}

// ---- Input fields

QString Fact::validate(const QString &cookedValue, bool convertOnly)
{
    if (!_checkMetaData()) {
        return tr("Internal error: Meta data pointer missing");
    }
    QVariant typedValue;
    QString errorString;
    // Only the error text is used; the converted value is dropped and the fact is not changed.
    _metaData->convertAndValidateCooked(QVariant(cookedValue), convertOnly, typedValue, errorString);
    return errorString;
}

// Returns the clamped value without storing it, so the caller has to write it. If clamping fails
// the current raw value comes back.
QVariant Fact::clamp(const QString &cookedValue)
{
    if (!_checkMetaData()) {
        return QVariant();
    }
    QVariant typedValue;
    if (_metaData->clampValue(QVariant(cookedValue), typedValue)) {
        return typedValue;
    }
    return _rawValue;
}

FactValueSliderListModel *Fact::valueSliderModel()
{
    // Made on first use, so facts that never show a slider carry no model.
    if (!_valueSliderModel) {
        // Parented to the fact so that it lives exactly as long and QML never takes ownership of it.
        _valueSliderModel = new FactValueSliderListModel(*this, this);
    }
    return _valueSliderModel;
}
