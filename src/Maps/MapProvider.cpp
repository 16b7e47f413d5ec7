/*
 * Holds what the providers share: converting positions to tile numbers, counting the tiles of an
 * area, filling URL templates, recognising image formats and merging two tile images. getTileURL
 * is the common entry and relies on each subclass's buildTileURL for the text. The conversions
 * here assume a Web Mercator grid with rows growing southwards; a provider with another grid
 * overrides them, and getTileCount too if its rows run the other way. The other virtual defaults
 * describe a plain provider without token or overlay.
 */
#include "MapProvider.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QBuffer>
#include <QtCore/QLocale>
#include <QtGui/QImage>
#include <QtGui/QPainter>

#include <atomic>
#include <cmath>
#include <limits>

ZVT_LOGGING_CATEGORY(MapProviderLog, "zvt.qtlocationplugin.mapprovider")

namespace {

// Map ids follow construction order, starting at 1.
std::atomic<int> s_nextMapId{1};

constexpr char kPngSignature[] = "\x89\x50\x4E\x47\x0D\x0A\x1A\x0A";
constexpr char kJpegSignature[] = "\xFF\xD8\xFF";
constexpr char kGifSignature[] = "GIF8";

} // namespace

// The language is taken from the system once, at construction. The id comes from an atomic
// counter, so providers built on different threads still get distinct ids.
MapProvider::MapProvider(const QString &providerType, const QString &referrer, const QString &imageFormat,
                         int averageSize, ZvtGeoMapType::MapStyle mapStyle, int primaryGcj02, int secondaryGcj02)
    : _providerType(providerType)
    , _referrer(referrer)
    , _imageFormat(imageFormat)
    , _averageSize(averageSize)
    , _mapStyle(mapStyle)
    , _language(languageFromUiLanguages(QLocale::system().uiLanguages()))
    , _mapId(s_nextMapId.fetch_add(1))
    , _primaryGcj02(primaryGcj02)
    , _secondaryGcj02(secondaryGcj02)
{
}

MapProvider::~MapProvider() = default;

QByteArray MapProvider::getToken() const
{
    return QByteArray();
}

int MapProvider::long2tileX(double lon, int zoom) const
{
    // Two to the power of zoom as a double, which avoids the overflow an integer shift would meet
    // at large zooms.
    const double n = std::ldexp(1.0, zoom);
    // Longitude 0 at zoom 1 gives 2 * 0.5, column 1. The result is not limited to the grid:
    // longitude 180 gives column 2 there, one past the last.
    return tileNumber(std::floor(n * ((lon + 180.0) / 360.0)));
}

int MapProvider::lat2tileY(double lat, int zoom) const
{
    const double n = std::ldexp(1.0, zoom);
    const double latRad = lat * M_PI / 180.0;
    // Mercator formula: the equator gives n / 2, and northern latitudes give smaller rows. Towards
    // the south pole the logarithm's argument approaches 0 and the result grows without bound,
    // which tileNumber has to catch.
    return tileNumber(std::floor(n * ((1.0 - std::log(std::tan(latRad) + 1.0 / std::cos(latRad)) / M_PI) * 0.5)));
}

bool MapProvider::isElevationProvider() const
{
    return false;
}

bool MapProvider::isBingProvider() const
{
    return false;
}

bool MapProvider::isHybridProvider() const
{
    return false;
}

// An empty URL stands for "no overlay".
QUrl MapProvider::getSecondaryTileURL(int x, int y, int zoom) const
{
    Q_UNUSED(x)
    Q_UNUSED(y)
    Q_UNUSED(zoom)
    return QUrl();
}

ZvtTileSet MapProvider::getTileCount(int zoom, double topleftLon, double topleftLat, double bottomRightLon,
                                     double bottomRightLat) const
{
    return _tileSet(long2tileX(topleftLon, zoom), lat2tileY(topleftLat, zoom), long2tileX(bottomRightLon, zoom),
                    lat2tileY(bottomRightLat, zoom));
}

ZvtTileSet MapProvider::_tileSet(int tileX0, int tileY0, int tileX1, int tileY1) const
{
    ZvtTileSet set;
    set.tileX0 = tileX0;
    set.tileY0 = tileY0;
    set.tileX1 = tileX1;
    set.tileY1 = tileY1;

    // A reversed range holds no tiles (its product would wrap to a huge unsigned count).
    const qint64 rows = static_cast<qint64>(set.tileY1) - set.tileY0 + 1;
    // Both ends count, hence the + 1, and the 64-bit widening keeps the difference from
    // overflowing. Columns 2 to 4 and rows 1 to 2 make 3 * 2 = 6 tiles.
    const qint64 columns = static_cast<qint64>(set.tileX1) - set.tileX0 + 1;
    if ((rows > 0) && (columns > 0)) {
        set.tileCount = static_cast<quint64>(rows) * static_cast<quint64>(columns);
    }
    // An estimate from the average size: 6 tiles of 13652 bytes give 81912. A negative average
    // counts as 0.
    set.tileSize = static_cast<quint64>(qMax(_averageSize, 0)) * set.tileCount;
    return set;
}

QUrl MapProvider::getTileURL(int x, int y, int zoom) const
{
    return QUrl(buildTileURL(x, y, zoom), QUrl::TolerantMode);
}

QString MapProvider::getImageFormat(QByteArrayView image) const
{
    // Three bytes is the shortest signature tested below, so shorter data cannot be identified.
    if (image.size() < 3) {
        return QString();
    }
    // The explicit lengths leave out the terminating zero of the character arrays, which would
    // otherwise have to match too.
    if (image.startsWith(QByteArrayView(kPngSignature, 8))) {
        return QStringLiteral("png");
    }
    if (image.startsWith(QByteArrayView(kJpegSignature, 3))) {
        return QStringLiteral("jpg");
    }
    if (image.startsWith(QByteArrayView(kGifSignature, 4))) {
        return QStringLiteral("gif");
    }
    // Unknown data of sufficient length is reported as the provider's declared format, which may
    // be empty.
    return _imageFormat;
}

// Draws the secondary tile over the primary one and returns the result as JPEG. Without a readable
// primary the result is empty; a missing or unreadable secondary still yields the primary alone,
// re-encoded.
QByteArray MapProvider::composeTileImages(const QByteArray &primary, const QByteArray &secondary)
{
    QImage primaryImage;
    if (!primaryImage.loadFromData(primary)) {
        qCWarning(MapProviderLog) << Q_FUNC_INFO << "failed to load primary tile image";
        return QByteArray();
    }
    // Palette and monochrome images cannot be painted on.
    primaryImage = primaryImage.convertToFormat(QImage::Format_ARGB32_Premultiplied);

    if (!secondary.isEmpty()) {
        QImage secondaryImage;
        if (secondaryImage.loadFromData(secondary)) {
            // The painter lives only in this block, so painting has ended before the image is
            // saved.
            QPainter painter(&primaryImage);
            painter.setCompositionMode(QPainter::CompositionMode_SourceOver);
            // Drawn unscaled from the top left corner; parts beyond the primary's size are cut
            // off.
            painter.drawImage(0, 0, secondaryImage);
        } else {
            qCWarning(MapProviderLog) << Q_FUNC_INFO << "failed to load secondary tile image";
        }
    }

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly) || !primaryImage.save(&buffer, "JPG", 90)) {
        return QByteArray();
    }
    return bytes;
}

QString MapProvider::languageFromUiLanguages(const QStringList &uiLanguages)
{
    // The C and POSIX locales name no language.
    if (uiLanguages.isEmpty() || uiLanguages.first().isEmpty() || (uiLanguages.first() == QLatin1String("C"))
        || (uiLanguages.first() == QLatin1String("POSIX"))) {
        return QStringLiteral("en");
    }
    // Only the first entry counts. "de_DE" becomes "de-DE", the hyphenated form used in language
    // tags.
    QString language = uiLanguages.first();
    language.replace(QLatin1Char('_'), QLatin1Char('-'));
    return language;
}

QString MapProvider::fillTemplate(const QString &urlTemplate, std::initializer_list<QString> values)
{
    // One pass over the template: %n (1 to 99) takes the n-th value; other text is copied as it is.
    QString result;
    result.reserve(urlTemplate.size() + 64);
    const qsizetype count = static_cast<qsizetype>(values.size());
    const QString *valueList = values.begin();
    for (qsizetype i = 0; i < urlTemplate.size(); ++i) {
        const QChar c = urlTemplate.at(i);
        if ((c == QLatin1Char('%')) && (i + 1 < urlTemplate.size()) && urlTemplate.at(i + 1).isDigit()) {
            qsizetype end = i + 1;
            int number = 0;
            // Reads at most two digits, so "%10" is slot 10 and not slot 1 followed by "0". A
            // literal digit straight after a one-digit slot would be taken as part of its number.
            while ((end < urlTemplate.size()) && urlTemplate.at(end).isDigit() && (end - i <= 2)) {
                number = number * 10 + urlTemplate.at(end).digitValue();
                ++end;
            }
            // A number without a value, such as %0 or %9 with four values, is not replaced: the
            // percent sign is copied below and its digits follow in later rounds.
            if ((number >= 1) && (number <= count)) {
                // Inserted text is not scanned again, so a percent sign inside a value stays as it
                // is.
                result += valueList[number - 1];
                // Stops on the last digit because the loop's own increment moves past it.
                i = end - 1;
                continue;
            }
        }
        result += c;
    }
    return result;
}

QString MapProvider::urlValue(const QString &value)
{
    // Percent-encoded text is pure ASCII, so the Latin-1 conversion loses nothing.
    return QString::fromLatin1(QUrl::toPercentEncoding(value));
}

// The % operator takes the sign of the dividend, so negative remainders are shifted up: -3 with m
// = 4 gives 1. m must be positive.
qint64 MapProvider::positiveMod(qint64 a, qint64 m)
{
    const qint64 r = a % m;
    return (r < 0) ? r + m : r;
}

// Converting an out-of-range double or NaN to int is undefined, so NaN becomes 0 and large values
// stop at the int limits. Callers apply floor first, since the cast would turn -0.5 into 0 rather
// than -1.
int MapProvider::tileNumber(double value)
{
    if (std::isnan(value)) {
        return 0;
    }
    if (value <= static_cast<double>(std::numeric_limits<int>::min())) {
        return std::numeric_limits<int>::min();
    }
    if (value >= static_cast<double>(std::numeric_limits<int>::max())) {
        return std::numeric_limits<int>::max();
    }
    return static_cast<int>(value);
}
