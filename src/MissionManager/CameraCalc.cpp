/*
 * Derives the ground footprint and trigger spacing of a survey camera from its optics, the
 * overlaps and either the distance to the surface or the image density. The camera name fact
 * drives it: a change copies the known camera's data into the spec facts and then recalculates.
 * Distance and density are both input and output, so _disableRecalc keeps the change signals of a
 * calculation or a load from starting another one. Brand, model and model list are a view of the
 * camera name for selection. save() and load() exchange the facts with JSON, and load() also
 * converts older layouts.
 */
#include "CameraCalc.h"

#include "AltitudeMode.h"
#include "JsonHelper.h"
#include "MissionController.h"
#include "PlanMasterController.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QMetaProperty>
#include <QtQml/QJSEngine>

ZVT_LOGGING_CATEGORY(CameraCalcLog, "CameraCalcLog")

namespace {
// These strings name the facts in the metadata map and also serve as JSON keys, so renaming one
// breaks both the lookup and plans already saved.
const char *kCameraName = "CameraName";
const char *kValueSetIsDistance = "ValueSetIsDistance";
const char *kDistanceToSurface = "DistanceToSurface";
const char *kImageDensity = "ImageDensity";
const char *kFrontalOverlap = "FrontalOverlap";
const char *kSideOverlap = "SideOverlap";
const char *kAdjustedFootprintSide = "AdjustedFootprintSide";
const char *kAdjustedFootprintFrontal = "AdjustedFootprintFrontal";
const char *kDistanceMode = "DistanceMode";
const char *kVersion = "version";
// This key and DistanceToSurfaceRelative belong to older layouts; load() turns them into
// CameraName and DistanceMode and then drops them.
const char *kCameraSpecType = "CameraSpecType";
const char *kDistanceToSurfaceRelative = "DistanceToSurfaceRelative";

// A property of a camera description held in a variant, as a pointer to a gadget or to a QObject.
QVariant describedValue(const QVariant &camera, const char *property)
{
    // An unknown property, a null pointer or an unsuitable type gives an invalid variant, which
    // callers read as an empty string or zero.
    const QMetaType type = camera.metaType();
    const QMetaObject *metaObject = type.metaObject();
    if (!metaObject) {
        return {};
    }
    // Handled before the index lookup, because property() asks the object's actual class, which
    // may have more properties than the declared one.
    if (type.flags() & QMetaType::PointerToQObject) {
        const QObject *object = camera.value<QObject *>();
        return object ? object->property(property) : QVariant();
    }
    const int index = metaObject->indexOfProperty(property);
    if (index < 0) {
        return {};
    }
    if (type.flags() & QMetaType::PointerToGadget) {
        // For a pointer type, constData() is the address of the stored pointer, so one dereference
        // leads to the gadget. For a gadget held by value, below, it is the address of the gadget
        // itself.
        const void *gadget = *static_cast<const void *const *>(camera.constData());
        return gadget ? metaObject->property(index).readOnGadget(gadget) : QVariant();
    }
    if (type.flags() & QMetaType::IsGadget) {
        return metaObject->property(index).readOnGadget(camera.constData());
    }
    return {};
}
} // namespace

QMap<QString, FactMetaData *> CameraCalc::_metaDataMap;

CameraCalc::CameraCalc(PlanMasterController *masterController, const QString &settingsGroup, QObject *parent)
    : CameraSpec(settingsGroup, parent)
{
    MissionController *missionController = masterController ? masterController->missionController() : nullptr;
    // Set directly and before the connections exist, so choosing the default neither emits a
    // signal nor marks the object as changed.
    _distanceMode = missionController ? missionController->globalAltitudeModeDefault()
                                      : int(AltitudeMode::AltitudeModeRelative);
    Vehicle *vehicle = masterController ? masterController->controllerVehicle() : nullptr;
    if (vehicle) {
        _knownCameraList = vehicle->staticCameraList();
    }

    // The map is shared by all instances and loaded by the first. The application is passed as
    // parent, since an instance as parent could be destroyed while others still use the metadata.
    if (_metaDataMap.isEmpty()) {
        _metaDataMap = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/CameraCalc.FactMetaData.json"),
                                                           QCoreApplication::instance());
    }
    _cameraNameFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, kCameraName);
    _valueSetIsDistanceFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, kValueSetIsDistance);
    _distanceToSurfaceFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, kDistanceToSurface);
    _imageDensityFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, kImageDensity);
    _frontalOverlapFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, kFrontalOverlap);
    _sideOverlapFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, kSideOverlap);
    _adjustedFootprintSideFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, kAdjustedFootprintSide);
    _adjustedFootprintFrontalFact = SettingsFact::fromMetaDataMap(settingsGroup, _metaDataMap, kAdjustedFootprintFrontal);
    // Keeps the QML engine's garbage collector from deleting the object when it is handed to
    // script code.
    QJSEngine::setObjectOwnership(this, QJSEngine::CppOwnership);

    for (Fact *fact : {valueSetIsDistance(), distanceToSurface(), imageDensity(), frontalOverlap(), sideOverlap(),
                       adjustedFootprintSide(), adjustedFootprintFrontal(), cameraName()}) {
        (void)connect(fact, &Fact::valueChanged, this, &CameraCalc::_setDirty);
    }
    (void)connect(this, &CameraCalc::distanceModeChanged, this, &CameraCalc::_setDirty);
    (void)connect(cameraName(), &Fact::valueChanged, this, &CameraCalc::_cameraNameChanged);
    (void)connect(cameraName(), &Fact::valueChanged, this, &CameraCalc::isManualCameraChanged);
    (void)connect(cameraName(), &Fact::valueChanged, this, &CameraCalc::isCustomCameraChanged);
    // valueSetIsDistance is not in this list: changing it alone recalculates nothing, it only
    // picks the direction of the next calculation.
    for (Fact *fact : {distanceToSurface(), imageDensity(), frontalOverlap(), sideOverlap(), sensorWidth(),
                       sensorHeight(), imageWidth(), imageHeight(), focalLength(), landscape()}) {
        (void)connect(fact, &Fact::rawValueChanged, this, &CameraCalc::_recalcTriggerDistance);
    }

    // Two translated entries come first, then each brand once, in the order of the camera list.
    _cameraBrandList << xlatManualCameraName() << xlatCustomCameraName();
    for (int i = 0; i < _knownCameraList.count(); i++) {
        const QString brand = _cameraValue(i, "brand").toString();
        if (!_cameraBrandList.contains(brand, Qt::CaseSensitive)) {
            _cameraBrandList.append(brand);
        }
    }

    // Called directly, as a name restored from the settings has sent no change signal to this
    // object. It may replace an unknown name by the custom one, so the next line reads the fact
    // again.
    _cameraNameChanged();
    applyCanonicalCameraName(cameraName()->rawValue().toString());
    // Comes last, because the steps above change facts that are connected to _setDirty().
    setDirty(false);
}

CameraCalc::~CameraCalc() = default;

QVariant CameraCalc::_cameraValue(int index, const char *property) const
{
    return describedValue(_knownCameraList.at(index), property);
}

// Returns the first exact, case-sensitive match or -1. Searching by brand therefore gives that
// brand's first listed camera.
int CameraCalc::_findCamera(const char *property, const QString &value) const
{
    for (int i = 0; i < _knownCameraList.count(); i++) {
        if (_cameraValue(i, property).toString() == value) {
            return i;
        }
    }
    return -1;
}

void CameraCalc::setDistanceMode(int distanceMode)
{
    if (distanceMode != _distanceMode) {
        _distanceMode = distanceMode;
        emit distanceModeChanged(distanceMode);
    }
}

void CameraCalc::setCameraModelList(const QStringList &cameraModelList)
{
    if (cameraModelList != _cameraModelList) {
        _cameraModelList = cameraModelList;
        emit cameraModelListChanged();
    }
}

void CameraCalc::_setDirty()
{
    setDirty(true);
}

void CameraCalc::_cameraNameChanged()
{
    // While a load or a calculation is under way the facts are set by it, and neither the camera
    // data nor the distance mode may be overwritten from here.
    if (_disableRecalc) {
        return;
    }
    const QString name = cameraName()->rawValue().toString();
    if (name != manualCameraName() && name != customCameraName()) {
        const int index = _findCamera("canonicalName", name);
        if (index < 0) {
            // Changing the name calls this method again through the signal, and that inner call
            // does the remaining work for the custom camera; hence the return.
            cameraName()->setRawValue(customCameraName());
            return;
        }
        // Without the flag each fact set below would trigger a calculation on a mix of old and new
        // camera data. One calculation follows after all are set.
        _disableRecalc = true;
        sensorWidth()->setRawValue(_cameraValue(index, "sensorWidth"));
        sensorHeight()->setRawValue(_cameraValue(index, "sensorHeight"));
        imageWidth()->setRawValue(_cameraValue(index, "imageWidth").toUInt());
        imageHeight()->setRawValue(_cameraValue(index, "imageHeight").toUInt());
        focalLength()->setRawValue(_cameraValue(index, "focalLength"));
        landscape()->setRawValue(_cameraValue(index, "landscape"));
        fixedOrientation()->setRawValue(_cameraValue(index, "fixedOrientation"));
        minTriggerInterval()->setRawValue(_cameraValue(index, "minTriggerInterval"));
        _disableRecalc = false;
    } else {
        fixedOrientation()->setRawValue(false);
        minTriggerInterval()->setRawValue(0);
        // The manual camera has no optics to compute from and _recalcTriggerDistance() skips it,
        // so only the distance can be the given value.
        if (isManualCamera() && !valueSetIsDistance()->rawValue().toBool()) {
            valueSetIsDistance()->setRawValue(true);
        }
    }

    _recalcTriggerDistance();
    // The absolute mode is kept only with the manual camera; choosing any other camera changes it
    // to relative.
    if (!isManualCamera() && _distanceMode == AltitudeMode::AltitudeModeAbsolute) {
        setDistanceMode(AltitudeMode::AltitudeModeRelative);
    }
}

void CameraCalc::_recalcTriggerDistance()
{
    if (_disableRecalc || isManualCamera()) {
        return;
    }
    // Blocks the signals of the facts set below. Without it, a new density would change the
    // distance, which would change the density again.
    _disableRecalc = true;

    const double f = focalLength()->rawValue().toDouble();
    const double sw = sensorWidth()->rawValue().toDouble();
    const double sh = sensorHeight()->rawValue().toDouble();
    const double iw = imageWidth()->rawValue().toDouble();
    const double ih = imageHeight()->rawValue().toDouble();
    double g = imageDensity()->rawValue().toDouble();
    // Written as "not greater than zero" so that NaN stops it too.
    if (!(f > 0) || !(sw > 0) || !(sh > 0) || !(iw > 0) || !(ih > 0) || !(g > 0)) {
        _disableRecalc = false;
        return;
    }

    if (valueSetIsDistance()->rawValue().toBool()) {
        const double d = distanceToSurface()->rawValue().toDouble();
        // With distance 50, sensor width 10, image width 5000 and focal length 10 this gives 50 *
        // 10 * 100 / (5000 * 10) = 1. The other branch is the inverse: density 1 gives 1 * 5000 *
        // 10 / (10 * 100) = 50.
        imageDensity()->setRawValue(d * sw * 100.0 / (iw * f));
    } else {
        distanceToSurface()->setRawValue(g * iw * f / (sw * 100.0));
    }

    // Read again, because the distance branch has just changed it.
    g = imageDensity()->rawValue().toDouble();
    if (landscape()->rawValue().toBool()) {
        // In landscape the image width lies across the flight line. Density 1 and an image of 5000
        // by 4000 give 50 to the side and 40 frontal; in portrait the two change places.
        _imageFootprintSide = g * iw / 100.0;
        _imageFootprintFrontal = g * ih / 100.0;
    } else {
        _imageFootprintSide = g * ih / 100.0;
        _imageFootprintFrontal = g * iw / 100.0;
    }
    const double os = sideOverlap()->rawValue().toDouble();
    const double of = frontalOverlap()->rawValue().toDouble();
    // The overlap is the part of the footprint that is not advanced: a side footprint of 50 with
    // 70 percent overlap leaves a spacing of 0.3 * 50 = 15.
    adjustedFootprintSide()->setRawValue(((100.0 - os) / 100.0) * _imageFootprintSide);
    adjustedFootprintFrontal()->setRawValue(((100.0 - of) / 100.0) * _imageFootprintFrontal);

    // Emitted while the flag is still set, so a receiver that changes one of the facts starts no
    // nested calculation.
    emit imageFootprintSideChanged(_imageFootprintSide);
    emit imageFootprintFrontalChanged(_imageFootprintFrontal);
    _disableRecalc = false;
}

void CameraCalc::_rebuildModelList()
{
    QStringList models;
    for (int i = 0; i < _knownCameraList.count(); i++) {
        if (_cameraValue(i, "brand").toString() == _cameraBrand) {
            models.append(_cameraValue(i, "model").toString());
        }
    }
    _cameraModelList = models;
    emit cameraModelListChanged();
}

// Brings brand, model and model list in line with a name without changing the name fact. A name
// that is manual, custom or not in the list becomes the brand itself, with an empty model.
void CameraCalc::applyCanonicalCameraName(const QString &canonicalName)
{
    _cameraBrand = canonicalName;
    _cameraModel.clear();
    _cameraModelList.clear();
    if (canonicalName != manualCameraName() && canonicalName != customCameraName()) {
        const int index = _findCamera("canonicalName", canonicalName);
        if (index >= 0) {
            _cameraBrand = _cameraValue(index, "brand").toString();
            _cameraModel = _cameraValue(index, "model").toString();
        }
    }
    emit cameraBrandChanged();
    emit cameraModelChanged();
    _rebuildModelList();
}

// Accepts canonical, translated and older translated names. Anything unknown becomes the custom
// camera, so the result is always a name the other methods can handle.
QString CameraCalc::canonicalCameraName(const QString &cameraName) const
{
    if (cameraName == customCameraName() || cameraName == manualCameraName()) {
        return cameraName;
    }
    if (cameraName == xlatManualCameraName()) {
        return manualCameraName();
    }
    if (cameraName == xlatCustomCameraName()) {
        return customCameraName();
    }
    for (int i = 0; i < _knownCameraList.count(); i++) {
        const QString canonical = _cameraValue(i, "canonicalName").toString();
        const QString deprecated = _cameraValue(i, "deprecatedTranslatedName").toString();
        // A camera without an older name must not claim an empty one.
        if (cameraName == canonical || (!deprecated.isEmpty() && cameraName == deprecated)) {
            return canonical;
        }
    }
    return customCameraName();
}

void CameraCalc::setCameraBrand(const QString &cameraBrand)
{
    if (cameraBrand == _cameraBrand) {
        return;
    }
    QString name;
    QString model;
    if (cameraBrand == xlatManualCameraName() || cameraBrand == manualCameraName()) {
        name = manualCameraName();
    } else if (cameraBrand == xlatCustomCameraName() || cameraBrand == customCameraName()) {
        name = customCameraName();
    } else {
        const int index = _findCamera("brand", cameraBrand);
        if (index < 0) {
            // Only the entries of the brand list are offered.
            qCWarning(CameraCalcLog) << "Internal Error: unknown camera brand" << cameraBrand;
            return;
        }
        // Choosing a brand also chooses its first listed model, so the name always stands for one
        // particular camera.
        name = _cameraValue(index, "canonicalName").toString();
        model = _cameraValue(index, "model").toString();
    }
    // Brand, model and list are complete before the name changes, so receivers of the name's
    // signal find them matching.
    _cameraBrand = cameraBrand;
    _cameraModel = model;
    emit cameraBrandChanged();
    emit cameraModelChanged();
    _rebuildModelList();
    cameraName()->setRawValue(name);
}

void CameraCalc::setCameraModel(const QString &cameraModel)
{
    if (cameraModel != _cameraModel) {
        _cameraModel = cameraModel;
        emit cameraModelChanged();
    }
    for (int i = 0; i < _knownCameraList.count(); i++) {
        // Both are compared, since two brands may use the same model name. Without a match the
        // camera name stays as it was.
        if (_cameraValue(i, "brand").toString() == _cameraBrand && _cameraValue(i, "model").toString() == cameraModel) {
            cameraName()->setRawValue(_cameraValue(i, "canonicalName"));
            return;
        }
    }
}

void CameraCalc::setCameraNameFromLegacyLoad(const QString &cameraName)
{
    _disableRecalc = true;
    const QString canonical = canonicalCameraName(cameraName);
    this->cameraName()->setRawValue(cameraName);
    _disableRecalc = false;
    applyCanonicalCameraName(canonical);
}

void CameraCalc::save(QJsonObject &json) const
{
    json[QLatin1String(kVersion)] = jsonVersion;
    json[QLatin1String(kAdjustedFootprintSide)] = adjustedFootprintSide()->rawValue().toDouble();
    json[QLatin1String(kAdjustedFootprintFrontal)] = adjustedFootprintFrontal()->rawValue().toDouble();
    json[QLatin1String(kDistanceToSurface)] = distanceToSurface()->rawValue().toDouble();
    json[QLatin1String(kDistanceMode)] = _distanceMode;
    json[QLatin1String(kCameraName)] = cameraName()->rawValue().toString();
    // The manual camera is stored without optics, overlaps and density; load() expects those keys
    // only under the same condition.
    if (!isManualCamera()) {
        CameraSpec::save(json);
        json[QLatin1String(kValueSetIsDistance)] = valueSetIsDistance()->rawValue().toBool();
        json[QLatin1String(kImageDensity)] = imageDensity()->rawValue().toDouble();
        json[QLatin1String(kFrontalOverlap)] = frontalOverlap()->rawValue().toDouble();
        json[QLatin1String(kSideOverlap)] = sideOverlap()->rawValue().toDouble();
    }
}

bool CameraCalc::load(const QJsonObject &json, bool deprecatedFollowTerrain, QString &errorString, bool forPresets)
{
    // Works on a copy, so converting an older layout leaves the caller's object as it is. A
    // section without a version counts as version 0.
    QJsonObject section = json;
    const int version = section.value(QLatin1String(kVersion)).toInt(0);
    if (version < 0 || version > jsonVersion) {
        errorString = tr("CameraCalc section version %1 not supported").arg(version);
        return false;
    }
    if (version == 0 && section.contains(QLatin1String(kCameraSpecType))) {
        switch (section.value(QLatin1String(kCameraSpecType)).toInt()) {
        case 0:
            section[QLatin1String(kCameraName)] = manualCameraName();
            break;
        case 1:
            section[QLatin1String(kCameraName)] = customCameraName();
            break;
        default:
            break;
        }
        section.remove(QLatin1String(kCameraSpecType));
    }
    if (version < 2) {
        // The terrain argument wins over the stored flag, and a missing flag reads as false. A
        // version 1 section with DistanceToSurfaceRelative true and no terrain following thus
        // becomes relative; without the flag it becomes absolute.
        int mode = AltitudeMode::AltitudeModeAbsolute;
        if (deprecatedFollowTerrain) {
            mode = AltitudeMode::AltitudeModeCalcAboveTerrain;
        } else if (section.value(QLatin1String(kDistanceToSurfaceRelative)).toBool()) {
            mode = AltitudeMode::AltitudeModeRelative;
        }
        section[QLatin1String(kDistanceMode)] = mode;
        section.remove(QLatin1String(kDistanceToSurfaceRelative));
    }

    const QList<JsonHelper::KeyValidateInfo> keyInfo = {
        {kCameraName, QJsonValue::String, true},
        {kAdjustedFootprintSide, QJsonValue::Double, true},
        {kAdjustedFootprintFrontal, QJsonValue::Double, true},
        {kDistanceToSurface, QJsonValue::Double, true},
        {kDistanceMode, QJsonValue::Double, true},
    };
    // Checked before any fact is touched, so a section lacking one of these keys changes nothing.
    if (!JsonHelper::validateKeys(section, keyInfo, errorString)) {
        return false;
    }

    // Normally the stored numbers are taken as they stand. For presets the change handlers stay
    // active, so the name fetches the known camera's data and later values may start a
    // calculation.
    _disableRecalc = !forPresets;
    const QString canonical = canonicalCameraName(section[QLatin1String(kCameraName)].toString());
    // Comes first, because isManualCamera() below depends on it. With presets its handler may also
    // turn absolute into relative, and the stored mode set next then prevails.
    cameraName()->setRawValue(canonical);
    setDistanceMode(section[QLatin1String(kDistanceMode)].toInt());
    adjustedFootprintSide()->setRawValue(section[QLatin1String(kAdjustedFootprintSide)].toDouble());
    adjustedFootprintFrontal()->setRawValue(section[QLatin1String(kAdjustedFootprintFrontal)].toDouble());
    distanceToSurface()->setRawValue(section[QLatin1String(kDistanceToSurface)].toDouble());

    if (!isManualCamera()) {
        const QList<JsonHelper::KeyValidateInfo> cameraKeyInfo = {
            {kValueSetIsDistance, QJsonValue::Bool, true},
            {kImageDensity, QJsonValue::Double, true},
            {kFrontalOverlap, QJsonValue::Double, true},
            {kSideOverlap, QJsonValue::Double, true},
        };
        if (!JsonHelper::validateKeys(section, cameraKeyInfo, errorString)) {
            // Both early exits in this block clear the flag, as it would otherwise stay set and
            // block all later calculations.
            _disableRecalc = false;
            return false;
        }
        // Set ahead of the overlaps and the density, since it decides in which direction a
        // calculation runs while presets are loaded.
        valueSetIsDistance()->setRawValue(section[QLatin1String(kValueSetIsDistance)].toBool());
        frontalOverlap()->setRawValue(section[QLatin1String(kFrontalOverlap)].toDouble());
        sideOverlap()->setRawValue(section[QLatin1String(kSideOverlap)].toDouble());
        imageDensity()->setRawValue(section[QLatin1String(kImageDensity)].toDouble());
        if (!CameraSpec::load(section, errorString)) {
            _disableRecalc = false;
            return false;
        }
    }

    _disableRecalc = false;
    applyCanonicalCameraName(canonical);
    return true;
}
