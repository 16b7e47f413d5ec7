#pragma once

#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtGui/QImage>
#include <QtQuick/QQuickImageProvider>

// Serves images that vehicles send over MAVLink to QML under "image://ZvtImages/<vehicle id>/<index>". Until a
// vehicle has sent one (and for ids it cannot read) it serves a black 320 x 240 placeholder saying "Waiting...".
class ZvtImageProvider : public QQuickImageProvider
{
public:
    explicit ZvtImageProvider(QQmlImageProviderBase::ImageType imageType = QQmlImageProviderBase::Image);
    ~ZvtImageProvider() override;

    /// The stored image for id, or the placeholder; size is set to the stored image's size (the placeholder's
    /// for vehicle 0). The requested size is ignored.
    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;

    /// Replaces the image of a vehicle (its id modulo 256).
    void setImage(int vehicleId, const QImage &image);

    QImage placeholder() const { return _placeholder; }

private:
    static QImage _makePlaceholder();

    QImage _placeholder;
    // QML asks for images on its loader threads; vehicles store them on the GUI thread.
    mutable QMutex _mutex;
    QHash<quint8, QImage> _images;
};
