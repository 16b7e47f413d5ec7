#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

#include <QtCore/QStringList>

#include <functional>

// The live video settings: the source shown (fixed stream kinds plus the video input devices present when
// the source is first asked for), the stream addresses, display, recording and decoder options.
// streamConfigured tells whether the chosen source has enough configuration to be started.
class VideoSettings : public SettingsGroup
{
    Q_OBJECT

    Q_PROPERTY(Fact *videoSource READ videoSource CONSTANT)
    Q_PROPERTY(Fact *udpUrl READ udpUrl CONSTANT)
    Q_PROPERTY(Fact *tcpUrl READ tcpUrl CONSTANT)
    Q_PROPERTY(Fact *rtspUrl READ rtspUrl CONSTANT)
    Q_PROPERTY(Fact *aspectRatio READ aspectRatio CONSTANT)
    Q_PROPERTY(Fact *videoFit READ videoFit CONSTANT)
    Q_PROPERTY(Fact *gridLines READ gridLines CONSTANT)
    Q_PROPERTY(Fact *showRecControl READ showRecControl CONSTANT)
    Q_PROPERTY(Fact *recordingFormat READ recordingFormat CONSTANT)
    Q_PROPERTY(Fact *maxVideoSize READ maxVideoSize CONSTANT)
    Q_PROPERTY(Fact *enableStorageLimit READ enableStorageLimit CONSTANT)
    Q_PROPERTY(Fact *rtspTimeout READ rtspTimeout CONSTANT)
    Q_PROPERTY(Fact *streamEnabled READ streamEnabled CONSTANT)
    Q_PROPERTY(Fact *disableWhenDisarmed READ disableWhenDisarmed CONSTANT)
    Q_PROPERTY(Fact *lowLatencyMode READ lowLatencyMode CONSTANT)
    Q_PROPERTY(Fact *forceVideoDecoder READ forceVideoDecoder CONSTANT)
    Q_PROPERTY(Fact *videoForwarderUri READ videoForwarderUri CONSTANT)

    Q_PROPERTY(bool streamConfigured READ streamConfigured NOTIFY streamConfiguredChanged)

    Q_PROPERTY(QString rtspVideoSource READ rtspVideoSource CONSTANT)
    Q_PROPERTY(QString udp264VideoSource READ udp264VideoSource CONSTANT)
    Q_PROPERTY(QString udp265VideoSource READ udp265VideoSource CONSTANT)
    Q_PROPERTY(QString tcpVideoSource READ tcpVideoSource CONSTANT)
    Q_PROPERTY(QString mpegtsVideoSource READ mpegtsVideoSource CONSTANT)
    Q_PROPERTY(QString disabledVideoSource READ disabledVideoSource CONSTANT)

public:
    explicit VideoSettings(QObject *parent = nullptr);

    Fact *videoSource();
    Fact *udpUrl() { return _watchedFact(QStringLiteral("udpUrl")); }
    Fact *tcpUrl() { return _watchedFact(QStringLiteral("tcpUrl")); }
    Fact *rtspUrl() { return _watchedFact(QStringLiteral("rtspUrl")); }
    Fact *aspectRatio() { return _settingsFact(QStringLiteral("aspectRatio")); }
    Fact *videoFit() { return _settingsFact(QStringLiteral("videoFit")); }
    Fact *gridLines() { return _settingsFact(QStringLiteral("gridLines")); }
    Fact *showRecControl() { return _settingsFact(QStringLiteral("showRecControl")); }
    Fact *recordingFormat() { return _settingsFact(QStringLiteral("recordingFormat")); }
    Fact *maxVideoSize() { return _settingsFact(QStringLiteral("maxVideoSize")); }
    Fact *enableStorageLimit() { return _settingsFact(QStringLiteral("enableStorageLimit")); }
    Fact *rtspTimeout() { return _watchedFact(QStringLiteral("rtspTimeout"), true); }
    Fact *streamEnabled() { return _settingsFact(QStringLiteral("streamEnabled")); }
    Fact *disableWhenDisarmed() { return _settingsFact(QStringLiteral("disableWhenDisarmed")); }
    Fact *lowLatencyMode() { return _watchedFact(QStringLiteral("lowLatencyMode"), true); }
    Fact *forceVideoDecoder() { return _watchedFact(QStringLiteral("forceVideoDecoder"), true); }
    Fact *videoForwarderUri() { return _settingsFact(QStringLiteral("videoForwarderUri")); }

    bool streamConfigured();

    static constexpr const char *rtspVideoSourceText = "RTSP Video Stream";
    static constexpr const char *udp264VideoSourceText = "UDP h.264 Video Stream";
    static constexpr const char *udp265VideoSourceText = "UDP h.265 Video Stream";
    static constexpr const char *tcpVideoSourceText = "TCP-MPEG2 Video Stream";
    static constexpr const char *mpegtsVideoSourceText = "MPEG-TS Video Stream";
    static constexpr const char *disabledVideoSourceText = "Video Stream Disabled";

    QString rtspVideoSource() const { return QString::fromLatin1(rtspVideoSourceText); }
    QString udp264VideoSource() const { return QString::fromLatin1(udp264VideoSourceText); }
    QString udp265VideoSource() const { return QString::fromLatin1(udp265VideoSourceText); }
    QString tcpVideoSource() const { return QString::fromLatin1(tcpVideoSourceText); }
    QString mpegtsVideoSource() const { return QString::fromLatin1(mpegtsVideoSourceText); }
    QString disabledVideoSource() const { return QString::fromLatin1(disabledVideoSourceText); }

    /// The descriptions of the video input devices present now, in the multimedia system's order.
    using VideoInputNamesProvider = std::function<QStringList()>;
    /// Whether a camera has configured the stream by itself (the video manager's answer).
    using AutoStreamConfiguredProvider = std::function<bool()>;
    /// Replace the system's device list (an empty function restores it).
    static void setVideoInputNamesProvider(VideoInputNamesProvider provider);
    /// Set by the video manager (waits for the video subsystem's streams); until then no stream counts as
    /// configured by a camera.
    static void setAutoStreamConfiguredProvider(AutoStreamConfiguredProvider provider);
    static QStringList videoInputNames();

signals:
    void streamConfiguredChanged(bool configured);

public slots:
    void _configChanged(const QVariant &value);

private:
    SettingsFact *_watchedFact(const QString &name, bool forceVisible = false);
    void _listVideoSources();

    bool _videoSourcesListed = false;
};
