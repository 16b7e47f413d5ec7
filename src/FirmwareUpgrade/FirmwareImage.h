#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QObject>
#include <QtCore/QString>

class QJsonObject;

// One firmware file for the bootloader: a binary file on disk (.bin, or the image inside a .px4/.apj) for a
// flight controller, or Intel-hex blocks in memory (.ihx) for a radio. Every message goes out through
// statusMessage; load's result tells success.
class FirmwareImage : public QObject
{
    Q_OBJECT

public:
    explicit FirmwareImage(QObject *parent = nullptr);

    /// Reads the file; a .px4/.apj must be built for boardId (255 also takes images for 9).
    bool load(const QString &imageFilename, uint32_t boardId);

    bool isBinary() const { return _binaryFormat; }
    uint32_t boardId() const { return _boardId; }
    QString binaryFilePath() const { return _binaryFile; }
    /// Bytes of the image: the .bin's size, "image_size" of a .px4/.apj, the data bytes of an .ihx.
    uint32_t imageSize() const { return _imageSize; }

    int hexBlockCount() const { return int(_ihxBlocks.size()); }
    /// False, with the outputs cleared, for an index at or past the block count.
    bool hexBlock(int index, uint16_t &address, QByteArray &bytes) const;

    /// The most a declared size may be before anything is inflated: far above any flight controller's flash.
    static constexpr uint32_t maxDecompressedSize = 16 * 1024 * 1024;
    /// Name of the decompressed image written beside a .px4/.apj file.
    static constexpr const char *decompressedImageName = "PX4FlashUpgrade.bin";

signals:
    void errorMessage(const QString &errorString);
    void statusMessage(const QString &warningtring);

private:
    struct IhxBlock
    {
        uint16_t address = 0;
        QByteArray bytes;
    };

    bool _binLoad(const QString &imageFilename);
    bool _jsonLoad(const QString &imageFilename);
    bool _ihxLoad(const QString &imageFilename);
    bool _decompressKey(const QJsonObject &jsonObject, const QByteArray &jsonDocBytes, const QString &sizeKey,
                        const QString &bytesKey, QByteArray &decompressedBytes);
    void _writeMetaData(const QByteArray &bytes, const QString &path, const QString &openError,
                        const QString &writeError, bool cacheParameters);

    bool _binaryFormat = true;
    uint32_t _boardId = 0;
    QString _binaryFile;
    uint32_t _imageSize = 0;
    QList<IhxBlock> _ihxBlocks;
};
