#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QFile>
#include <QtCore/QPointer>
#include <QtCore/QString>

class MAVLinkLogFiles;

// A ULog file being received as LOGGING_DATA chunks: the header, whole messages in order, and a dropout
// message where chunks were lost.
class CurrentLogRecording
{
public:
    static constexpr int kHeaderBytes = 16;
    static constexpr uint8_t kNoMessageStart = 255;
    /// A ULog message: a 16-bit size, a type byte and that many bytes.
    static constexpr int kMaxMessageBytes = 0xFFFF + 3;

    CurrentLogRecording(const QString &filePath, MAVLinkLogFiles *entry);

    bool open();
    void close();
    /// False when the chunk could not be written, the header was too short or a message grew past any ULog
    /// message.
    bool processData(uint16_t sequence, uint8_t firstMessageOffset, QByteArray data);

    QString filePath() const { return _filePath; }
    MAVLinkLogFiles *entry() const { return _entry; }
    QString errorString() const { return _file.errorString(); }
    int lostMessages() const { return _lostMessages; }
    qint64 bytesWritten() const { return _bytesWritten; }

private:
    void _write(const QByteArray &bytes);
    /// Writes every whole message at the start of data and removes it; returns what is left.
    QByteArray _writeCompleteMessages(QByteArray data);

    bool _writeError = false;
    bool _headerWritten = false;
    int _lostMessages = 0;
    int _lastSequence = -1;
    QPointer<MAVLinkLogFiles> _entry;
    QByteArray _pending;
    QFile _file;
    QString _filePath;
    qint64 _bytesWritten = 0;
};
