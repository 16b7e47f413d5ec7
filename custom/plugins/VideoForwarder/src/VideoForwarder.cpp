#include "VideoForwarder.h"

#include "VideoForwarderConstants.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QSettings>

#include <memory>

ZVT_LOGGING_CATEGORY(VideoForwarderLog, "mrv.plugins.videoforwarder")

namespace {

const QString kDefaultDecoder = QStringLiteral("decodebin3");

} // namespace

VideoForwarder *VideoForwarder::_instance = nullptr;

VideoForwarder *VideoForwarder::instance()
{
    static QMutex s_creation;
    QMutexLocker locker(&s_creation);
    if (!_instance) {
        _instance = new VideoForwarder();
    }
    return _instance;
}

bool VideoForwarder::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                      const QString &)
{
    return PluginsBase::registerQmlTypes(engine, uri, versionMajor, versionMinor, QStringLiteral("VideoForwarder"));
}

VideoForwarder::VideoForwarder()
{
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(VideoForwarderConstants::settingsGroup);
    _currentDecoder = settings->value(VideoForwarderConstants::decoderKey, kDefaultDecoder).toString();
    if (_currentDecoder.isEmpty()) {
        _currentDecoder = kDefaultDecoder;
    }
    VideoForwardingHooks::setInstance(this);
}

VideoForwarder::~VideoForwarder()
{
    if (_instance == this) {
        _instance = nullptr;
    }
    VideoForwardingHooks::unregister(this);
}

bool VideoForwarder::watch(QObject *context, std::function<void()> forwardChanged,
                           std::function<void()> decoderChanged)
{
    (void)connect(this, &VideoForwarder::forwardEnabledChanged, context, [forwardChanged]() { forwardChanged(); });
    (void)connect(this, &VideoForwarder::currentDecoderChanged, context, [decoderChanged]() { decoderChanged(); });
    return true;
}

bool VideoForwarder::forwardEnabled() const
{
    QMutexLocker locker(&_mutex);
    return _forwardEnabled;
}

void VideoForwarder::setForwardEnabled(bool enabled)
{
    {
        QMutexLocker locker(&_mutex);
        if (_forwardEnabled == enabled) {
            return;
        }
        _forwardEnabled = enabled;
    }
    emit forwardEnabledChanged(enabled);
}

QString VideoForwarder::uri() const
{
    QMutexLocker locker(&_mutex);
    return _uri;
}

void VideoForwarder::setUri(const QString &uri)
{
    {
        QMutexLocker locker(&_mutex);
        if (_uri == uri) {
            return;
        }
        _uri = uri;
    }
    emit uriChanged(uri);
}

QString VideoForwarder::currentDecoder() const
{
    QMutexLocker locker(&_mutex);
    return _currentDecoder;
}

void VideoForwarder::setCurrentDecoder(const QString &decoder)
{
    if (decoder != QLatin1String("decodebin3") && decoder != QLatin1String("decodebin")) {
        qCWarning(VideoForwarderLog) << "Unknown decoder" << decoder;
        return;
    }
    {
        QMutexLocker locker(&_mutex);
        if (_currentDecoder == decoder) {
            return;
        }
        _currentDecoder = decoder;
    }
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(VideoForwarderConstants::settingsGroup);
    settings->setValue(VideoForwarderConstants::decoderKey, decoder);
    emit currentDecoderChanged(decoder);
}
