/*
 * Holds the path of the telemetry log to replay, copies it between configurations and keeps it in
 * QSettings under the group the caller names. Loading and copyFrom go through the setter, so
 * filenameChanged fires only when the path differs.
 */
#include "LogReplayConfiguration.h"

#include <QtCore/QFileInfo>
#include <QtCore/QSettings>

namespace {

constexpr const char *kLogFilenameKey = "logFilename";

} // namespace

LogReplayConfiguration::LogReplayConfiguration(const QString &name)
    : LinkConfiguration(name)
{
}

LogReplayConfiguration::LogReplayConfiguration(const LogReplayConfiguration *copy)
    : LinkConfiguration(copy)
    , _logFilename(copy->logFilename())
{
}

LogReplayConfiguration::~LogReplayConfiguration() = default;

void LogReplayConfiguration::setLogFilename(const QString &logFilename)
{
    if (logFilename != _logFilename) {
        _logFilename = logFilename;
        emit filenameChanged();
    }
}

QString LogReplayConfiguration::shortFilename() const
{
    // Works on the text of the path alone, so the file need not exist: "/logs/flight.tlog" gives
    // "flight.tlog".
    return QFileInfo(_logFilename).fileName();
}

void LogReplayConfiguration::copyFrom(const LinkConfiguration *source)
{
    LinkConfiguration::copyFrom(source);
    // A source of another type gives null here, and then only the base class part is copied.
    if (const auto *replaySource = qobject_cast<const LogReplayConfiguration *>(source)) {
        setLogFilename(replaySource->logFilename());
    }
}

void LogReplayConfiguration::loadSettings(QSettings &settings, const QString &root)
{
    settings.beginGroup(root);
    // A missing key loads as an empty path, which replaces the one held.
    setLogFilename(settings.value(QLatin1String(kLogFilenameKey), QString()).toString());
    settings.endGroup();
}

void LogReplayConfiguration::saveSettings(QSettings &settings, const QString &root) const
{
    settings.beginGroup(root);
    settings.setValue(QLatin1String(kLogFilenameKey), _logFilename);
    settings.endGroup();
}
