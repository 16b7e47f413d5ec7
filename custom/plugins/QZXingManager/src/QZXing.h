/*
 * Declares the decoder's face towards QML and C++: options that are set beforehand, slots that
 * take a picture from an image, a file, an item or a URL, and signals that carry the outcome.
 * Formats, try-harder behaviours and source filters are bit masks passed as uint, so values can be
 * joined with OR. The outcome getters return what the object holds at the time of the call, not
 * the outcome of a particular picture, so a caller that needs them must read them before the next
 * decode.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QRectF>
#include <QtCore/QSet>
#include <QtCore/QString>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>
#include <QtGui/QImage>

#include <set>

class ImageHandler;

// The QML barcode decoder: finds a QR code in a picture (an image, a file, a visible QML item or an image of a
// QML image provider) and reports its text, format, character set, position and metadata. Decodes run
// synchronously on the caller's thread; one object never decodes twice at once.
class QZXing : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int processingTime READ getProcessTimeOfLastDecoding)
    Q_PROPERTY(uint enabledDecoders READ getEnabledFormats WRITE setDecoder NOTIFY enabledFormatsChanged)
    Q_PROPERTY(uint tryHarderType READ tryHarderType WRITE setTryHarderType)
    Q_PROPERTY(uint imageSourceFilter READ imageSourceFilter WRITE setImageSourceFilter)
    Q_PROPERTY(bool tryHarder READ tryHarder WRITE setTryHarder)
    Q_PROPERTY(QVariantList allowedExtensions READ allowedExtensions WRITE setAllowedExtensions)

public:
    // One bit per format, so a set is the OR of its members: QR_CODE with EAN_13 is 4096 + 256 =
    // 4352. The bits start at 1 << 1, so the value 1 names no format.
    enum DecoderFormat {
        DecoderFormat_None = 0,
        DecoderFormat_Aztec = 1 << 1,
        DecoderFormat_CODABAR = 1 << 2,
        DecoderFormat_CODE_39 = 1 << 3,
        DecoderFormat_CODE_93 = 1 << 4,
        DecoderFormat_CODE_128 = 1 << 5,
        DecoderFormat_DATA_MATRIX = 1 << 6,
        DecoderFormat_EAN_8 = 1 << 7,
        DecoderFormat_EAN_13 = 1 << 8,
        DecoderFormat_ITF = 1 << 9,
        DecoderFormat_MAXICODE = 1 << 10,
        DecoderFormat_PDF_417 = 1 << 11,
        DecoderFormat_QR_CODE = 1 << 12,
        DecoderFormat_RSS_14 = 1 << 13,
        DecoderFormat_RSS_EXPANDED = 1 << 14,
        DecoderFormat_UPC_A = 1 << 15,
        DecoderFormat_UPC_E = 1 << 16,
        DecoderFormat_UPC_EAN_EXTENSION = 1 << 17,
        DecoderFormat_CODE_128_GS1 = 1 << 18,
    };
    Q_ENUM(DecoderFormat)
    enum TryHarderBehaviour { TryHarderBehaviour_ThoroughScanning = 1 << 1, TryHarderBehaviour_Rotate = 1 << 2 };
    Q_ENUM(TryHarderBehaviour)
    enum SourceFilter { SourceFilter_ImageNormal = 1 << 1, SourceFilter_ImageInverted = 1 << 2 };
    Q_ENUM(SourceFilter)

    explicit QZXing(QObject *parent = nullptr);
    // Takes a single enumerator: two of them joined with OR give an int, which does not convert
    // back to DecoderFormat without a cast. setDecoder takes such a mask as uint.
    QZXing(DecoderFormat decodeHints, QObject *parent = nullptr);
    ~QZXing() override;

    // These options have no notify signal, unlike enabledDecoders, so a QML binding that reads one
    // does not update when C++ changes it.
    uint tryHarderType() const { return _tryHarderType; }
    void setTryHarderType(uint type) { _tryHarderType = type; }
    uint imageSourceFilter() const { return _imageSourceFilter; }
    void setImageSourceFilter(uint filter) { _imageSourceFilter = filter; }
    bool tryHarder() const { return _tryHarder; }
    void setTryHarder(bool tryHarder) { _tryHarder = tryHarder; }
    QVariantList allowedExtensions() const;
    void setAllowedExtensions(const QVariantList &extensions);

    // Returns text, not a DecoderFormat bit, so it cannot be tested against the enabledDecoders
    // mask.
    Q_INVOKABLE QString foundedFormat() const { return _foundedFormat; }
    Q_INVOKABLE QString charSet() const { return _charSet; }

    /// The format's name text for a decoded code ("QR_CODE"); empty for a bit outside the table.
    static QString formatName(uint formatBit);

public slots:
    QString decodeImage(const QImage &image, int maxWidth = -1, int maxHeight = -1, bool smoothTransformation = false);
    QString decodeImageFromFile(const QString &imageFilePath, int maxWidth = -1, int maxHeight = -1,
                                bool smoothTransformation = false);
    QString decodeImageQML(QObject *item);
    QString decodeSubImageQML(QObject *item, double offsetX = 0, double offsetY = 0, double width = 0,
                              double height = 0);
    QString decodeImageQML(const QUrl &imageUrl);
    QString decodeSubImageQML(const QUrl &imageUrl, double offsetX = 0, double offsetY = 0, double width = 0,
                              double height = 0);
    int getProcessTimeOfLastDecoding() const { return _processingTime; }
    uint getEnabledFormats() const { return _enabledDecoders; }
    void setDecoder(uint hint);

signals:
    void decodingStarted();
    // Carries success alone; a receiver that wants the duration asks getProcessTimeOfLastDecoding.
    void decodingFinished(bool succeeded);
    void enabledFormatsChanged();
    void tagFound(const QString &tag);
    // Three overloads share this name, so a connect by member pointer must pick one, for instance
    // with qOverload.
    void tagFoundAdvanced(const QString &tag, const QString &format, const QString &charSet) const;
    void tagFoundAdvanced(const QString &tag, const QString &format, const QString &charSet, const QRectF &rect) const;
    void tagFoundAdvanced(const QString &tag, const QString &format, const QString &charSet,
                          const QVariantMap &metadata) const;
    void error(const QString &msg);

private:
    ImageHandler *_imageHandler = nullptr;
    uint _enabledDecoders = 0;
    // Both behaviours are set from the start, 2 | 4 = 6; _tryHarder is a separate switch that
    // starts off.
    uint _tryHarderType = TryHarderBehaviour_ThoroughScanning | TryHarderBehaviour_Rotate;
    uint _imageSourceFilter = SourceFilter_ImageNormal;
    int _processingTime = 0;
    QString _foundedFormat;
    QString _charSet;
    bool _tryHarder = false;
    bool _lastDecodeOperationSucceded = false;
    // A std::set holds each number once and in ascending order: 5, 2, 5 is kept as 2, 5.
    std::set<int> _allowedExtensions;
};
