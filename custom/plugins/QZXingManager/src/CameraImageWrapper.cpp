/*
 * Turns a QImage into a tightly packed block of brightness bytes and derives cropped, inverted and
 * turned copies from it. create() scales if needed, then copies grey rows or sends colour pixels
 * through luma(). Each derived picture owns a new block, so the source stays unchanged and can be
 * used for further attempts.
 */
#include "CameraImageWrapper.h"

#include <array>
#include <cmath>

namespace {

// Each share is rounded on its own, so white gives 54 + 182 + 18 = 254, not 255. That is the
// largest possible sum, so it fits into a byte.
struct LumaTables
{
    std::array<quint8, 256> red{};
    std::array<quint8, 256> green{};
    std::array<quint8, 256> blue{};
    LumaTables()
    {
        for (int i = 0; i < 256; ++i) {
            red[size_t(i)] = quint8(std::lround(0.2126 * i));
            green[size_t(i)] = quint8(std::lround(0.7152 * i));
            blue[size_t(i)] = quint8(std::lround(0.0722 * i));
        }
    }
};

const LumaTables &tables()
{
    // Filled on first use, once, with the thread-safe initialization of a local static.
    static const LumaTables t;
    return t;
}

} // namespace

CameraImageWrapper::CameraImageWrapper(int width, int height, QByteArray luminance)
    : _width(width), _height(height), _luminance(std::move(luminance))
{
}

int CameraImageWrapper::luma(int red, int green, int blue)
{
    const LumaTables &t = tables();
    // The mask keeps the index inside the table; 256 wraps to 0.
    return t.red[size_t(red & 0xff)] + t.green[size_t(green & 0xff)] + t.blue[size_t(blue & 0xff)];
}

CameraImageWrapper::Ptr CameraImageWrapper::create(const QImage &image, int maxWidth, int maxHeight,
                                                   bool smoothTransformation)
{
    if (image.isNull()) {
        return {};
    }
    QImage picture = image;
    // Pictures are only ever shrunk. In a 999 x 999 box, 1998 x 1000 becomes 999 x 500. A side
    // given as -1 takes the image's own length.
    if ((maxWidth != -1 && maxWidth < image.width()) || (maxHeight != -1 && maxHeight < image.height())) {
        picture = image.scaled(maxWidth != -1 ? maxWidth : image.width(), maxHeight != -1 ? maxHeight : image.height(),
                               Qt::KeepAspectRatio,
                               smoothTransformation ? Qt::SmoothTransformation : Qt::FastTransformation);
    }
    const int width = picture.width();
    const int height = picture.height();
    if (width <= 0 || height <= 0) {
        return {};
    }
    // The loop below writes every byte, so clearing first would be wasted. The product is taken in
    // qsizetype to keep it out of int range limits.
    QByteArray luminance(qsizetype(width) * height, Qt::Uninitialized);
    char *out = luminance.data();
    const bool grey = picture.format() == QImage::Format_Grayscale8;
    // The colour branch reads lines as 32-bit QRgb, so other layouts are converted first. The size
    // does not change, so the width and height taken above still hold.
    if (!grey && picture.format() != QImage::Format_RGB32 && picture.format() != QImage::Format_ARGB32) {
        picture = picture.convertToFormat(QImage::Format_RGB32);
    }
    for (int y = 0; y < height; ++y) {
        if (grey) {
            const uchar *line = picture.constScanLine(y);
            std::copy(line, line + width, out + qsizetype(y) * width);
            continue;
        }
        const QRgb *line = reinterpret_cast<const QRgb *>(picture.constScanLine(y));
        for (int x = 0; x < width; ++x) {
            out[qsizetype(y) * width + x] = char(luma(qRed(line[x]), qGreen(line[x]), qBlue(line[x])));
        }
    }
    return Ptr(new CameraImageWrapper(width, height, std::move(luminance)));
}

QByteArray CameraImageWrapper::row(int y) const
{
    if (y < 0 || y >= _height) {
        return {};
    }
    return _luminance.mid(qsizetype(y) * _width, _width);
}

CameraImageWrapper::Ptr CameraImageWrapper::crop(int left, int top, int width, int height) const
{
    // A rectangle that does not fit entirely gives null; it is not clipped.
    if (left < 0 || top < 0 || width <= 0 || height <= 0 || left + width > _width || top + height > _height) {
        return {};
    }
    QByteArray out(qsizetype(width) * height, Qt::Uninitialized);
    for (int y = 0; y < height; ++y) {
        // In a picture 10 wide, a crop at left 2, top 3 starts reading at byte 3 * 10 + 2 = 32.
        std::copy_n(_luminance.constData() + qsizetype(top + y) * _width + left, width, out.data() + qsizetype(y) * width);
    }
    return Ptr(new CameraImageWrapper(width, height, std::move(out)));
}

CameraImageWrapper::Ptr CameraImageWrapper::inverted() const
{
    QByteArray out = _luminance;
    // The non-const loop detaches the copy, so the original bytes are kept. The quint8 cast is
    // needed because char may be signed.
    for (char &c : out) {
        c = char(255 - quint8(c));
    }
    return Ptr(new CameraImageWrapper(_width, _height, std::move(out)));
}

CameraImageWrapper::Ptr CameraImageWrapper::rotatedCounterClockwise() const
{
    // (x, y) goes to (y, width - 1 - x) of the turned picture, which is height wide.
    QByteArray out(_luminance.size(), Qt::Uninitialized);
    const int newWidth = _height;
    for (int y = 0; y < _height; ++y) {
        for (int x = 0; x < _width; ++x) {
            // In a 3 x 2 picture, the top right pixel (2, 0) lands at index 0 and the bottom left
            // pixel (0, 1) at 2 * 2 + 1 = 5.
            out[qsizetype(_width - 1 - x) * newWidth + y] = _luminance[qsizetype(y) * _width + x];
        }
    }
    return Ptr(new CameraImageWrapper(_height, _width, std::move(out)));
}
