#include "ZvtImageProvider.h"

ZvtImageProvider::ZvtImageProvider(QQmlImageProviderBase::ImageType imageType)
    : QQuickImageProvider(imageType)
{
}

ZvtImageProvider::~ZvtImageProvider() = default;

QImage ZvtImageProvider::requestImage(const QString & /*id*/, QSize *size, const QSize & /*requestedSize*/)
{
    const QImage image(320, 240, QImage::Format_RGBA8888);
    if (size) {
        *size = image.size();
    }
    return image;
}
