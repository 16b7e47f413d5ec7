/*
 * Keeps the latest image per vehicle in a hash keyed by the vehicle id modulo 256. Requests parse
 * the id text into such a key and look it up; storing replaces the entry. Both take the same
 * mutex, as they run on different threads.
 */
#include "ZvtImageProvider.h"

#include <QtGui/QFont>
#include <QtGui/QPainter>

namespace {

// An unsigned decimal number of any length (digits only), taken modulo 256.
bool parseVehicleKey(const QString &text, quint8 &key)
{
    if (text.isEmpty()) {
        return false;
    }
    uint value = 0;
    for (const QChar c : text) {
        if (c < QLatin1Char('0') || c > QLatin1Char('9')) {
            return false;
        }
        // Reducing at each digit keeps the value from overflowing however long the text is: "300"
        // goes 3, 30, 300 % 256 = 44.
        value = (value * 10 + uint(c.unicode() - '0')) % 256;
    }
    key = quint8(value);
    return true;
}

} // namespace

ZvtImageProvider::ZvtImageProvider(QQmlImageProviderBase::ImageType imageType)
    : QQuickImageProvider(imageType)
    , _placeholder(_makePlaceholder())
{
    // Vehicle 0 has an entry from the start, until an image is stored for it.
    _images.insert(0, _placeholder);
}

ZvtImageProvider::~ZvtImageProvider() = default;

QImage ZvtImageProvider::_makePlaceholder()
{
    QImage image(320, 240, QImage::Format_RGBA8888);
    image.fill(Qt::black);
    QPainter painter(&image);
    QFont font = painter.font();
    font.setPixelSize(20);
    painter.setFont(font);
    painter.setPen(Qt::white);
    painter.drawText(image.rect(), Qt::AlignCenter, QStringLiteral("Waiting..."));
    painter.end();
    return image;
}

QImage ZvtImageProvider::requestImage(const QString &id, QSize *size, const QSize & /*requestedSize*/)
{
    if (id.isEmpty() || !id.contains(QLatin1Char('/'))) {
        return _placeholder;
    }
    const QStringList parts = id.split(QLatin1Char('/'), Qt::SkipEmptyParts);
    if (parts.size() != 2) {
        return _placeholder;
    }
    // The index must be a number but does not select anything: "5/0" and "5/7" give the same
    // image.
    quint8 key = 0;
    quint8 index = 0;
    if (!parseVehicleKey(parts.at(0), key) || !parseVehicleKey(parts.at(1), index)) {
        return _placeholder;
    }

    QMutexLocker locker(&_mutex);
    const auto it = _images.constFind(key);
    if (it == _images.constEnd()) {
        return _placeholder;
    }
    if (size) {
        *size = it->size();
    }
    // The copy is made while the lock is held, so a later replacement does not affect it.
    return *it;
}

void ZvtImageProvider::setImage(int vehicleId, const QImage &image)
{
    QMutexLocker locker(&_mutex);
    // The cast makes negative ids wrap too: -1 becomes 255, and 256 shares the entry of 0.
    _images.insert(quint8(uint(vehicleId) % 256), image);
}
