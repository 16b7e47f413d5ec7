#pragma once

#include "SimulationDownloader.h"
#include "Simulator.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QList>
#include <QtCore/QLockFile>
#include <QtCore/QStringList>

#include <memory>

// Simulator folders for the tests: a complete installed set (check list, vehicle information file, merged
// parameter files, programs and their digest manifest), and the records the fake simulator leaves.
namespace SITLTest {

/// The simulators' base ports are fixed: the test programs of two runs on one machine take turns with them. Null
/// when the other run held them for longer than waitMs.
inline std::unique_ptr<QLockFile> lockPorts(int waitMs)
{
    // In the machine's temporary folder: every test program has a private one of its own (TMPDIR).
    auto lock = std::make_unique<QLockFile>(QStringLiteral("/tmp/mrv-sitl-ports.lock"));
    // Held only while a program runs: a lock whose program is gone is taken over, however young.
    lock->setStaleLockTime(0);
    return lock->tryLock(waitMs) ? std::move(lock) : nullptr;
}

inline QString sha256(const QByteArray &bytes)
{
    return QString::fromLatin1(QCryptographicHash::hash(bytes, QCryptographicHash::Sha256).toHex());
}

inline bool writeFile(const QString &path, const QByteArray &content)
{
    (void)QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(content) == content.size();
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// Every merged parameter file of the simulator's frame table, each holding "<frame> params".
inline bool writeMergedParams(const QString &folder)
{
    for (int structure = Mrv::Simulator::FixedWindStructure; structure <= Mrv::Simulator::BoatStructure; ++structure) {
        const QString path = folder + Mrv::sitlDefaultParamsDir() + QLatin1Char('/') + Mrv::sitlMergedParamFileName(structure);
        if (!writeFile(path, Mrv::sitlFrameName(structure).toUtf8() + " params\nSIM_SPEEDUP,1")) {
            return false;
        }
    }
    return true;
}

/// An installed set whose programs are copies of program (the fake simulator); the manifest's digest.
inline QString installSet(const QString &folder, const QString &program)
{
    const QByteArray build = readFile(program);
    QByteArray manifest;
    QByteArray checkList;
    for (int type = Mrv::Simulator::CopterVehicleType; type <= Mrv::Simulator::PlaneVehicleType; ++type) {
        const QString name = Mrv::sitlBinaryName(type);
        const QString target = folder + Mrv::sitlExecutableName(type);
        (void)QFile::remove(target);
        if (!QFile::copy(program, target)) {
            return QString();
        }
        manifest += sha256(build).toLatin1() + "  " + name.toUtf8() + ".elf\n";
        checkList += name.toUtf8() + ".elf\n";
    }
    if (!writeFile(folder + QStringLiteral("checkList.txt"), checkList) || !writeFile(folder + QStringLiteral("vehicleinfo.py"), "{}")
        || !writeFile(folder + QStringLiteral("SHA256SUMS"), manifest) || !writeMergedParams(folder)) {
        return QString();
    }
    return sha256(manifest);
}

/// The fake simulator's records in a working directory, oldest first.
inline QList<QJsonObject> records(const QString &workingDirectory)
{
    QList<QJsonObject> list;
    for (const QByteArray &line : readFile(QDir(workingDirectory).filePath(QStringLiteral("fake-sitl.log"))).split('\n')) {
        if (!line.trimmed().isEmpty()) {
            list << QJsonDocument::fromJson(line).object();
        }
    }
    return list;
}

} // namespace SITLTest
