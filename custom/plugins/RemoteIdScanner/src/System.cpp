/*
 * Decodes a System message into scaled values and small integer codes, and turns the codes into
 * translated texts on request. parse and copyFrom both write through the setters and _setArea,
 * which hand the new values to _store together with their change signals. The classification code
 * also selects the wording of the location type and the class, so its setter announces those texts
 * too. The distance is not part of the decoded data: updateDistance must be called to refresh it
 * for a new operator position or reference.
 */
#include "System.h"

#include <QtCore/QDataStream>
#include <QtPositioning/QGeoCoordinate>

namespace Mrv::remote_id {

namespace {

constexpr int ridClassificationCN = 2;

} // namespace

System::System(QObject *parent)
    : Message(parent)
{
}

// Returns false only for a stream already at its end, and then changes no field. Multi-byte fields
// are read in the byte order the caller has set on the stream.
bool System::parse(QDataStream &stream)
{
    if (stream.atEnd()) {
        return false;
    }
    quint8 flags = 0;
    qint32 latitude = 0;
    qint32 longitude = 0;
    quint16 areaCount = 0;
    quint8 areaRadius = 0;
    quint16 areaCeiling = 0;
    quint16 areaFloor = 0;
    quint8 classes = 0;
    quint16 operatorAltitude = 0;
    quint32 timestamp = 0;
    // Fields past the end of the data read as 0.
    stream >> flags >> latitude >> longitude >> areaCount >> areaRadius >> areaCeiling >> areaFloor >> classes
        >> operatorAltitude >> timestamp;

    // The low two bits hold the location type and the next three the classification. For flags
    // 0x09 they give 1 and 2, which operatorLocType shows as GCS.
    setOperatorLocType(flags & 0x03);
    setClassificationType(codeInRange((flags >> 2) & 0x07, 0, 2, 0));
    // Positions arrive as integers in units of 1e-7 degree: 473000000 becomes 47.3.
    setOperatorLatitude(latitude * 1e-7);
    setOperatorLongitude(longitude * 1e-7);
    _setArea(areaCount, areaRadius * 10.0, altitudeOf(areaCeiling), altitudeOf(areaFloor));
    // One byte carries two codes, the category in the high half and the class in the low half:
    // 0x23 gives category 2, Specific, and class value 3.
    setCategory(codeInRange(classes >> 4, 0, 3, 0));
    setClassValue(codeInRange(classes & 0x0F, 0, 7, 0));
    setOperatorAltitudeGeo(altitudeOf(operatorAltitude));
    setSystemTimestamp(timestamp);
    return true;
}

QString System::operatorLocType() const
{
    switch (_operatorLocType) {
    case 0: return tr("TakeOff");
    case 1: return _classificationType == ridClassificationCN ? tr("GCS") : tr("Dynamic");
    case 2: return tr("Fixed");
    default: return tr("Invalid");
    }
}

QString System::classificationType() const
{
    switch (_classificationType) {
    case 1: return tr("EU");
    case 2: return tr("CN");
    default: return tr("Unknown");
    }
}

QString System::category() const
{
    switch (_category) {
    case 1: return tr("Open");
    case 2: return tr("Specific");
    case 3: return tr("Certified");
    default: return tr("Undeclared");
    }
}

QString System::classValue() const
{
    // The same stored code has two readings: 3 is Middle under the CN classification and Class 2
    // under the others. Code 0 names a class, Micro, only in this branch.
    if (_classificationType == ridClassificationCN) {
        switch (_classValue) {
        case 0: return tr("Micro");
        case 1: return tr("Light");
        case 2: return tr("Small");
        case 3: return tr("Middle");
        case 4: return tr("Large");
        case 5: return tr("Other(features operational recognition)");
        default: return tr("Unknown");
        }
    }
    switch (_classValue) {
    case 1: return tr("Class 0");
    case 2: return tr("Class 1");
    case 3: return tr("Class 2");
    case 4: return tr("Class 3");
    case 5: return tr("Class 4");
    case 6: return tr("Class 5");
    case 7: return tr("Class 6");
    default: return tr("Unknown");
    }
}

void System::setOperatorLocType(int code)
{
    _store(_operatorLocType, codeInRange(code, 0, 3, 3), [this]() { emit operatorLocTypeChanged(); });
}

// Runs after setOperatorLocType in parse and copyFrom, so the extra signal lets a listener read
// the location text again under the new classification.
void System::setClassificationType(int code)
{
    // The class text and the location-type text depend on the classification.
    _store(_classificationType, codeInRange(code, 0, 2, 0), [this]() {
        emit classificationTypeChanged();
        emit classValueChanged();
        emit operatorLocTypeChanged();
    });
}

void System::setOperatorLatitude(double latitude)
{
    _store(_operatorLatitude, latitude, [this]() { emit operatorLatitudeChanged(); });
}

void System::setOperatorLongitude(double longitude)
{
    _store(_operatorLongitude, longitude, [this]() { emit operatorLongitudeChanged(); });
}

void System::setCategory(int code)
{
    _store(_category, codeInRange(code, 0, 3, 0), [this]() { emit categoryChanged(); });
}

void System::setClassValue(int code)
{
    _store(_classValue, codeInRange(code, 0, 7, 0), [this]() { emit classValueChanged(); });
}

void System::setOperatorAltitudeGeo(double altitude)
{
    _store(_operatorAltitudeGeo, altitude, [this]() { emit operatorAltitudeGeoChanged(); });
}

void System::setSystemTimestamp(quint64 timestamp)
{
    _store(_systemTimestamp, timestamp, [this]() { emit systemTimestampChanged(); });
}

void System::setDistance(double distance)
{
    _store(_distance, distance, [this]() { emit distanceChanged(); });
}

void System::setShowOperator(bool showOperator)
{
    _store(_showOperator, showOperator, [this]() { emit showOperatorChanged(); });
}

void System::setIsChinese(bool isChinese)
{
    _store(_isChinese, isChinese, [this]() { emit isChineseChanged(); });
}

// The radius must already be scaled, as parse does with its factor of 10. The four values are
// stored one after another, so a slot on areaCountChanged may still see the old radius.
void System::_setArea(int count, double radius, double ceiling, double floor)
{
    _store(_areaCount, count, [this]() { emit areaCountChanged(); });
    _store(_areaRadius, radius, [this]() { emit areaRadiusChanged(); });
    _store(_areaCeiling, ceiling, [this]() { emit areaCeilingChanged(); });
    _store(_areaFloor, floor, [this]() { emit areaFloorChanged(); });
}

// Copies the codes, not the texts, which are derived on reading. showOperator and isChinese keep
// this object's values. A null source or the object itself changes nothing.
System *System::copyFrom(const System *source)
{
    if (source && source != this) {
        setOperatorLocType(source->_operatorLocType);
        setClassificationType(source->_classificationType);
        setOperatorLatitude(source->_operatorLatitude);
        setOperatorLongitude(source->_operatorLongitude);
        _setArea(source->_areaCount, source->_areaRadius, source->_areaCeiling, source->_areaFloor);
        setCategory(source->_category);
        setClassValue(source->_classValue);
        setOperatorAltitudeGeo(source->_operatorAltitudeGeo);
        setSystemTimestamp(source->_systemTimestamp);
        _receivedAs(*source);
        setDistance(source->_distance);
    }
    return this;
}

void System::updateDistance(const QGeoCoordinate &reference)
{
    setDistance(distanceTo(_operatorLatitude, _operatorLongitude, reference));
}

} // namespace Mrv::remote_id
