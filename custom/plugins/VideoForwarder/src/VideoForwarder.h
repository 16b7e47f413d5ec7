#pragma once

#include "PluginsBase.h"
#include "VideoForwardingHooks.h"

#include <QtCore/QMutex>
#include <QtCore/QString>

// The video forwarding settings: whether and where the received stream is forwarded, and the decoder the
// receiver uses (kept in the settings file). Answers the receiver's forwarding hooks from any thread.
class VideoForwarder : public PluginsBase, public VideoForwardingHooks
{
    Q_OBJECT
    Q_PROPERTY(bool forwardEnabled READ forwardEnabled WRITE setForwardEnabled NOTIFY forwardEnabledChanged)
    Q_PROPERTY(QString uri READ uri WRITE setUri NOTIFY uriChanged)
    Q_PROPERTY(QString currentDecoder READ currentDecoder WRITE setCurrentDecoder NOTIFY currentDecoderChanged)

public:
    /// Made on first use, also as the registry's plug-in; never null (a new one after the registry deleted it).
    static VideoForwarder *instance();

    QString pluginName() const override { return QStringLiteral("VideoForwarder"); }
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    bool forwardEnabled() const override;
    void setForwardEnabled(bool enabled);
    QString uri() const;
    QString forwardUri() const override { return uri(); }
    bool watch(QObject *context, std::function<void()> forwardChanged, std::function<void()> decoderChanged) override;
    void setUri(const QString &uri);
    QString currentDecoder() const override;
    /// "decodebin3" or "decodebin"; stored in the settings file.
    void setCurrentDecoder(const QString &decoder);

signals:
    void forwardEnabledChanged(bool enabled);
    void uriChanged(const QString &uri);
    void currentDecoderChanged(const QString &decoder);

private:
    VideoForwarder();
    ~VideoForwarder() override;

    static VideoForwarder *_instance;

    mutable QMutex _mutex;
    bool _forwardEnabled = false;
    QString _uri;
    QString _currentDecoder;
};
