#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QSharedPointer>
#include <QtGui/QImage>

// A picture as 8-bit luminance, row after row, for the barcode reader: built once from a QImage (greyscale
// pixels as they are, colour through the Rec. 709 weights), optionally scaled into a box first; inverted and
// rotated copies are made here, where the library has no option for them.
class CameraImageWrapper
{
public:
    using Ptr = QSharedPointer<CameraImageWrapper>;

    /// Scales the image into maxWidth x maxHeight (-1: no limit on that side) keeping its aspect ratio when it
    /// is larger, then converts it; null for a null image.
    static Ptr create(const QImage &image, int maxWidth, int maxHeight, bool smoothTransformation);

    int width() const { return _width; }
    int height() const { return _height; }
    /// Row y's bytes, or an empty array outside the picture.
    QByteArray row(int y) const;
    /// The whole block, width x height bytes.
    const QByteArray &matrix() const { return _luminance; }
    bool isCropSupported() const { return true; }
    bool isRotateSupported() const { return true; }
    Ptr crop(int left, int top, int width, int height) const;
    Ptr inverted() const;
    /// Turned by 90 degrees counter-clockwise.
    Ptr rotatedCounterClockwise() const;

    /// The Rec. 709 luma of one pixel through the three 256-entry tables.
    static int luma(int red, int green, int blue);

private:
    CameraImageWrapper(int width, int height, QByteArray luminance);

    int _width = 0;
    int _height = 0;
    QByteArray _luminance;
};
