/*
 * Holds the process's video forwarding settings in one object made on first use, and checks
 * whether the forwarding target accepts a TCP connection. The setters compare and store under
 * _mutex and emit after releasing it. Both connection tests take host and port from _target:
 * testConnection blocks and answers by its return value, while startConnectionTest keeps its
 * socket in _testSocket and ends in _finishTest. The constructor loads the decoder from the
 * settings file and makes the object the forwarding hooks' instance; the destructor withdraws it.
 */
#include "VideoForwarder.h"

#include "VideoForwarderConstants.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QSettings>
#include <QtCore/QTimer>
#include <QtCore/QUrl>
#include <QtNetwork/QTcpSocket>

#include <memory>

ZVT_LOGGING_CATEGORY(VideoForwarderLog, "gcs.plugins.videoforwarder")

namespace {

const QString kDefaultDecoder = QStringLiteral("decodebin3");

} // namespace

VideoForwarder *VideoForwarder::_instance = nullptr;

VideoForwarder *VideoForwarder::instance()
{
    // One lock covers both the check and the creation, so two threads making the first call cannot
    // create two objects.
    static QMutex s_creation;
    QMutexLocker locker(&s_creation);
    if (!_instance) {
        // The constructor runs with the lock held and _instance still null, so nothing it calls
        // may call instance(): a QMutex is not recursive and the thread would block itself.
        _instance = new VideoForwarder();
    }
    return _instance;
}

bool VideoForwarder::registerQmlTypes(QQmlEngine *engine, const QString &uri, int versionMajor, int versionMinor,
                                      const QString &typeName)
{
    // The registry's entry is the process-wide object itself, so registering this object registers instance().
    const QString name = typeName.isEmpty() ? QStringLiteral("VideoForwarder") : typeName;
    const QString module = uri.isEmpty() ? QString::fromLatin1(defaultModuleUri) : uri;
    VideoForwarder *forwarder = instance();
    // The qualified name calls the base version directly; an unqualified call is virtual and would
    // enter this override again without end.
    if (!forwarder->PluginsBase::registerQmlTypes(engine, module, versionMajor, versionMinor, name)) {
        return false;
    }
    qCDebug(VideoForwarderLog) << "Registered VideoForwarder QML singleton:" << module << name << "instance:" << forwarder;
    return true;
}

bool VideoForwarder::initialize()
{
    qCDebug(VideoForwarderLog) << (enabled() ? "VideoForwarder plugin initialized successfully"
                                             : "Plugin is disabled, skipping initialization");
    // A disabled plug-in counts as initialized too.
    return true;
}

void VideoForwarder::cleanup()
{
    qCDebug(VideoForwarderLog) << "VideoForwarder plugin cleaned up";
}

void VideoForwarder::_setErrorString(const QString &error)
{
    if (_errorString != error) {
        _errorString = error;
        emit errorStringChanged();
    }
}

bool VideoForwarder::_target(const QString &testUri, QString &host, quint16 &port)
{
    const QString address = testUri.isEmpty() ? uri() : testUri;
    if (address.isEmpty()) {
        _setErrorString(tr("URI is empty"));
        return false;
    }
    // Tolerant parsing corrects small slips in typed addresses, such as a stray space, instead of
    // refusing them.
    const QUrl url(address, QUrl::TolerantMode);
    if (!url.isValid()) {
        _setErrorString(tr("Invalid URI format"));
        return false;
    }
    host = url.host(QUrl::FullyDecoded);
    port = quint16(url.port(defaultRtmpPort));
    // Text such as "cam/live" is a valid relative URL without a host, so it passes the check above
    // and ends here.
    if (host.isEmpty()) {
        _setErrorString(tr("Host is empty"));
        return false;
    }
    // Drops the reason of an earlier failure, so errorString is empty while the new test runs.
    _setErrorString(QString());
    return true;
}

bool VideoForwarder::testConnection(const QString &testUri)
{
    QString host;
    quint16 port = 0;
    if (!_target(testUri, host, port)) {
        return false;
    }
    QTcpSocket socket;
    socket.connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
    // Waits without needing an event loop, so this works on a thread that runs none.
    if (socket.waitForConnected(connectTimeoutMs)) {
        socket.disconnectFromHost();
        return true;
    }
    _setErrorString(tr("Cannot connect to %1:%2 - %3").arg(host).arg(port).arg(socket.errorString()));
    return false;
}

void VideoForwarder::startConnectionTest(const QString &testUri)
{
    // Disconnecting comes before abort(), so the abandoned socket's last signals no longer reach
    // this object. No connectionTestFinished is emitted for that test.
    if (_testSocket) {
        _testSocket->disconnect(this);
        _testSocket->abort();
        _testSocket->deleteLater();
        _testSocket = nullptr;
    }
    QString host;
    quint16 port = 0;
    if (!_target(testUri, host, port)) {
        // A running test may just have been dropped, so testing can have gone from true to false
        // even though no new test starts.
        emit testingChanged();
        // Told after the call returns, as every other result.
        QMetaObject::invokeMethod(this, [this]() { emit connectionTestFinished(false); }, Qt::QueuedConnection);
        return;
    }
    // The name lookup and the connection run without blocking; the timer bounds the whole test.
    auto *socket = new QTcpSocket(this);
    // The handlers below compare their own socket with this member, so a signal from a replaced or
    // finished test does nothing.
    _testSocket = socket;
    const auto failed = [this, socket, host, port](const QString &reason) {
        if (_testSocket == socket) {
            _finishTest(false, tr("Cannot connect to %1:%2 - %3").arg(host).arg(port).arg(reason));
        }
    };
    (void)connect(socket, &QTcpSocket::connected, this, [this, socket]() {
        if (_testSocket == socket) {
            socket->disconnectFromHost();
            _finishTest(true, QString());
        }
    });
    (void)connect(socket, &QTcpSocket::errorOccurred, this, [socket, failed]() { failed(socket->errorString()); });
    // As a child of the socket the timer is deleted with it. If it still fires between _finishTest
    // and the deferred deletion, the comparison in failed ignores it.
    auto *timer = new QTimer(socket);
    timer->setSingleShot(true);
    (void)connect(timer, &QTimer::timeout, this, [failed]() { failed(QTcpSocket::tr("Socket operation timed out")); });
    timer->start(connectTimeoutMs);
    // Emitted before connecting, so testing is seen as true before a result can arrive.
    emit testingChanged();
    socket->connectToHost(host, port, QIODevice::ReadWrite, QAbstractSocket::AnyIPProtocol);
}

void VideoForwarder::_finishTest(bool ok, const QString &error)
{
    QTcpSocket *socket = _testSocket;
    // Cleared before the signals below: testing() is already false for their slots, and a slot may
    // start the next test at once.
    _testSocket = nullptr;
    if (socket) {
        socket->disconnect(this);
        // This runs inside a signal of the socket or of its child timer, so the deletion must wait
        // until control is back in the event loop.
        socket->deleteLater();
    }
    // Set before connectionTestFinished, whose slots read the reason from errorString.
    _setErrorString(error);
    emit testingChanged();
    emit connectionTestFinished(ok);
}

void VideoForwarder::forwardingFailed(const QString &reason)
{
    // The reason is stored first, so slots of forwardEnabledChanged can already read it. If
    // forwarding was off before, setForwardEnabled emits nothing, but forwardingStopped still
    // follows.
    _setErrorString(reason);
    setForwardEnabled(false);
    emit forwardingStopped(reason);
}

VideoForwarder::VideoForwarder()
{
    qCDebug(VideoForwarderLog) << (enabled() ? "VideoForwarder plugin is enabled" : "VideoForwarder plugin is disabled");
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(VideoForwarderConstants::settingsGroup);
    _currentDecoder = settings->value(VideoForwarderConstants::decoderKey, kDefaultDecoder).toString();
    // The default given to value() covers only a missing key; a key stored with empty text needs
    // this second check.
    if (_currentDecoder.isEmpty()) {
        _currentDecoder = kDefaultDecoder;
    }
    // Comes last, so whoever reaches the object through the hooks finds the decoder already
    // loaded.
    VideoForwardingHooks::setInstance(this);
}

VideoForwarder::~VideoForwarder()
{
    qCDebug(VideoForwarderLog) << "VideoForwarder plugin cleaned up";
    if (_instance == this) {
        _instance = nullptr;
    }
    VideoForwardingHooks::unregister(this);
}

// With context as receiver, the callbacks run in its thread and the connections end when it is
// destroyed. The callbacks take no arguments and fetch new values through the getters.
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
        // The inner scope releases the lock before the signal. A directly connected slot that
        // calls forwardEnabled() would otherwise deadlock.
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
    {
        QMutexLocker locker(&_mutex);
        if (_currentDecoder == decoder) {
            return;
        }
        _currentDecoder = decoder;
    }
    // The file is written after unlocking, so threads reading the decoder do not wait for it. An
    // unchanged name has returned above and writes nothing.
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(VideoForwarderConstants::settingsGroup);
    settings->setValue(VideoForwarderConstants::decoderKey, decoder);
    emit currentDecoderChanged(decoder);
}
