/*
 * Keeps a rally position in three separately editable facts and converts between them and a
 * QGeoCoordinate. Both constructors fill the facts before _setupFacts connects them, so the
 * initial values do not travel through those connections. From then on a change to a single fact
 * and a call of setCoordinate both end in coordinateChanged. The metadata is static and is loaded
 * on first use, by a constructor or by defaultAltitude.
 */
#include "RallyPoint.h"

#include <QtCore/QCoreApplication>

namespace {
const QString kLongitudeName = QStringLiteral("Longitude");
const QString kLatitudeName = QStringLiteral("Latitude");
const QString kAltitudeName = QStringLiteral("RelativeAltitude");
} // namespace

QMap<QString, FactMetaData *> RallyPoint::_metaDataMap;

RallyPoint::RallyPoint(const QGeoCoordinate &coordinate, QObject *parent)
    : QObject(parent)
    , _longitudeFact(0, kLongitudeName, FactMetaData::valueTypeDouble)
    , _latitudeFact(0, kLatitudeName, FactMetaData::valueTypeDouble)
    , _altitudeFact(0, kAltitudeName, FactMetaData::valueTypeDouble)
{
    setCoordinate(coordinate);
    _setupFacts();
}

// The copy takes the raw values but not the dirty flag, so it starts clean, under the parent given
// here.
RallyPoint::RallyPoint(const RallyPoint &other, QObject *parent)
    : QObject(parent)
    , _longitudeFact(0, kLongitudeName, FactMetaData::valueTypeDouble)
    , _latitudeFact(0, kLatitudeName, FactMetaData::valueTypeDouble)
    , _altitudeFact(0, kAltitudeName, FactMetaData::valueTypeDouble)
{
    _longitudeFact.setRawValue(other._longitudeFact.rawValue());
    _latitudeFact.setRawValue(other._latitudeFact.rawValue());
    _altitudeFact.setRawValue(other._altitudeFact.rawValue());
    _setupFacts();
}

RallyPoint::~RallyPoint() = default;

void RallyPoint::_loadMetaData()
{
    // An empty map counts as not loaded, so a load that yields no entries is tried again on the
    // next call.
    if (_metaDataMap.isEmpty()) {
        // Shared by every point for the life of the process.
        _metaDataMap = FactMetaData::createMapFromJsonFile(QStringLiteral(":/json/RallyPoint.FactMetaData.json"),
                                                           QCoreApplication::instance());
    }
}

void RallyPoint::_setupFacts()
{
    _loadMetaData();
    _longitudeFact.setMetaData(_metaDataMap.value(kLongitudeName));
    _latitudeFact.setMetaData(_metaDataMap.value(kLatitudeName));
    _altitudeFact.setMetaData(_metaDataMap.value(kAltitudeName));
    // These are pointers to this object's own members, so the list must not be used after the
    // point is gone.
    _textFieldFacts = {QVariant::fromValue(&_longitudeFact), QVariant::fromValue(&_latitudeFact),
                       QVariant::fromValue(&_altitudeFact)};
    for (Fact *fact : {&_longitudeFact, &_latitudeFact, &_altitudeFact}) {
        (void)connect(fact, &Fact::valueChanged, this, &RallyPoint::_sendCoordinateChanged);
    }
}

QGeoCoordinate RallyPoint::coordinate() const
{
    return QGeoCoordinate(_latitudeFact.rawValue().toDouble(), _longitudeFact.rawValue().toDouble(),
                          _altitudeFact.rawValue().toDouble());
}

void RallyPoint::setCoordinate(const QGeoCoordinate &coordinate)
{
    // An equal position is no edit. This holds in the constructor too: the facts begin at 0, so
    // 47.4, 8.5, 30 leaves a new point dirty, while 0, 0, 0 returns here and leaves it clean.
    if (coordinate == this->coordinate()) {
        return;
    }
    _longitudeFact.setRawValue(coordinate.longitude());
    _latitudeFact.setRawValue(coordinate.latitude());
    _altitudeFact.setRawValue(coordinate.altitude());
    emit coordinateChanged(coordinate);
    setDirty(true);
}

void RallyPoint::setDirty(bool dirty)
{
    if (dirty != _dirty) {
        _dirty = dirty;
        emit dirtyChanged(dirty);
    }
}

void RallyPoint::_sendCoordinateChanged()
{
    emit coordinateChanged(coordinate());
}

double RallyPoint::defaultAltitude()
{
    _loadMetaData();
    const FactMetaData *metaData = _metaDataMap.value(kAltitudeName);
    // Missing metadata and metadata without a default both give 0.0, so a caller cannot tell them
    // from a default of 0.
    if (!metaData || !metaData->defaultValueAvailable()) {
        return 0.0;
    }
    return metaData->rawDefaultValue().toDouble();
}
