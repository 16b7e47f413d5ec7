/*
 * Builds eight settings-backed Facts for a camera's sensor and copies them to and from JSON. The
 * constructor fills a metadata map shared by all instances, then creates each Fact from it under
 * the caller's settings group. The names in the header serve both as metadata keys and as JSON
 * keys, so save and load stay in step through the same constants. The dirty flag is separate from
 * the Facts: neither a Fact change nor load sets it here, so the owner has to call setDirty.
 */
#include "CameraSpec.h"

#include "JsonHelper.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtQml/QJSEngine>

ZVT_LOGGING_CATEGORY(CameraSpecLog, "CameraSpecLog")

QMap<QString, FactMetaData *> CameraSpec::_metaDataMap;

CameraSpec::CameraSpec(const QString &settingsGroup, QObject *parent)
    : QObject(parent)
{
    // Loaded by the first instance and reused by later ones. The application object is the parent,
    // so the metadata outlives any single CameraSpec and the shared pointers stay valid.
    if (_metaDataMap.isEmpty()) {
        _metaDataMap = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/CameraSpec.FactMetaData.json"),
                                                           QCoreApplication::instance());
    }
    _sensorWidthFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, sensorWidthName);
    _sensorHeightFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, sensorHeightName);
    _imageWidthFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, imageWidthName);
    _imageHeightFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, imageHeightName);
    _focalLengthFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, focalLengthName);
    _landscapeFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, landscapeName);
    _fixedOrientationFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, fixedOrientationName);
    _minTriggerIntervalFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, minTriggerIntervalName);
    // Without this the QML engine could take ownership of an object that has no parent and collect
    // it while C++ still uses it.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);
}

CameraSpec::~CameraSpec() = default;

void CameraSpec::setDirty(bool dirty)
{
    // Signals real changes only; setting the same state again emits nothing.
    if (dirty != _dirty) {
        _dirty = dirty;
        emit dirtyChanged(dirty);
    }
}

void CameraSpec::save(QJsonObject &json) const
{
    json[QLatin1String(sensorWidthName)] = _sensorWidthFact->rawValue().toDouble();
    json[QLatin1String(sensorHeightName)] = _sensorHeightFact->rawValue().toDouble();
    json[QLatin1String(imageWidthName)] = _imageWidthFact->rawValue().toDouble();
    json[QLatin1String(imageHeightName)] = _imageHeightFact->rawValue().toDouble();
    json[QLatin1String(focalLengthName)] = _focalLengthFact->rawValue().toDouble();
    json[QLatin1String(landscapeName)] = _landscapeFact->rawValue().toBool();
    json[QLatin1String(fixedOrientationName)] = _fixedOrientationFact->rawValue().toBool();
    json[QLatin1String(minTriggerIntervalName)] = _minTriggerIntervalFact->rawValue().toDouble();
}

bool CameraSpec::load(const QJsonObject &json, QString &errorString)
{
    const QList<JsonHelper::KeyValidateInfo> keyInfo = {
        {sensorWidthName, QJsonValue::Double, true},   {sensorHeightName, QJsonValue::Double, true},
        {imageWidthName, QJsonValue::Double, true},    {imageHeightName, QJsonValue::Double, true},
        {focalLengthName, QJsonValue::Double, true},   {landscapeName, QJsonValue::Bool, true},
        {fixedOrientationName, QJsonValue::Bool, true}, {minTriggerIntervalName, QJsonValue::Double, true},
    };
    // Runs before the first setter, so an object with a missing or mistyped key leaves all eight
    // Facts as they were, with the reason in errorString.
    if (!JsonHelper::validateKeys(json, keyInfo, errorString)) {
        return false;
    }
    _sensorWidthFact->setRawValue(json[QLatin1String(sensorWidthName)].toDouble());
    _sensorHeightFact->setRawValue(json[QLatin1String(sensorHeightName)].toDouble());
    // JSON has one number type, so the pixel counts are checked as Double above and turned into
    // whole numbers here: 4000.0 is stored as 4000.
    _imageWidthFact->setRawValue(json[QLatin1String(imageWidthName)].toInt());
    _imageHeightFact->setRawValue(json[QLatin1String(imageHeightName)].toInt());
    _focalLengthFact->setRawValue(json[QLatin1String(focalLengthName)].toDouble());
    _landscapeFact->setRawValue(json[QLatin1String(landscapeName)].toBool());
    _fixedOrientationFact->setRawValue(json[QLatin1String(fixedOrientationName)].toBool());
    _minTriggerIntervalFact->setRawValue(json[QLatin1String(minTriggerIntervalName)].toDouble());
    return true;
}
