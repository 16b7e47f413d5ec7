#pragma once

// The vehicle-kept settings file on the simulated vehicle's card, written and read with python3-cbor2, and the
// station's local copies of the settings.

#include "LocalSettings.h"
#include "RemoteSettings.h"
#include "RemoteSettingsManager.h"
#include "Vehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QByteArray>
#include <QtCore/QDebug>
#include <QtCore/QFile>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/qtestsupport_core.h>

namespace SettingsCardFile {

// The file on the vehicle, below the FTP root.
inline const QString cardPath = QStringLiteral("/.telkaro-mrv.cfg");

/// Runs a Python script with Debian's interpreter (another python3 first on PATH may not see Debian's modules);
/// its standard output, empty on failure.
inline QByteArray python(const QString &script, const QStringList &arguments = {})
{
    QProcess process;
    process.start(QStringLiteral("/usr/bin/python3"), QStringList{QStringLiteral("-c"), script} + arguments);
    if (!process.waitForFinished(ZvtTest::scaledMs(20000)) || process.exitCode() != 0) {
        qWarning() << "python failed:" << process.readAllStandardError();
        return {};
    }
    return process.readAllStandardOutput();
}

/// python3-cbor2 is there.
inline bool available()
{
    return !python(QStringLiteral("import cbor2; print('ok')")).isEmpty();
}

/// Writes the file as the CBOR of this JSON text.
inline bool write(const QString &file, const QByteArray &json)
{
    return !python(QStringLiteral("import cbor2, json, sys; open(sys.argv[1], 'wb').write(cbor2.dumps(json.loads(sys.argv[2]))); "
                                  "print('ok')"),
                   {file, QString::fromUtf8(json)})
                .isEmpty();
}

/// The file decoded, as JSON.
inline QJsonObject read(const QString &file)
{
    return QJsonDocument::fromJson(
               python(QStringLiteral("import cbor2, json, sys; print(json.dumps(cbor2.loads(open(sys.argv[1], 'rb').read())))"),
                      {file}))
        .object();
}

/// The vehicle's group key in the card's file, read once no transfer of its settings runs (one may follow the
/// transfer a plug-in waited for); undefined when the file is not there or the transfers do not end.
inline QJsonValue storedGroup(Vehicle *vehicle, const QString &file, const QString &key)
{
    Mrv::RemoteSettings *settings = RemoteSettingsManager::instance()->getRemoteSettings(vehicle);
    if (settings && !QTest::qWaitFor([settings]() { return !settings->saving() && !settings->loading(); },
                                     ZvtTest::scaledMs(10000))) {
        return QJsonValue(QJsonValue::Undefined);
    }
    if (!QFile::exists(file)) {
        return QJsonValue(QJsonValue::Undefined);
    }
    return read(file).value(vehicle->sn()).toObject().value(key);
}

/// Empties the station's copies of every vehicle's settings (sqlite3 on the database file; a database without
/// the table yet has none).
inline bool clearLocalCopies()
{
    QProcess sqlite;
    sqlite.start(QStringLiteral("sqlite3"), {LocalSettings::databasePath(), QStringLiteral("delete from vehicle_settings")});
    return sqlite.waitForFinished(ZvtTest::scaledMs(10000));
}

} // namespace SettingsCardFile
