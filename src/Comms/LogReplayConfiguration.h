#pragma once

#include "LinkConfiguration.h"

// A link configuration that plays a telemetry log back as if it came from a vehicle.
class LogReplayConfiguration : public LinkConfiguration
{
    Q_OBJECT
    Q_PROPERTY(QString filename READ logFilename WRITE setLogFilename NOTIFY filenameChanged)

public:
    explicit LogReplayConfiguration(const QString &name);
    explicit LogReplayConfiguration(const LogReplayConfiguration *copy);
    ~LogReplayConfiguration() override;

    QString logFilename() const { return _logFilename; }
    void setLogFilename(const QString &logFilename);
    /// The file name without its directory.
    QString shortFilename() const;

    void copyFrom(const LinkConfiguration *source) override;
    LinkType type() const override { return TypeLogReplay; }
    void loadSettings(QSettings &settings, const QString &root) override;
    void saveSettings(QSettings &settings, const QString &root) const override;
    QString settingsURL() const override { return QStringLiteral("LogReplaySettings.qml"); }
    QString settingsTitle() const override { return tr("Log Replay Link Settings"); }

signals:
    void filenameChanged();

private:
    QString _logFilename;
};
