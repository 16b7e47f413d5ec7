/*
 * Offers the list of video sources and decides whether the chosen one can be started.
 * videoSource() fills in the list before it creates the fact, then checks the stored choice
 * against it. That fact and those made by _watchedFact() report changes to _configChanged(), which
 * asks streamConfigured() again and emits the result. Two replaceable functions, shared by all
 * instances, supply the device names and the automatic configuration answer.
 */
#include "VideoSettings.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtMultimedia/QCameraDevice>
#include <QtMultimedia/QMediaDevices>

ZVT_LOGGING_CATEGORY(VideoSettingsLog, "zvt.settings.videosettings")

namespace {

// A local static exists from its first use, so a provider can be set before any VideoSettings is
// constructed. It starts empty, and the reference lets the setter assign to it.
VideoSettings::VideoInputNamesProvider &videoInputNamesProvider()
{
    static VideoSettings::VideoInputNamesProvider provider;
    return provider;
}

VideoSettings::AutoStreamConfiguredProvider &autoStreamConfiguredProvider()
{
    static VideoSettings::AutoStreamConfiguredProvider provider;
    return provider;
}

// Devices are known by their description alone, so two cameras with the same description cannot be
// told apart.
QStringList systemVideoInputNames()
{
    QStringList names;
    const QList<QCameraDevice> devices = QMediaDevices::videoInputs();
    for (const QCameraDevice &device : devices) {
        names.append(device.description());
    }
    return names;
}

} // namespace

VideoSettings::VideoSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("Video"), QStringLiteral("Video"), parent)
{
    _registerQmlType<VideoSettings>("VideoSettings");

    // Set before videoSource() can create the fact from this metadata. The lookup gives null for
    // an unknown name, hence the test.
    if (FactMetaData *metaData = _nameToMetaDataMap.value(QStringLiteral("videoSource"))) {
        metaData->setRawDefaultValue(QString::fromLatin1(disabledVideoSourceText));
    }
    if (FactMetaData *metaData = _nameToMetaDataMap.value(QStringLiteral("forceVideoDecoder"))) {
        // No VideoToolbox or Vulkan decoding on this platform.
        metaData->removeEnumInfo(QVariant::fromValue(5u));
        metaData->removeEnumInfo(QVariant::fromValue(7u));
    }
}

// Counts from the next videoInputNames() call. A source list that has already been built is not
// built again, so to change the offered sources this must come before the first videoSource().
void VideoSettings::setVideoInputNamesProvider(VideoInputNamesProvider provider)
{
    videoInputNamesProvider() = std::move(provider);
}

void VideoSettings::setAutoStreamConfiguredProvider(AutoStreamConfiguredProvider provider)
{
    autoStreamConfiguredProvider() = std::move(provider);
}

// Queries the devices anew on each call, so the answer can differ from the list built earlier.
QStringList VideoSettings::videoInputNames()
{
    const VideoInputNamesProvider &provider = videoInputNamesProvider();
    return provider ? provider() : systemVideoInputNames();
}

void VideoSettings::_listVideoSources()
{
    // The sources offered: the fixed stream kinds, then the video input devices present now. Asked for on
    // first use rather than at construction: the first device query starts the multimedia system, which is slow.
    QStringList values = {
        QString::fromLatin1(rtspVideoSourceText),
        QString::fromLatin1(udp264VideoSourceText),
        QString::fromLatin1(udp265VideoSourceText),
        QString::fromLatin1(tcpVideoSourceText),
        QString::fromLatin1(mpegtsVideoSourceText),
        QStringLiteral("3DR Solo (requires restart)"),
        QStringLiteral("Parrot Discovery"),
        QStringLiteral("Yuneec Mantis G"),
        QStringLiteral("Herelink Hotspot"),
    };
    values.append(videoInputNames());
    // Put in last but at the front, so that "disabled" is the first entry however many devices
    // follow.
    values.prepend(QString::fromLatin1(disabledVideoSourceText));

    QStringList strings;
    QVariantList variantValues;
    for (const QString &value : std::as_const(values)) {
        // Only the label is translated. The value stays the source text, so a stored choice
        // survives a change of language and the comparisons in streamConfigured() keep working.
        strings.append(QCoreApplication::translate("VideoSettings", value.toUtf8().constData()));
        variantValues.append(value);
    }
    if (FactMetaData *metaData = _nameToMetaDataMap.value(QStringLiteral("videoSource"))) {
        metaData->setEnumInfo(strings, variantValues);
    }
}

Fact *VideoSettings::videoSource()
{
    // The list has to be complete before the fact is checked below, or a stored camera name would
    // be missing from it and be reset.
    if (!_videoSourcesListed) {
        _videoSourcesListed = true;
        _listVideoSources();
    }
    bool created = false;
    SettingsFact *fact = _settingsFact(QStringLiteral("videoSource"), &created);
    if (created) {
        // A source that is no longer offered (a camera gone, a text of another version) is repaired.
        const QString stored = fact->rawValue().toString();
        // Done before the connect, so the repair does not run _configChanged(), which would come
        // back into videoSource().
        if (!fact->metaData()->enumValues().contains(QVariant(stored))) {
            qCDebug(VideoSettingsLog) << "Stored video source" << stored << "not offered, disabling video";
            fact->setRawValue(QString::fromLatin1(disabledVideoSourceText));
        }
        connect(fact, &Fact::valueChanged, this, &VideoSettings::_configChanged);
    }
    return fact;
}

// Connects only when the fact has just been created; otherwise each getter call would add another
// connection and one change would be announced several times.
SettingsFact *VideoSettings::_watchedFact(const QString &name, bool forceVisible)
{
    bool created = false;
    SettingsFact *fact = _settingsFact(name, &created);
    if (created) {
        if (forceVisible) {
            fact->setVisible(true);
        }
        connect(fact, &Fact::valueChanged, this, &VideoSettings::_configChanged);
    }
    return fact;
}

// The new value is ignored because the answer depends on several facts. The signal is sent even if
// the answer is the same as before.
void VideoSettings::_configChanged(const QVariant &value)
{
    Q_UNUSED(value)
    emit streamConfiguredChanged(streamConfigured());
}

// An automatically configured stream wins over the chosen source. For the sources with an address,
// only its presence is tested: TCP with an empty tcpUrl gives false, with any text true.
bool VideoSettings::streamConfigured()
{
    const AutoStreamConfiguredProvider &autoConfigured = autoStreamConfiguredProvider();
    if (autoConfigured && autoConfigured()) {
        qCDebug(VideoSettingsLog) << "Stream auto configured";
        return true;
    }
    const QString source = videoSource()->rawValue().toString();
    if (source == QLatin1String("No Video Available") || source == QLatin1String(disabledVideoSourceText)) {
        return false;
    }
    if (source == QLatin1String(udp264VideoSourceText) || source == QLatin1String(udp265VideoSourceText)) {
        qCDebug(VideoSettingsLog) << "Testing configuration for UDP Stream:" << udpUrl()->rawValue().toString();
        return !udpUrl()->rawValue().toString().isEmpty();
    }
    if (source == QLatin1String(rtspVideoSourceText)) {
        qCDebug(VideoSettingsLog) << "Testing configuration for RTSP Stream:" << rtspUrl()->rawValue().toString();
        return !rtspUrl()->rawValue().toString().isEmpty();
    }
    if (source == QLatin1String(tcpVideoSourceText)) {
        qCDebug(VideoSettingsLog) << "Testing configuration for TCP Stream:" << tcpUrl()->rawValue().toString();
        return !tcpUrl()->rawValue().toString().isEmpty();
    }
    // MPEG-TS has no address of its own and shares udpUrl with the two UDP sources.
    if (source == QLatin1String(mpegtsVideoSourceText)) {
        qCDebug(VideoSettingsLog) << "Testing configuration for MPEG-TS Stream:" << udpUrl()->rawValue().toString();
        return !udpUrl()->rawValue().toString().isEmpty();
    }
    if (source == QLatin1String("Herelink AirUnit")) {
        qCDebug(VideoSettingsLog) << "Stream configured for Herelink Air Unit";
        return true;
    }
    if (source == QLatin1String("Herelink Hotspot")) {
        qCDebug(VideoSettingsLog) << "Stream configured for Herelink Hotspot";
        return true;
    }
    // Asks for the devices present now, so a camera unplugged since it was chosen gives false
    // although the list still offers it.
    if (videoInputNames().contains(source)) {
        qCDebug(VideoSettingsLog) << "Stream configured for UVC";
        return true;
    }
    return false;
}
