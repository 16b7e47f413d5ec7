/*
 * Connects a local camera to the capture session and video sink inherited from the Qt Multimedia
 * receiver, and looks cameras up by description. The constructor wires camera, image capture and
 * sink into the session, then asks for permission if that is still open. The lookups are static
 * and share one name list, so they work without a receiver. A change of the session's camera leads
 * to the video item being resized.
 */
#include "UVCReceiver.h"

#include "SettingsManager.h"
#include "VideoSettings.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"
#include "ZvtPermission.h"

#include <QtCore/QCoreApplication>
#include <QtMultimedia/QCamera>
#include <QtMultimedia/QImageCapture>
#include <QtMultimedia/QMediaCaptureSession>
#include <QtMultimedia/QMediaDevices>
#include <QtQuick/QQuickItem>

ZVT_LOGGING_CATEGORY(UVCReceiverLog, "zvt.videomanager.videoreceiver.qtmultimedia.uvcreceiver")

UVCReceiver::UVCReceiver(QObject *parent)
    : QtMultimediaReceiver(parent)
    , _camera(new QCamera(this))
    , _imageCapture(new QImageCapture(this))
    , _mediaDevices(new QMediaDevices(this))
{
    // The session is dereferenced here, so the base constructor must already have created it.
    _captureSession->setCamera(_camera);
    _captureSession->setImageCapture(_imageCapture);
    _captureSession->setVideoSink(_videoSink);
    (void)connect(_captureSession, &QMediaCaptureSession::cameraChanged, this, &UVCReceiver::adjustAspectRatio);
    (void)connect(_mediaDevices, &QMediaDevices::videoInputsChanged, this, []() {});
    checkPermission();
}

UVCReceiver::~UVCReceiver()
{
    qCDebug(UVCReceiverLog) << Q_FUNC_INFO << this;
}

QStringList UVCReceiver::getDeviceNameList()
{
    return VideoSettings::videoInputNames();
}

bool UVCReceiver::enabled()
{
    return !getDeviceNameList().isEmpty();
}

int UVCReceiver::findCameraIndex(const QString &id)
{
    return int(getDeviceNameList().indexOf(id));
}

QCameraDevice UVCReceiver::findCameraDevice(const QString &id)
{
    // The name list and the device list are read separately. The description is compared again, so
    // an index that no longer fits the devices gives a null device, not another camera.
    const int index = findCameraIndex(id);
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    if (index < 0 || index >= devices.size() || devices.at(index).description() != id) {
        return QCameraDevice();
    }
    return devices.at(index);
}

bool UVCReceiver::deviceExists(const QString &id)
{
    return findCameraIndex(id) >= 0;
}

QString UVCReceiver::getSourceId()
{
    const QString source = SettingsManager::instance()->videoSettings()->videoSource()->rawValue().toString();
    // The list is taken once, so the index and the name returned belong to the same state of the
    // devices.
    const QStringList names = getDeviceNameList();
    const int index = int(names.indexOf(source));
    if (index < 0) {
        return QString();
    }
    qCDebug(UVCReceiverLog) << "Found USB source:" << names.at(index) << "Name:" << source;
    return names.at(index);
}

void UVCReceiver::checkPermission()
{
    // A permission already granted or denied returns here without a message; the user is told only
    // about the answer to a request made below.
    if (ZvtPermission::status(ZvtPermission::Kind::Camera) != ZvtPermission::Status::Undetermined) {
        return;
    }
    // The application is the context object, since this static method has no receiver to tie the
    // answer to.
    ZvtPermission::request(ZvtPermission::Kind::Camera, QCoreApplication::instance(), [](ZvtPermission::Status answer) {
        if (answer != ZvtPermission::Status::Granted) {
            ZvtAppServices::instance()->showAppMessage(QCoreApplication::translate("UVCReceiver", "Failed to get camera permission"));
        }
    });
}

void UVCReceiver::adjustAspectRatio()
{
    if (!_videoOutput || _camera->cameraFormat().isNull()) {
        return;
    }
    const QSize resolution = _camera->cameraFormat().resolution();
    // A height of zero would make the division below fail.
    if (!resolution.isValid() || resolution.height() <= 0) {
        return;
    }
    // The item keeps its parent's height scaled by the picture's width over height, in whole numbers.
    const int ratio = resolution.width() / resolution.height();
    if (QQuickItem *parent = _videoOutput->parentItem()) {
        _videoOutput->setHeight(parent->height() * ratio);
    }
}
