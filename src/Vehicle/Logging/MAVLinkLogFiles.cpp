/*
 * Holds the state of one log file for the list. Each setter stores and signals only on a real
 * change, so repeating a value does not wake the bindings. The setters touch nothing on disk; the
 * manager and the recording drive them.
 */
#include "MAVLinkLogFiles.h"

#include "MAVLinkLogManager.h"

#include <QtCore/QFile>
#include <QtCore/QFileInfo>

// The name loses only its last extension, so the manager can rebuild the path from its folder,
// this name and ".ulg".
MAVLinkLogFiles::MAVLinkLogFiles(MAVLinkLogManager *manager, const QString &filePath, bool newFile)
    : QObject(manager)
    , _name(QFileInfo(filePath).completeBaseName())
{
    if (!newFile) {
        _size = quint32(QFileInfo(filePath).size());
        // The marker file beside the log carries the uploaded state over a restart.
        _uploaded = QFile::exists(MAVLinkLogManager::uploadedMarkerPath(filePath));
    }
}

void MAVLinkLogFiles::setSize(quint32 size)
{
    if (_size != size) {
        _size = size;
        emit sizeChanged();
    }
}

void MAVLinkLogFiles::setSelected(bool selected)
{
    if (_selected != selected) {
        _selected = selected;
        emit selectedChanged();
    }
}

void MAVLinkLogFiles::setUploading(bool uploading)
{
    if (_uploading != uploading) {
        _uploading = uploading;
        emit uploadingChanged();
    }
}

void MAVLinkLogFiles::setProgress(qreal progress)
{
    if (_progress != progress) {
        _progress = progress;
        emit progressChanged();
    }
}

void MAVLinkLogFiles::setWriting(bool writing)
{
    if (_writing != writing) {
        _writing = writing;
        emit writingChanged();
    }
}

void MAVLinkLogFiles::setUploaded(bool uploaded)
{
    if (_uploaded != uploaded) {
        _uploaded = uploaded;
        emit uploadedChanged();
    }
}

void MAVLinkLogFiles::setUploadError(const QString &reason)
{
    if (_uploadError != reason) {
        _uploadError = reason;
        emit uploadErrorChanged();
    }
}
