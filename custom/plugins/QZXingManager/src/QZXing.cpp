/*
 * Decodes QR codes from images, files, QML items and image URLs, and reports through signals as
 * well as the returned text. The other entry points each obtain a QImage and end in decodeImage(),
 * which tries the picture variants in turn until one can be read. Success, last format and
 * processing time are members overwritten by each run, so they describe the latest decoding only.
 * Failures to obtain a picture can end earlier, with decodingFinished(false) alone.
 */
#include "QZXing.h"

#include "CameraImageWrapper.h"
#include "ImageHandler.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickImageProvider>

// Must stand before the include: it makes the result's text a UTF-8 std::string, which is what
// QString::fromStdString() expects.
#define ZX_USE_UTF8 1
#include <ZXing/ReadBarcode.h>

#include <algorithm>
#include <exception>

ZVT_LOGGING_CATEGORY(QZXingLog, "gcs.plugins.qzxingmanager.qzxing")

namespace {

// Bits 1 to 17; bit 0 is not a format.
constexpr uint kAllFormats = 0x3FFFE;
// Bit 18, just above the format mask, so setDecoder() strips it from a caller's value and sets it
// only itself.
constexpr uint kAssumeGs1Hint = 0x40000;

struct FormatName
{
    uint bit;
    const char *name;
};

const FormatName kFormatNames[] = {
    {QZXing::DecoderFormat_Aztec, "AZTEC"},         {QZXing::DecoderFormat_CODABAR, "CODABAR"},
    {QZXing::DecoderFormat_CODE_39, "CODE_39"},     {QZXing::DecoderFormat_CODE_93, "CODE_93"},
    {QZXing::DecoderFormat_CODE_128, "CODE_128"},   {QZXing::DecoderFormat_DATA_MATRIX, "DATA_MATRIX"},
    {QZXing::DecoderFormat_EAN_8, "EAN_8"},         {QZXing::DecoderFormat_EAN_13, "EAN_13"},
    {QZXing::DecoderFormat_ITF, "ITF"},             {QZXing::DecoderFormat_MAXICODE, "MAXICODE"},
    {QZXing::DecoderFormat_PDF_417, "PDF_417"},     {QZXing::DecoderFormat_QR_CODE, "QR_CODE"},
    {QZXing::DecoderFormat_RSS_14, "RSS_14"},       {QZXing::DecoderFormat_RSS_EXPANDED, "RSS_EXPANDED"},
    {QZXing::DecoderFormat_UPC_A, "UPC_A"},         {QZXing::DecoderFormat_UPC_E, "UPC_E"},
    {QZXing::DecoderFormat_UPC_EAN_EXTENSION, "UPC_EAN_EXTENSION"},
    {QZXing::DecoderFormat_CODE_128_GS1, "CODE_128_GS1"},
};

// The reader holds the QR-code reader only, as this build of the decoder does: QR codes are the only codes
// found, whatever formats are enabled.
ZXing::Result readLuminance(const CameraImageWrapper &source, bool tryHarder)
{
    ZXing::DecodeHints hints;
    hints.setFormats(ZXing::BarcodeFormat::QRCode);
    hints.setBinarizer(ZXing::Binarizer::GlobalHistogram);
    hints.setTryHarder(tryHarder);
    // Turning is done by decodeImage() under its own flag, and create() has already limited the
    // size.
    hints.setTryRotate(false);
    hints.setTryDownscale(false);
    // The view only points at the wrapper's bytes, so the source has to live until the read
    // returns. No row stride is passed, which fits because the rows are packed without padding.
    const ZXing::ImageView view(reinterpret_cast<const uint8_t *>(source.matrix().constData()), source.width(),
                                source.height(), ZXing::ImageFormat::Lum);
    return ZXing::ReadBarcode(view, hints);
}

QString decodeFailure(const ZXing::Result &result)
{
    return result.error() ? QString::fromStdString(result.error().msg()) : QStringLiteral("No code found");
}

} // namespace

QZXing::QZXing(QObject *parent)
    : QZXing(DecoderFormat(kAllFormats), parent)
{
}

QZXing::QZXing(DecoderFormat decodeHints, QObject *parent)
    : QObject(parent), _imageHandler(new ImageHandler(this))
{
    setDecoder(uint(decodeHints));
}

QZXing::~QZXing() = default;

QString QZXing::formatName(uint formatBit)
{
    // Matches one exact bit; a combination of formats or 0 yields a null string.
    for (const FormatName &entry : kFormatNames) {
        if (entry.bit == formatBit) {
            return QString::fromLatin1(entry.name);
        }
    }
    return QString();
}

QVariantList QZXing::allowedExtensions() const
{
    QVariantList list;
    for (const int extension : _allowedExtensions) {
        list.append(extension);
    }
    return list;
}

void QZXing::setAllowedExtensions(const QVariantList &extensions)
{
    // The set sorts and drops duplicates: 3, 1, 3 is read back as 1, 3. A value that is no number
    // becomes 0.
    std::set<int> values;
    for (const QVariant &value : extensions) {
        values.insert(value.toInt());
    }
    _allowedExtensions = std::move(values);
}

void QZXing::setDecoder(uint hint)
{
    _enabledDecoders = hint & kAllFormats;
    // GS1 is a variant of Code 128, so asking for it also switches on plain Code 128 and the GS1
    // hint.
    if (hint & DecoderFormat_CODE_128_GS1) {
        _enabledDecoders |= DecoderFormat_CODE_128 | kAssumeGs1Hint;
    }
    emit enabledFormatsChanged();
}

QString QZXing::decodeImage(const QImage &image, int maxWidth, int maxHeight, bool smoothTransformation)
{
    qCDebug(QZXingLog) << "Start decoding";
    QElapsedTimer timer;
    timer.start();
    // Stays at -1 for the whole run, until one of the exits below stores the elapsed time.
    _processingTime = -1;
    emit decodingStarted();

    // A null image ends with decodingFinished(false) but without error(). The methods that load
    // pictures rely on this for files that cannot be read.
    if (image.isNull()) {
        _processingTime = int(timer.elapsed());
        emit decodingFinished(false);
        qCDebug(QZXingLog) << "End decoding 1";
        return QString();
    }

    // Replaced only when an exception is caught. A picture that merely holds no readable code is
    // reported as "Unknown", and the reader's reason goes to the debug log.
    QString errorText = QStringLiteral("Unknown");
    ZXing::Result result;
    CameraImageWrapper::Ptr decoded;
    _lastDecodeOperationSucceded = false;
    try {
        // One positive limit is enough to use the caller's box and smoothing. With -1 for both, as
        // the QML methods pass, the box is 999 x 999 and scaling is smooth, whatever the smoothing
        // argument says.
        const CameraImageWrapper::Ptr source = (maxWidth > 0 || maxHeight > 0)
            ? CameraImageWrapper::create(image, maxWidth, maxHeight, smoothTransformation)
            : CameraImageWrapper::create(image, 999, 999, true);
        const bool normal = _imageSourceFilter & SourceFilter_ImageNormal;
        const bool inverted = _imageSourceFilter & SourceFilter_ImageInverted;
        const int variants = int(normal) + int(inverted);
        for (int i = 0; source && i < variants && !_lastDecodeOperationSucceded; ++i) {
            // With both filters set, round 0 takes the picture as it is and round 1 the inverted
            // one. With only the inverted filter, round 0 is already inverted. With neither, or
            // with a null source, the loop does not run and the decoding fails.
            CameraImageWrapper::Ptr variant = (i == 1 || (variants == 1 && inverted)) ? source->inverted() : source;
            _lastDecodeOperationSucceded = false;
            qCDebug(QZXingLog) << "Decoding phase 1: started";
            // The quick read comes first, so the costlier passes run only for pictures it cannot
            // handle.
            result = readLuminance(*variant, false);
            if (result.isValid()) {
                // Remembered because the code's position refers to this very variant.
                decoded = variant;
                _lastDecodeOperationSucceded = true;
                break;
            }
            qCDebug(QZXingLog) << "Decoding phase 1: failed" << decodeFailure(result);
            // Needs both the general switch and this behaviour's bit; the rotation below is tested
            // the same way, independently of this pass.
            if (_tryHarder && (_tryHarderType & TryHarderBehaviour_ThoroughScanning)) {
                qCDebug(QZXingLog) << "Decoding phase 2, thorought scan: starting";
                result = readLuminance(*variant, true);
                if (result.isValid()) {
                    decoded = variant;
                    _lastDecodeOperationSucceded = true;
                    break;
                }
                qCDebug(QZXingLog) << "Decoding phase 2, thorought scan: failed" << decodeFailure(result);
            }
            if (_tryHarder && (_tryHarderType & TryHarderBehaviour_Rotate) && variant->isRotateSupported()) {
                qCDebug(QZXingLog) << "Decoding phase 2, rotate: starting";
                CameraImageWrapper::Ptr turned = variant;
                // Each round turns the previous result further, giving 90, 180 and 270 degrees; a
                // fourth would be the start again.
                for (int turn = 0; turn < 3; ++turn) {
                    turned = turned->rotatedCounterClockwise();
                    result = readLuminance(*turned, true);
                    if (result.isValid()) {
                        decoded = turned;
                        _lastDecodeOperationSucceded = true;
                        // Leaves only the turning loop; the outer loop then stops through the
                        // success flag in its condition.
                        break;
                    }
                    qCDebug(QZXingLog) << "Decoding phase 2, rotate: failed" << decodeFailure(result);
                }
            }
        }
    } catch (const std::exception &exception) {
        errorText = QString::fromLocal8Bit(exception.what());
        qCDebug(QZXingLog) << "Decoding failed: " << errorText;
        _lastDecodeOperationSucceded = false;
    }

    if (!_lastDecodeOperationSucceded || !decoded) {
        _lastDecodeOperationSucceded = false;
        _processingTime = int(timer.elapsed());
        emit error(errorText);
        emit decodingFinished(false);
        return QString();
    }

    qCDebug(QZXingLog) << "Decoding succeeded.";
    const QString tag = QString::fromStdString(result.text());
    // A code with empty text still counts as a success: no tag signal is sent, but
    // decodingFinished(true) follows.
    if (!tag.isEmpty()) {
        // The reader numbers formats as the bit 1 << n of the table; only QR codes are read.
        _foundedFormat = formatName(result.format() == ZXing::BarcodeFormat::QRCode ? uint(DecoderFormat_QR_CODE) : 0u);
        _charSet = QString();
        QVariantMap metadata;
        const QString ecLevel = QString::fromStdString(result.ecLevel());
        // Metadata keys are present only when the code supplies them, so receivers have to test
        // for each.
        if (!ecLevel.isEmpty()) {
            metadata.insert(QStringLiteral("ERROR_CORRECTION_LEVEL"), ecLevel);
        }
        if (result.isPartOfSequence()) {
            metadata.insert(QStringLiteral("STRUCTURED_APPEND_SEQUENCE"), result.sequenceIndex());
            metadata.insert(QStringLiteral("STRUCTURED_APPEND_CODE_COUNT"), result.sequenceSize());
        }
        QRectF rect;
        const ZXing::Position &position = result.position();
        if (position.size() == 4) {
            // Reduces the four corners to an upright bounding box, since the code may lie at an
            // angle.
            double minX = position[0].x, maxX = minX, minY = position[0].y, maxY = minY;
            for (const auto &point : position) {
                minX = std::min<double>(minX, point.x);
                maxX = std::max<double>(maxX, point.x);
                minY = std::min<double>(minY, point.y);
                maxY = std::max<double>(maxY, point.y);
            }
            // Fractions of the variant that was read, so after a rotation they refer to the turned
            // picture and not to the caller's.
            const double w = decoded->width();
            const double h = decoded->height();
            // The largest y goes in as the top, so the height is negative. In a 200 x 100 picture,
            // x from 50 to 150 and y from 20 to 80 give x 0.25, y 0.8, width 0.5, height -0.6.
            rect = QRectF(QPointF(minX / w, maxY / h), QPointF(maxX / w, minY / h));
        }
        // Sent before the processing time is stored and before decodingFinished(), so directly
        // connected receivers run while the time is still -1.
        emit tagFound(tag);
        emit tagFoundAdvanced(tag, _foundedFormat, _charSet);
        emit tagFoundAdvanced(tag, _foundedFormat, _charSet, metadata);
        emit tagFoundAdvanced(tag, _foundedFormat, _charSet, rect);
    }
    _processingTime = int(timer.elapsed());
    emit decodingFinished(true);
    return tag;
}

QString QZXing::decodeImageFromFile(const QString &imageFilePath, int maxWidth, int maxHeight,
                                    bool smoothTransformation)
{
    QString path = imageFilePath;
    if (path.startsWith(QLatin1String("file://"))) {
        path.remove(0, 7);
    }
    const QImage image(QUrl::fromLocalFile(path).toLocalFile());
    return decodeImage(image, maxWidth, maxHeight, smoothTransformation);
}

QString QZXing::decodeImageQML(QObject *item)
{
    return decodeSubImageQML(item);
}

QString QZXing::decodeSubImageQML(QObject *item, double offsetX, double offsetY, double width, double height)
{
    // Ends before decodeImage(), so decodingStarted() is not emitted for a null item.
    if (!item) {
        _processingTime = 0;
        emit decodingFinished(false);
        return QString();
    }
    // Fractions are cut off, so 10.9 becomes 10. The grab may run an event loop, so other events
    // can be handled before this returns.
    const QImage picture = _imageHandler->extractQImage(item, int(offsetX), int(offsetY), int(width), int(height));
    return decodeImage(picture, -1, -1, false);
}

QString QZXing::decodeImageQML(const QUrl &imageUrl)
{
    return decodeSubImageQML(imageUrl);
}

QString QZXing::decodeSubImageQML(const QUrl &imageUrl, double offsetX, double offsetY, double width, double height)
{
    // Percent escapes are resolved, so "%20" in the URL matches a space in the file name.
    QString path = imageUrl.path(QUrl::FullyDecoded).trimmed();
    QImage picture;
    if (imageUrl.scheme() != QLatin1String("image")) {
        if (!QFileInfo::exists(path)) {
            qCDebug(QZXingLog) << "[decodeSubImageQML()] The file" << path << "does not exist.";
            emit decodingFinished(false);
            return QString();
        }
        picture = QImage(path);
    } else {
        if (path.startsWith(QLatin1Char('/'))) {
            path.remove(0, 1);
        }
        // Null if this object was not created by a QML engine, which ends in the branch for a
        // missing provider.
        QQmlEngine *engine = qmlEngine(this);
        auto *provider = engine ? dynamic_cast<QQuickImageProvider *>(engine->imageProvider(imageUrl.host())) : nullptr;
        // requestImage() is used below, so providers of pixmaps, textures or asynchronous
        // responses are turned away.
        if (!provider || provider->imageType() != QQmlImageProviderBase::Image) {
            qCDebug(QZXingLog) << "[decodeSubImageQML()] No image provider for" << imageUrl;
            emit decodingFinished(false);
            return QString();
        }
        QSize size;
        // The invalid size requests the picture in its original size.
        picture = provider->requestImage(path, &size, QSize());
    }
    // Any nonzero value selects a part, negative ones included, and they reach the copy unchanged;
    // areas outside the picture are filled with zero pixels.
    if (offsetX != 0 || offsetY != 0 || width != 0 || height != 0) {
        picture = picture.copy(int(offsetX), int(offsetY), int(width), int(height));
    }
    return decodeImage(picture, -1, -1, false);
}
