#pragma once

#include "PluginsBase.h"
#include "VideoForwardingHooks.h"

#include <QtCore/QMutex>
#include <QtCore/QString>
#include <QtCore/QStringList>

class QTcpSocket;

// The video forwarding settings: whether and where the received stream is forwarded, and the decoder the
// receiver uses (kept in the settings file). Answers the receiver's forwarding hooks from any thread.
class VideoForwarder : public PluginsBase, public VideoForwardingHooks
{
    Q_OBJECT
    Q_PROPERTY(bool forwardEnabled READ forwardEnabled WRITE setForwardEnabled NOTIFY forwardEnabledChanged)
    Q_PROPERTY(QString uri READ uri WRITE setUri NOTIFY uriChanged)
    Q_PROPERTY(QStringList decoderList READ decoderList CONSTANT)
    Q_PROPERTY(QString currentDecoder READ currentDecoder WRITE setCurrentDecoder NOTIFY currentDecoderChanged)
    Q_PROPERTY(QString errorString READ errorString NOTIFY errorStringChanged)
    Q_PROPERTY(bool testing READ testing NOTIFY testingChanged)

public:
    /// Made on first use, also as the registry's plug-in; never null (a new one after the registry deleted it).
    static VideoForwarder *instance();

    QString pluginName() const override { return QStringLiteral("VideoForwarder"); }
    QString displayName() const override { return QStringLiteral("Video Forwarder"); }
    QString description() const override { return QStringLiteral("提供视频转发功能"); }
    bool initialize() override;
    void cleanup() override;
    bool registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                          const QString &typeName) override;

    bool forwardEnabled() const override;
    void setForwardEnabled(bool enabled);
    QString uri() const;
    QString forwardUri() const override { return uri(); }
    bool watch(QObject *context, std::function<void()> forwardChanged, std::function<void()> decoderChanged) override;
    void setUri(const QString &uri);
    QString currentDecoder() const override;
    /// Any element factory name; stored in the settings file.
    void setCurrentDecoder(const QString &decoder);
    QStringList decoderList() const { return {QStringLiteral("decodebin3"), QStringLiteral("decodebin")}; }
    QString errorString() const { return _errorString; }

    /// Whether a TCP connection to the URI's host and port (1935 when none) opens within 3 s; testUri empty
    /// tests uri. The reason of a failure is left in errorString. Blocks the caller meanwhile.
    Q_INVOKABLE bool testConnection(const QString &testUri);
    Q_INVOKABLE bool testConnection() { return testConnection(QString()); }
    /// The same test without blocking: connectionTestFinished tells the result, errorString the reason of a
    /// failure. A test still running is abandoned.
    Q_INVOKABLE void startConnectionTest(const QString &testUri);
    bool testing() const { return _testSocket != nullptr; }
    /// Switches forwarding off with the reason in errorString (the receiver could not start it).
    void forwardingFailed(const QString &reason) override;

    static constexpr int connectTimeoutMs = 3000;
    static constexpr quint16 defaultRtmpPort = 1935;

signals:
    void forwardEnabledChanged(bool enabled);
    void uriChanged(const QString &uri);
    void currentDecoderChanged(const QString &decoder);
    void errorStringChanged();
    void testingChanged();
    void connectionTestFinished(bool ok);
    /// Forwarding was switched off because it could not start; the reason is in errorString as well.
    void forwardingStopped(const QString &reason);

private:
    VideoForwarder();
    ~VideoForwarder() override;
    void _setErrorString(const QString &error);
    /// Host and port of the address, or false with the reason in errorString.
    bool _target(const QString &testUri, QString &host, quint16 &port);
    void _finishTest(bool ok, const QString &error);

    static VideoForwarder *_instance;

    mutable QMutex _mutex;
    bool _forwardEnabled = false;
    QString _uri;
    QString _currentDecoder;
    QString _errorString;
    QTcpSocket *_testSocket = nullptr;
};
