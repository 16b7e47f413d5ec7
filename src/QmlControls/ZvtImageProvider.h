#pragma once

#include <QtQuick/QQuickImageProvider>

// Serves images that vehicles send over MAVLink to QML under "image://ZvtImages/".
class ZvtImageProvider : public QQuickImageProvider
{
public:
    explicit ZvtImageProvider(QQmlImageProviderBase::ImageType imageType = QQmlImageProviderBase::Image);
    ~ZvtImageProvider() override;

    QImage requestImage(const QString &id, QSize *size, const QSize &requestedSize) override;
};
