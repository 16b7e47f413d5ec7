/*
 * Packs the state of one aircraft into a fixed binary record and signs it. The record is built
 * strictly front to back by appending, so the order of the statements in record() is the layout,
 * and a field added, dropped or resized shifts everything behind it. Missing sources do not stop
 * the build: an absent fact turns into NaN, and the conversion helpers turn that into a fallback,
 * so the size stays the same. The signature covers the finished bytes, so signedHeaders() has to
 * be given exactly the record that is sent.
 */
#include "UomMsgRidData.h"

#include "Fact.h"
#include "Sm3.h"
#include "UomSettings.h"
#include "UomSpecification.h"
#include "UomSpecificationSettings.h"
#include "Vehicle.h"
#include "VehicleGPSFactGroup.h"
#include "ZvtLoggingCategory.h"
#include "ZvtPositionManager.h"

#include <QtCore/QDateTime>
#include <QtCore/QtEndian>

#include <cmath>
#include <limits>

ZVT_LOGGING_CATEGORY(UomMsgRidDataLog, "gcs.plugins.uom.riddata")

namespace {

// Appended unchanged between the length byte and the first data field.
constexpr quint8 ridFlags[] = {0xFF, 0xFD, 0xFE};
// Bytes of a position that is not valid: -1, which the GB 46750 decoder reads as unknown.
constexpr qint32 ridNoPosition = -1;

// value × scale truncated toward zero into the range of T; fallback for a value that is not a number.
template <typename T>
T ridTruncated(double value, double scale, T fallback)
{
    const double scaled = std::trunc(value * scale);
    // An infinite value takes the fallback as well, while a finite one that is merely too large is
    // clamped below.
    if (!std::isfinite(value) || std::isnan(scaled)) {
        return fallback;
    }
    // Clamping comes before the cast because converting an out-of-range double to an integer is
    // undefined behaviour in C++.
    if (scaled <= double(std::numeric_limits<T>::min())) {
        return std::numeric_limits<T>::min();
    }
    if (scaled >= double(std::numeric_limits<T>::max())) {
        return std::numeric_limits<T>::max();
    }
    return T(scaled);
}

double ridRawOf(Fact *fact)
{
    // NaN marks a missing fact; it survives later additions such as + 9000.0 and so still reaches
    // the fallback of ridTruncated.
    return fact ? fact->rawValue().toDouble() : std::numeric_limits<double>::quiet_NaN();
}

template <typename T>
void ridAppendLittle(QByteArray &bytes, T value)
{
    char raw[sizeof(T)];
    qToLittleEndian<T>(value, raw);
    bytes.append(raw, sizeof(T));
}

void ridAppendPosition(QByteArray &bytes, const QGeoCoordinate &position)
{
    // Longitude goes first, then latitude, each in units of 1e-7 degrees: 30.5 becomes 305000000.
    // Even 180 degrees gives 1800000000, which fits a qint32.
    const bool valid = position.isValid();
    ridAppendLittle<qint32>(bytes, valid ? ridTruncated<qint32>(position.longitude(), 1e7, ridNoPosition) : ridNoPosition);
    ridAppendLittle<qint32>(bytes, valid ? ridTruncated<qint32>(position.latitude(), 1e7, ridNoPosition) : ridNoPosition);
}

// Above 0 m and a number.
bool ridUsableAltitude(double altitude)
{
    return !std::isnan(altitude) && altitude >= 0.0;
}

} // namespace

UomMsgRidData::UomMsgRidData(UomSettings *settings, Vehicle *vehicle, QObject *parent)
    : UomMsgBase(vehicle, parent)
    , _settings(settings)
{
}

QByteArray UomMsgRidData::fixedText(const QString &text, int size)
{
    QByteArray bytes;
    for (qsizetype i = 0; i < text.size();) {
        // A surrogate pair is one character in two QChars; converting the halves separately would
        // not give its UTF-8 bytes.
        const qsizetype length = (text.at(i).isHighSurrogate() && i + 1 < text.size()) ? 2 : 1;
        const QByteArray character = text.mid(i, length).toUtf8();
        // Stops at the first character that does not fit, even if a later, shorter one would. With
        // size 8 and three characters of 3 bytes each, two are kept (6 bytes) and two zeros
        // follow.
        if (bytes.size() + character.size() > size) {
            break;
        }
        bytes.append(character);
        i += length;
    }
    bytes.append(QByteArray(size - bytes.size(), '\0'));
    return bytes;
}

QString UomMsgRidData::registrationMark(const QString &uasID)
{
    return QString(uasID).remove(QStringLiteral("UAS"), Qt::CaseInsensitive);
}

quint8 UomMsgRidData::verticalSpeedByte(double climbRate)
{
    // Counts steps of 0.5 m/s, cut toward zero; NaN counts as 0.
    const int c = ridTruncated<qint32>(climbRate, 2.0, 0);
    if (c > 127) {
        return 0xFF;
    }
    if (c >= 0) {
        return quint8(c);
    }
    // The top bit marks a descent and the lower seven bits hold the steps: -3.2 m/s gives c = -6
    // and the byte 0x86, while +3.2 m/s gives 0x06.
    return quint8(0x80 | (qint64(-qint64(c)) % 128));
}

quint8 UomMsgRidData::horizontalAccuracyClass(double hdop)
{
    static constexpr double limits[] = {1, 3, 10, 30, 92.6, 185, 556, 926, 1852, 3700, 7410, 18520};
    quint8 accuracyClass = 12;
    // The class drops by one for each limit that is not undercut: 0.8 gives 12, exactly 1 gives 11
    // and 5 gives 10. NaN fails every comparison and ends at 0.
    for (const double limit : limits) {
        if (hdop < limit) {
            return accuracyClass;
        }
        accuracyClass--;
    }
    return 0;
}

quint8 UomMsgRidData::verticalAccuracyClass(double vdop)
{
    static constexpr double limits[] = {1, 3, 10, 25, 45, 150};
    quint8 accuracyClass = 6;
    // Same scheme with six limits: 2 gives class 5, and 150 or more gives 0.
    for (const double limit : limits) {
        if (vdop < limit) {
            return accuracyClass;
        }
        accuracyClass--;
    }
    return 0;
}

int UomMsgRidData::_locationType() const
{
    UomSpecification *plugin = UomSpecification::instance();
    UomSpecificationSettings *service = plugin ? plugin->settings() : nullptr;
    // In integration testing the type comes from the settings, limited to 0 to 15; otherwise it
    // follows from whether the ground station has a valid position.
    if (service && service->integrationTesting()) {
        if (!_settings) {
            return UomSettings::gcsLocationTakeoff;
        }
        const int type = _settings->gcsLocationType();
        return (type >= 0 && type <= 15) ? type : UomSettings::gcsLocationTakeoff;
    }
    return ZvtPositionManager::instance()->gcsPosition().isValid() ? UomSettings::gcsLocationGcs
                                                                    : UomSettings::gcsLocationTakeoff;
}

QGeoCoordinate UomMsgRidData::_gcsPosition(int locationType) const
{
    // For the takeoff type, the home position stands in for the ground station.
    if (locationType == UomSettings::gcsLocationTakeoff || !_settings) {
        return vehicle() ? vehicle()->homePosition() : QGeoCoordinate();
    }
    return ZvtPositionManager::instance()->gcsPosition();
}

QByteArray UomMsgRidData::record()
{
    Vehicle *vehicle = this->vehicle();
    QByteArray bytes;
    bytes.reserve(recordSize);
    bytes.append(char(0xFF));
    bytes.append(char(0x20));
    // The length counts what follows the first six bytes (two lead bytes, this one and three
    // flags): 76 - 6 = 70.
    bytes.append(char(recordSize - 6));
    for (const quint8 flag : ridFlags) {
        bytes.append(char(flag));
    }
    bytes.append(fixedText(_settings ? _settings->sn() : QString(), upicSize));
    bytes.append(fixedText(_settings ? registrationMark(_settings->uasID()) : QString(), markSize));
    bytes.append(char(_settings ? quint8(_settings->category()) : 0));
    bytes.append(char(_settings ? quint8(_settings->aircraftClass()) : 0));

    const int locationType = _locationType();
    // The settings get the type that this record really uses, which in normal operation is derived
    // and not chosen there.
    if (_settings) {
        _settings->setGcsLocationType(locationType);
    }
    bytes.append(char(quint8(locationType)));
    const QGeoCoordinate gcs = _gcsPosition(locationType);
    ridAppendPosition(bytes, gcs);
    // Stays 0 when there is no vehicle or no remote-ID manager.
    qint16 gcsAltitude = 0;
    if (vehicle && vehicle->remoteIDManager()) {
        double altitude = gcs.altitude();
        // Falls back from the ground station's own altitude to the home altitude and then to 0.1
        // m; a coordinate without altitude yields NaN and is passed over.
        if (!ridUsableAltitude(altitude)) {
            altitude = vehicle->homePosition().altitude();
        }
        if (!ridUsableAltitude(altitude)) {
            altitude = 0.1;
        }
        // The offset keeps the number positive, in steps of half a metre: 50 m gives (50 + 1000) ×
        // 2 = 2100.
        gcsAltitude = ridTruncated<qint16>(altitude + 1000.0, 2.0, 0);
    }
    ridAppendLittle<qint16>(bytes, gcsAltitude);

    ridAppendPosition(bytes, vehicle ? vehicle->coordinate() : QGeoCoordinate());
    const double nan = std::numeric_limits<double>::quiet_NaN();
    ridAppendLittle<qint16>(bytes, ridTruncated<qint16>(vehicle ? ridRawOf(vehicle->heading()) : nan, 10.0, 255));
    ridAppendLittle<qint16>(bytes, ridTruncated<qint16>(vehicle ? ridRawOf(vehicle->groundSpeed()) : nan, 10.0, 255));
    // Relative height uses an offset of 9000 m, unlike the 1000 m of the two other altitudes: 120
    // m gives 18240.
    ridAppendLittle<qint16>(bytes, ridTruncated<qint16>(vehicle ? ridRawOf(vehicle->altitudeRelative()) + 9000.0 : nan, 2.0, 255));
    bytes.append(char(verticalSpeedByte(vehicle ? ridRawOf(vehicle->climbRate()) : nan)));
    ridAppendLittle<qint16>(bytes, ridTruncated<qint16>(vehicle ? ridRawOf(vehicle->altitudeAMSL()) + 1000.0 : nan, 2.0, 0));

    int state = 0;
    if (vehicle) {
        // Armed but not yet flying still counts as on the ground; 0 remains for no vehicle.
        state = vehicle->armed() && vehicle->flying() ? 2 : 1;
    }
    static const char *const stateTexts[] = {"未报告", "地面", "空中"};
    qCDebug(UomMsgRidDataLog).noquote() << "Aircraft Status:" << state << stateTexts[state];
    bytes.append(char(state));
    bytes.append(char(0));

    FactGroup *gps = vehicle ? vehicle->gpsFactGroup() : nullptr;
    // Checked first so that getFact is asked only for facts the group has; a missing one gives
    // class 0.
    const bool hasHdop = gps && gps->factExists(QStringLiteral("hdop"));
    const bool hasVdop = gps && gps->factExists(QStringLiteral("vdop"));
    bytes.append(char(hasHdop ? horizontalAccuracyClass(ridRawOf(gps->getFact(QStringLiteral("hdop")))) : 0));
    bytes.append(char(hasVdop ? verticalAccuracyClass(ridRawOf(gps->getFact(QStringLiteral("vdop")))) : 0));
    bytes.append(char(3));

    UomSpecification *plugin = UomSpecification::instance();
    const QDateTime now = plugin ? plugin->currentDateTime() : QDateTime::currentDateTimeUtc();
    // The milliseconds since the epoch take six bytes, the low 32 bits first and then the next 16,
    // which together form one little-endian 48-bit number.
    const quint64 ms = quint64(now.toMSecsSinceEpoch());
    ridAppendLittle<quint32>(bytes, quint32(ms & 0xFFFFFFFFu));
    ridAppendLittle<quint16>(bytes, quint16((ms >> 32) & 0xFFFFu));
    bytes.append(char(1));
    return bytes;
}

UomMsgRidData::Headers UomMsgRidData::signedHeaders(const QByteArray &record) const
{
    if (!_settings) {
        return {};
    }
    // The sign is computed over this text and not over the raw bytes, so the letter case matters:
    // lower-case digits would give a different signature.
    const QString hex = QString::fromLatin1(record.toHex().toUpper());
    return {{QStringLiteral("appId"), _settings->appId()},
            {QStringLiteral("sign"), hmacSm3Hex(hex, _settings->appKey())},
            {QStringLiteral("source"), QStringLiteral("1")},
            {QStringLiteral("uasModel"), _settings->uasModel()},
            {QStringLiteral("uscCode"), _settings->manufacturerID()},
            {QStringLiteral("platform"), QStringLiteral("Mrv")},
            {QStringLiteral("comm"), QStringLiteral("0")}};
}
