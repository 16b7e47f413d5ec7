// Vehicle: the CSV telemetry log, one line of every telemetry fact a second.
#include "Vehicle.h"

#include "AppSettings.h"
#include "Fact.h"
#include "MAVLinkProtocol.h"
#include "MavlinkSettings.h"
#include "SettingsManager.h"
#include "ZvtAppServices.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>

namespace {

// Writes the vehicle's facts to a CSV file that is opened on demand and then grows by one line per
// call of _appendCsvLine. Opening fixes the list of facts and writes the header from the same
// walk, so every later line has its values in the header's order. Control moves between three
// states: no file yet, file open, and stopped. A failure to open or write leads to the stopped
// state, from which nothing here leads back.
bool settingOn(Fact *fact)
{
    return fact && fact->rawValue().toBool();
}

// A field as RFC 4180 wants it: quoted, with doubled quotes, when it holds a separator, a quote or a line break.
QString csvField(const QString &text)
{
    if (!text.contains(QLatin1Char(',')) && !text.contains(QLatin1Char('"')) && !text.contains(QLatin1Char('\n')) &&
        !text.contains(QLatin1Char('\r'))) {
        return text;
    }
    // Inner quotes are doubled before the outer pair is added, or the outer pair would be doubled
    // too: 5" prop, left becomes "5"" prop, left".
    QString quoted = text;
    quoted.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + quoted + QLatin1Char('"');
}

} // namespace

void Vehicle::_appendCsvLine()
{
    // Replayed messages are not a live flight and must not produce a new log.
    if (MAVLinkProtocol::instance()->replayActive()) {
        return;
    }
    // Arming matters only for opening. Once the file is open, lines continue after disarming.
    if (!_csvLogFile && !_csvLogStopped) {
        MavlinkSettings *mavlinkSettings = SettingsManager::instance()->mavlinkSettings();
        if (_armed || (mavlinkSettings && settingOn(mavlinkSettings->telemetrySaveNotArmed()))) {
            _openCsvLog();
        }
    }
    // Tested again because opening may have been declined by the settings or may have failed, even
    // while writing the header.
    if (!_csvLogFile) {
        return;
    }

    QStringList fields;
    fields.reserve(_csvLogFacts.size() + 1);
    fields << QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss.zzz"));
    for (const Fact *fact : std::as_const(_csvLogFacts)) {
        fields << csvField(fact->cookedValueString());
    }
    const QByteArray line = fields.join(QLatin1Char(',')).toUtf8() + '\n';
    // Flushing each line hands it to the system at once, so a crash of the application loses
    // little, and a write error shows up here rather than at closing.
    if (_csvLogFile->write(line) != line.size() || !_csvLogFile->flush()) {
        _stopCsvLog(_csvLogFile->errorString());
    }
}

void Vehicle::_openCsvLog()
{
    MavlinkSettings *mavlinkSettings = SettingsManager::instance()->mavlinkSettings();
    AppSettings *appSettings = SettingsManager::instance()->appSettings();
    // Returning here does not mark the log as stopped, so switching the setting on later still
    // starts a log at a following call.
    if (!mavlinkSettings || !appSettings || !settingOn(mavlinkSettings->saveCsvTelemetry())) {
        return;
    }

    // The time uses dashes because Windows does not allow colons in file names.
    const QString fileName = QStringLiteral("%1 vehicle%2.csv")
                                 .arg(QDateTime::currentDateTime().toString(QStringLiteral("yyyy-MM-dd hh-mm-ss")))
                                 .arg(_id);
    const QString directory = appSettings->telemetrySavePath();
    auto *file = new QFile(QDir(directory).filePath(fileName), this);
    // The empty path is tested as well, since QDir would take it as the current directory. The
    // stopped flag keeps a failed open from being retried at each line.
    if (directory.isEmpty() || !file->open(QIODevice::Append)) {
        qCWarning(VehicleLog) << "unable to open file for csv logging, Stopping csv logging!";
        delete file;
        _csvLogStopped = true;
        return;
    }
    _csvLogFile = file;

    // The vehicle's own facts, then every child group's facts in the order of the group names.
    QStringList columns;
    // Names and facts must be added in pairs, as a line's values are matched to the header by
    // position alone. Facts that appear after this point get no column.
    _csvLogFacts.clear();
    for (const QString &name : std::as_const(_factNames)) {
        columns << name;
        _csvLogFacts << getFact(name);
    }
    const QStringList groupNames = factGroupNames();
    for (const QString &groupName : groupNames) {
        FactGroup *group = getFactGroup(groupName);
        const QStringList factNames = group->factNames();
        for (const QString &factName : factNames) {
            columns << QStringLiteral("%1.%2").arg(groupName, factName);
            _csvLogFacts << group->getFact(factName);
        }
    }
    qCDebug(VehicleLog) << "Facts logged to csv:" << columns;

    QStringList header = {QStringLiteral("Timestamp")};
    for (const QString &column : std::as_const(columns)) {
        header << csvField(column);
    }
    const QByteArray line = header.join(QLatin1Char(',')).toUtf8() + '\n';
    if (_csvLogFile->write(line) != line.size() || !_csvLogFile->flush()) {
        _stopCsvLog(_csvLogFile->errorString());
    }
}

// A write that fails ends the log for this vehicle, and the user is told.
void Vehicle::_stopCsvLog(const QString &reason)
{
    // Needs an open log: the path is taken before the pointer is cleared, as the message to the
    // user still uses it.
    const QString path = _csvLogFile->fileName();
    qCWarning(VehicleLog) << "csv logging stopped:" << path << reason;
    _csvLogFile->close();
    _csvLogFile->deleteLater();
    _csvLogFile = nullptr;
    _csvLogStopped = true;
    ZvtAppServices::instance()->showAppMessage(
        tr("CSV telemetry logging stopped. Unable to write to %1: %2").arg(path, reason));
}
