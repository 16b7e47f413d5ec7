#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QIODevice>
#include <QtCore/QString>

// A read-only random-access device over the decompressed content (gzip or XZ) of a file.
class ZvtDecompressDevice : public QIODevice
{
    Q_OBJECT

public:
    explicit ZvtDecompressDevice(const QString &filePath, QObject *parent = nullptr);
    ~ZvtDecompressDevice() override;

    /// Decode at most maxBytes of the content on open (0 or less: all of it); the device then holds only them.
    void setReadLimit(qint64 maxBytes) { _readLimit = maxBytes; }
    /// Content that decompresses to more than maxBytes fails to open, unless a read limit asks for less
    /// (0 or less: ZvtCompression::defaultMaxOutputSize).
    void setMaxSize(qint64 maxBytes) { _maxSize = maxBytes; }
    qint64 maxSize() const;
    /// True after an open that failed because the content is larger than maxSize.
    bool sizeLimitExceeded() const { return _sizeLimitExceeded; }

    bool isSequential() const override { return false; }
    bool open(OpenMode mode) override;
    void close() override;
    qint64 pos() const override { return _pos; }
    qint64 size() const override { return _decompressed.size(); }
    bool seek(qint64 pos) override;
    bool atEnd() const override { return _pos >= _decompressed.size(); }

protected:
    qint64 readData(char *data, qint64 maxSize) override;
    qint64 writeData(const char *data, qint64 maxSize) override;

private:
    QString _filePath;
    QByteArray _compressed;
    QByteArray _decompressed;
    qint64 _pos = 0;
    qint64 _readLimit = 0;
    qint64 _maxSize = 0;
    bool _sizeLimitExceeded = false;
    QString _errorString;
    bool _isOpen = false;
};
