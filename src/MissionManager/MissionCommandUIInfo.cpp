/*
 * Reads the display description of one mission command from a JSON object, checks it and answers
 * questions about it. loadFromJson fills three stores: _infoMap for single keys, _paramRemoveList
 * for hidden parameter numbers and, through _loadParam, _paramInfoMap for parameter descriptions.
 * The getters read these stores back. A full object gets defaults for what it omits, while an
 * override object gets none, so that _applyOverride leaves alone what the override does not
 * mention. The copy constructor makes an entry with its own parameter descriptions, as
 * _applyOverride changes the entry it is called on.
 */
#include "MissionCommandUIInfo.h"

#include "FactMetaData.h"
#include "JsonHelper.h"
#include "MissionCmdParamInfo.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QJsonValue>

#include <limits>

Q_DECLARE_LOGGING_CATEGORY(MissionCommandsLog)

namespace {
// The category, name, text and flag keys serve both as JSON names and as keys of _infoMap, so
// loader and getters must share one constant.
const QString kIdKey = QStringLiteral("id");
const QString kRawNameKey = QStringLiteral("rawName");
const QString kFriendlyNameKey = QStringLiteral("friendlyName");
const QString kDescriptionKey = QStringLiteral("description");
const QString kStandaloneCoordinateKey = QStringLiteral("standaloneCoordinate");
const QString kSpecifiesCoordinateKey = QStringLiteral("specifiesCoordinate");
const QString kFriendlyEditKey = QStringLiteral("friendlyEdit");
const QString kParamRemoveKey = QStringLiteral("paramRemove");
const QString kCategoryKey = QStringLiteral("category");
const QString kSpecifiesAltitudeOnlyKey = QStringLiteral("specifiesAltitudeOnly");
const QString kIsLandCommandKey = QStringLiteral("isLandCommand");
const QString kIsTakeoffCommandKey = QStringLiteral("isTakeoffCommand");
const QString kIsLoiterCommandKey = QStringLiteral("isLoiterCommand");
// Accepted in a command object and in its param objects but not stored, so a file can carry notes.
const QString kCommentKey = QStringLiteral("comment");

const QString kLabelKey = QStringLiteral("label");
const QString kDefaultKey = QStringLiteral("default");
const QString kDecimalPlacesKey = QStringLiteral("decimalPlaces");
const QString kEnumStringsKey = QStringLiteral("enumStrings");
const QString kEnumValuesKey = QStringLiteral("enumValues");
const QString kUnitsKey = QStringLiteral("units");
const QString kNanUnchangedKey = QStringLiteral("nanUnchanged");
const QString kMinKey = QStringLiteral("min");
const QString kMaxKey = QStringLiteral("max");
const QString kUserMinKey = QStringLiteral("userMin");
const QString kUserMaxKey = QStringLiteral("userMax");

// Used when a full object names no category, and by category() for an entry without the key.
const QString kAdvancedCategory = QStringLiteral("Advanced");
} // namespace

MissionCommandUIInfo::MissionCommandUIInfo(QObject *parent)
    : QObject(parent)
{
}

// The parameter descriptions are cloned with the new object as parent, so the copy does not depend
// on how long other lives. The QObject base is built fresh, since a QObject cannot be copied, and
// the parent is not taken from other.
MissionCommandUIInfo::MissionCommandUIInfo(const MissionCommandUIInfo &other, QObject *parent)
    : QObject(parent)
    , _command(other._command)
    , _infoMap(other._infoMap)
    , _paramRemoveList(other._paramRemoveList)
{
    for (auto it = other._paramInfoMap.constBegin(); it != other._paramInfoMap.constEnd(); ++it) {
        _paramInfoMap[it.key()] = new MissionCmdParamInfo(*it.value(), this);
    }
}

QString MissionCommandUIInfo::category() const
{
    return _infoAvailable(kCategoryKey) ? _infoValue(kCategoryKey).toString() : kAdvancedCategory;
}

// A missing key yields an invalid QVariant, which converts to an empty string or to false, so
// these getters need no test of their own.
QString MissionCommandUIInfo::description() const { return _infoValue(kDescriptionKey).toString(); }
bool MissionCommandUIInfo::friendlyEdit() const { return _infoValue(kFriendlyEditKey).toBool(); }
QString MissionCommandUIInfo::friendlyName() const { return _infoValue(kFriendlyNameKey).toString(); }
QString MissionCommandUIInfo::rawName() const { return _infoValue(kRawNameKey).toString(); }
bool MissionCommandUIInfo::isStandaloneCoordinate() const { return _infoValue(kStandaloneCoordinateKey).toBool(); }
bool MissionCommandUIInfo::specifiesCoordinate() const { return _infoValue(kSpecifiesCoordinateKey).toBool(); }
bool MissionCommandUIInfo::specifiesAltitudeOnly() const { return _infoValue(kSpecifiesAltitudeOnlyKey).toBool(); }
bool MissionCommandUIInfo::isLandCommand() const { return _infoValue(kIsLandCommandKey).toBool(); }
bool MissionCommandUIInfo::isTakeoffCommand() const { return _infoValue(kIsTakeoffCommandKey).toBool(); }
bool MissionCommandUIInfo::isLoiterCommand() const { return _infoValue(kIsLoiterCommandKey).toBool(); }

// The pointer is returned even for a hidden parameter; only showUI turns false. With a description
// for 3 and 3 in the remove list the result is a valid pointer and showUI false; without a
// description it is null and false. Callers that draw the parameter must therefore test showUI.
const MissionCmdParamInfo *MissionCommandUIInfo::getParamInfo(int index, bool &showUI) const
{
    const MissionCmdParamInfo *info = _paramInfoMap.value(index, nullptr);
    showUI = info && !_paramRemoveList.contains(index);
    return info;
}

// Puts the stored raw name in front of the message. Before _infoMap is filled, or for an override
// object, that name is an empty string.
QString MissionCommandUIInfo::_errorText(const QString &message) const
{
    return QStringLiteral("%1 %2").arg(_infoValue(kRawNameKey).toString(), message);
}

// Keys the override lacks keep their value here, and _command is not touched. Parameter
// descriptions are shared rather than cloned, so the override entry must outlive this one.
void MissionCommandUIInfo::_applyOverride(const MissionCommandUIInfo *overrideInfo)
{
    for (auto it = overrideInfo->_infoMap.constBegin(); it != overrideInfo->_infoMap.constEnd(); ++it) {
        _infoMap[it.key()] = it.value();
    }
    // The two lists are joined without repeats: {2} here and {2, 5} in the override give {2, 5}.
    for (const int index : overrideInfo->_paramRemoveList) {
        if (!_paramRemoveList.contains(index)) {
            _paramRemoveList.append(index);
        }
    }
    // Runs after the hidden lists are joined, so a description wins over hiding. If the base hides
    // 2 and the override describes 2, parameter 2 is shown again; an override that both hides and
    // describes 3 shows it too.
    for (auto it = overrideInfo->_paramInfoMap.constBegin(); it != overrideInfo->_paramInfoMap.constEnd(); ++it) {
        (void)_paramRemoveList.removeOne(it.key());
        // The override's description replaces ours whole; its list keeps owning it.
        _paramInfoMap[it.key()] = it.value();
    }
}

// Unknown keys, required keys, forbidden names and types are checked before any member changes. A
// later failure leaves the entry partly filled, so the caller should discard it. Nothing is
// cleared first, so call this on a new object. requireFullObject is true for a base entry and
// false for an override.
bool MissionCommandUIInfo::loadFromJson(const QJsonObject &json, bool requireFullObject, QString &errorString)
{
    // The order matters: the first 18 keys pair by position with the types list below. A new
    // checked key must go into both lists at the same place; one added after isLandCommand here
    // gets no type check.
    static const QStringList allKeys = {
        kIdKey, kRawNameKey, kFriendlyNameKey, kDescriptionKey, kStandaloneCoordinateKey, kSpecifiesCoordinateKey,
        kFriendlyEditKey, QStringLiteral("param1"), QStringLiteral("param2"), QStringLiteral("param3"),
        QStringLiteral("param4"), QStringLiteral("param5"), QStringLiteral("param6"), QStringLiteral("param7"),
        kParamRemoveKey, kCategoryKey, kSpecifiesAltitudeOnlyKey, kIsLandCommandKey, kIsTakeoffCommandKey,
        kIsLoiterCommandKey,
    };
    // A misspelt key makes the load fail instead of being silently ignored.
    for (const QString &key : json.keys()) {
        if (!allKeys.contains(key) && key != kCommentKey) {
            errorString = _errorText(tr("Unknown key: %1").arg(key));
            return false;
        }
    }

    QStringList requiredKeys = {kIdKey};
    if (requireFullObject) {
        requiredKeys << kRawNameKey;
    }
    QString jsonError;
    if (!JsonHelper::validateRequiredKeys(json, requiredKeys, jsonError)) {
        errorString = _errorText(jsonError);
        return false;
    }
    // An override would otherwise replace the names of the entry it is laid over.
    if (!requireFullObject && (json.contains(kRawNameKey) || json.contains(kFriendlyNameKey))) {
        errorString = _errorText(tr("Only the full object should specify rawName or friendlyName"));
        return false;
    }

    // The types of every key up to isLandCommand; the last two flags are read as bools whatever they hold.
    const QList<QJsonValue::Type> types = {
        QJsonValue::Double, QJsonValue::String, QJsonValue::String, QJsonValue::String, QJsonValue::Bool,
        QJsonValue::Bool,   QJsonValue::Bool,   QJsonValue::Object, QJsonValue::Object, QJsonValue::Object,
        QJsonValue::Object, QJsonValue::Object, QJsonValue::Object, QJsonValue::Object, QJsonValue::String,
        QJsonValue::String, QJsonValue::Bool,   QJsonValue::Bool,
    };
    if (!JsonHelper::validateKeyTypes(json, allKeys.mid(0, types.count()), types, jsonError)) {
        errorString = _errorText(jsonError);
        return false;
    }

    _command = json.value(kIdKey).toInt();
    // Only keys that are present are stored. That keeps an absent flag apart from an explicit
    // false, so an override can switch a flag off.
    for (const QString &key : {kCategoryKey, kRawNameKey, kFriendlyNameKey, kDescriptionKey, kStandaloneCoordinateKey,
                               kSpecifiesCoordinateKey, kFriendlyEditKey}) {
        if (json.contains(key)) {
            _infoMap[key] = json.value(key).toVariant();
        }
    }
    for (const QString &key : {kSpecifiesAltitudeOnlyKey, kIsLandCommandKey, kIsTakeoffCommandKey, kIsLoiterCommandKey}) {
        if (json.contains(key)) {
            _infoMap[key] = json.value(key).toBool();
        }
    }
    if (json.contains(kParamRemoveKey)) {
        // "2,3" hides parameters 2 and 3. A part that is not a number becomes 0, which matches
        // none of the parameters 1 to 7.
        for (const QString &part : json.value(kParamRemoveKey).toString().split(QLatin1Char(','))) {
            _paramRemoveList.append(part.toInt());
        }
    }

    // Defaults are for full objects only: in an override they would overwrite real values when
    // _applyOverride copies its map.
    if (requireFullObject) {
        if (!_infoAvailable(kCategoryKey)) {
            _infoMap[kCategoryKey] = kAdvancedCategory;
        }
        if (!_infoAvailable(kFriendlyNameKey)) {
            _infoMap[kFriendlyNameKey] = _infoMap[kRawNameKey];
        }
        if (!_infoAvailable(kDescriptionKey)) {
            _infoMap[kDescriptionKey] = QString();
        }
        // specifiesAltitudeOnly is not filled in here; when absent it still reads as false through
        // its getter.
        for (const QString &key : {kStandaloneCoordinateKey, kSpecifiesCoordinateKey, kIsLandCommandKey,
                                   kIsTakeoffCommandKey, kIsLoiterCommandKey, kFriendlyEditKey}) {
            if (!_infoAvailable(key)) {
                _infoMap[key] = false;
            }
        }
        // An omitted friendlyName was set to rawName above, so it fails this test just like one
        // that repeats the raw name.
        if (friendlyEdit() && friendlyName() == rawName()) {
            errorString = _errorText(tr("Missing friendlyName for friendly edit"));
            return false;
        }
    }

    // The test avoids building the text when debug output is off.
    if (MissionCommandsLog().isDebugEnabled()) {
        QString line;
        for (auto it = _infoMap.constBegin(); it != _infoMap.constEnd(); ++it) {
            line += QStringLiteral("MavCmdInfo %1: %2 ").arg(it.key(), it.value().toString());
        }
        qCDebug(MissionCommandsLog) << line;
    }

    for (int index = 1; index <= 7; index++) {
        const QString paramKey = QStringLiteral("param%1").arg(index);
        if (json.contains(paramKey) && !_loadParam(index, json.value(paramKey).toObject(), errorString)) {
            return false;
        }
    }
    return true;
}

// Reads one param object into a new description. It enters _paramInfoMap only after the last
// check, and the failures after its creation delete it, so the map does not hold a half-read one.
bool MissionCommandUIInfo::_loadParam(int index, const QJsonObject &paramObject, QString &errorString)
{
    static const QStringList paramKeys = {kDefaultKey, kDecimalPlacesKey, kEnumStringsKey, kEnumValuesKey,
                                          kLabelKey,   kUnitsKey,         kNanUnchangedKey, kMinKey,
                                          kMaxKey,     kUserMinKey,       kUserMaxKey};
    for (const QString &key : paramObject.keys()) {
        if (!paramKeys.contains(key) && key != kCommentKey) {
            errorString = _errorText(tr("Unknown param key: %1").arg(key));
            return false;
        }
    }
    // Pairs by position with paramKeys, eleven entries each; keep both in step.
    const QList<QJsonValue::Type> types = {
        QJsonValue::Null,   QJsonValue::Double, QJsonValue::String, QJsonValue::String,
        QJsonValue::String, QJsonValue::String, QJsonValue::Bool,   QJsonValue::Double,
        QJsonValue::Double, QJsonValue::Double, QJsonValue::Double,
    };
    QString jsonError;
    if (!JsonHelper::validateKeyTypes(paramObject, paramKeys, types, jsonError)) {
        errorString = _errorText(jsonError);
        return false;
    }

    // Describing a single parameter turns friendly edit on, even over a false in the file, since
    // loadFromJson stores the command's keys before it loads parameters.
    _infoMap[kFriendlyEditKey] = true;

    const QString paramKey = QStringLiteral("param%1").arg(index);
    if (!paramObject.contains(kLabelKey)) {
        errorString = _errorText(tr("param object missing label key: %1").arg(paramKey));
        return false;
    }

    auto *paramInfo = new MissionCmdParamInfo(this);
    paramInfo->_label = paramObject.value(kLabelKey).toString();
    // -1 stands for no decimalPlaces in the file.
    paramInfo->_decimalPlaces = paramObject.value(kDecimalPlacesKey).toInt(-1);
    paramInfo->_param = index;
    paramInfo->_units = paramObject.value(kUnitsKey).toString();
    paramInfo->_nanUnchanged = paramObject.value(kNanUnchangedKey).toBool(false);
    paramInfo->_enumStrings = FactMetaData::splitTranslatedList(paramObject.value(kEnumStringsKey).toString());
    // The target is written only for a JSON number; otherwise the limit that MissionCmdParamInfo
    // starts with stays.
    const auto takeNumber = [&paramObject](const QString &key, double &target) {
        if (paramObject.value(key).isDouble()) {
            target = paramObject.value(key).toDouble();
        }
    };
    takeNumber(kMinKey, paramInfo->_min);
    takeNumber(kMaxKey, paramInfo->_max);
    takeNumber(kUserMinKey, paramInfo->_userMin);
    takeNumber(kUserMaxKey, paramInfo->_userMax);

    // Three cases: null means NaN and is accepted only with nanUnchanged; a given value is taken
    // as a number; a missing key means NaN with nanUnchanged and 0 without.
    if (paramObject.contains(kDefaultKey)) {
        const QJsonValue defaultValue = paramObject.value(kDefaultKey);
        if (defaultValue.isNull()) {
            if (!paramInfo->_nanUnchanged) {
                errorString = tr("Param %1 default value was null/NaN but NaN is not allowed").arg(index);
                delete paramInfo;
                return false;
            }
            paramInfo->_defaultValue = std::numeric_limits<double>::quiet_NaN();
        } else {
            paramInfo->_defaultValue = defaultValue.toDouble();
        }
    } else {
        paramInfo->_defaultValue = paramInfo->_nanUnchanged ? std::numeric_limits<double>::quiet_NaN() : 0.0;
    }

    const QString enumValuesText = paramObject.value(kEnumValuesKey).toString();
    // One value that does not parse as a number fails the whole command.
    for (const QString &text : FactMetaData::splitTranslatedList(enumValuesText)) {
        bool ok = false;
        const double value = text.toDouble(&ok);
        if (!ok) {
            errorString = _errorText(tr("Bad enumValue: %1").arg(text));
            delete paramInfo;
            return false;
        }
        paramInfo->_enumValues << QVariant(value);
    }
    // Strings and values belong together by position, so lists of different length, such as three
    // strings and two values, would leave a choice without its number.
    if (paramInfo->_enumStrings.count() != paramInfo->_enumValues.count()) {
        errorString = _errorText(tr("Enum strings/values count mismatch - label: '%1' strings: '%2'[%3] values: '%4'[%5]")
                                     .arg(paramInfo->_label, paramObject.value(kEnumStringsKey).toString())
                                     .arg(paramInfo->_enumStrings.count())
                                     .arg(enumValuesText)
                                     .arg(paramInfo->_enumValues.count()));
        delete paramInfo;
        return false;
    }

    qCDebug(MissionCommandsLog) << "Param" << paramInfo->_label << paramInfo->_defaultValue << paramInfo->_decimalPlaces
                                << paramInfo->_param << paramInfo->_units << paramInfo->_enumStrings
                                << paramInfo->_enumValues << paramInfo->_nanUnchanged << paramInfo->_min
                                << paramInfo->_max << paramInfo->_userMin << paramInfo->_userMax;
    _paramInfoMap[index] = paramInfo;
    return true;
}
