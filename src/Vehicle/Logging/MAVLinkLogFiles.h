#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

class MAVLinkLogManager;

// One ULog file of the log directory in the streamed-logging list.
class MAVLinkLogFiles : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(quint32 size READ size NOTIFY sizeChanged)
    Q_PROPERTY(bool selected READ selected WRITE setSelected NOTIFY selectedChanged)
    Q_PROPERTY(bool uploading READ uploading NOTIFY uploadingChanged)
    Q_PROPERTY(qreal progress READ progress NOTIFY progressChanged)
    Q_PROPERTY(bool writing READ writing NOTIFY writingChanged)
    Q_PROPERTY(bool uploaded READ uploaded NOTIFY uploadedChanged)
    /// Why the last upload of the file failed; empty when it did not.
    Q_PROPERTY(QString uploadError READ uploadError NOTIFY uploadErrorChanged)

public:
    /// For an existing file, its size and uploaded state are read; a new one starts empty.
    MAVLinkLogFiles(MAVLinkLogManager *manager, const QString &filePath, bool newFile = false);

    QString name() const { return _name; }
    quint32 size() const { return _size; }
    bool selected() const { return _selected; }
    bool uploading() const { return _uploading; }
    qreal progress() const { return _progress; }
    bool writing() const { return _writing; }
    bool uploaded() const { return _uploaded; }
    QString uploadError() const { return _uploadError; }

    void setSize(quint32 size);
    void setSelected(bool selected);
    void setUploading(bool uploading);
    void setProgress(qreal progress);
    void setWriting(bool writing);
    void setUploaded(bool uploaded);
    void setUploadError(const QString &reason);

signals:
    void sizeChanged();
    void selectedChanged();
    void uploadingChanged();
    void progressChanged();
    void writingChanged();
    void uploadedChanged();
    void uploadErrorChanged();

private:
    QString _name;
    quint32 _size = 0;
    bool _selected = false;
    bool _uploading = false;
    qreal _progress = 0;
    bool _writing = false;
    bool _uploaded = false;
    QString _uploadError;
};
