/*
 * Supplies the pieces a test or benchmark needs to run the actuator model against a simulated
 * vehicle. A caller builds a parameter table and reads a document, then passes both to connect,
 * which writes the document into a MetadataTree, starts the simulator with that folder and table,
 * and waits until the parameters are ready. StationHooks must be installed before that, so that
 * the vehicle gets its set-up plug-in and actuator model from it. The remaining helpers inspect
 * the result: the plug-in's pages and the commands the simulator received.
 */
#pragma once

#include "Actuators.h"
#include "FirmwarePluginHooks.h"
#include "PX4AutoPilotPlugin.h"
#include "ParameterManager.h"
#include "SetupHooks.h"
#include "Vehicle.h"
#include "VehicleComponent.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"
#include "ZvtVehicleHooks.h"

#include <QtCore/QCryptographicHash>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QTemporaryDir>
#include <QtQml/QQmlEngine>
#include <QtTest/QtTest>

// The simulated PX4 vehicle that publishes actuator metadata, and what the assembled station answers for it: the
// PX4 set-up plug-in, the vehicle's actuator model and a QML engine for the setup pages' image providers.
namespace ActuatorsSim {

// One object stands behind three hook interfaces, so a caller installs the same instance three
// times, once per interface, and it has to outlive the vehicles that use it.
class StationHooks : public FirmwarePluginHooks, public ZvtVehicleHooks, public SetupHooks
{
public:
    QObject *createAutoPilotPlugin(AutoPilotPluginKind /*kind*/, Vehicle *vehicle) override
    {
        return new ::PX4AutoPilotPlugin(vehicle, vehicle);
    }
    QObject *createActuators(Vehicle *vehicle) override { return new Actuators(vehicle, vehicle); }
    void loadActuatorMetadata(QObject *actuators, const QString &file) override
    {
        // The cast gives null for a null pointer or an object of another type, and the file is
        // then ignored.
        if (auto *model = qobject_cast<Actuators *>(actuators)) {
            model->loadMetadataFile(file);
        }
    }
    bool addImageProvider(const QString &providerId, QQmlImageProviderBase *provider) override
    {
        // Counts every call, so a second registration under the same id shows up here too.
        ++providerRegistrations;
        // The engine takes ownership of the provider, so nobody else may delete it.
        engine.addImageProvider(providerId, provider);
        return true;
    }

    QQmlEngine engine;
    int providerRegistrations = 0;
};

inline QString exampleFile()
{
    return ZvtTest::mavlinkDefinitionsDir() + QStringLiteral("/../../component_metadata/actuators.example.json");
}

inline QString schemaFile()
{
    return ZvtTest::mavlinkDefinitionsDir() + QStringLiteral("/../../component_metadata/actuators.schema.json");
}

/// Our own documents beside the tests.
inline QString documentFile(const QString &name)
{
    return ZvtTest::supportDir() + QStringLiteral("/../AutoPilotPlugins/actuators/") + name;
}

inline QByteArray readFile(const QString &path)
{
    QFile file(path);
    // A file that cannot be opened gives the same empty array as an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

/// The parameters the example names, for a quadrotor with its four motors on MAIN 1-4.
inline QJsonArray vehicleParams(const QJsonObject &changes = {})
{
    // Integer defaults, which changes can override by name: a value replaces the default, a JSON
    // null removes the parameter, and an unknown name is added.
    QJsonObject ints{
        {"SYS_AUTOSTART", 4001}, {"SYS_AUTOCONFIG", 0},       {"COM_RC_IN_MODE", 0},  {"RC_MAP_ROLL", 1},
        {"RC_MAP_PITCH", 2},     {"RC_MAP_YAW", 4},           {"RC_MAP_THROTTLE", 3}, {"SYS_CTRL_ALLOC", 1},
        {"CA_AIRFRAME", 1},      {"CA_MC_R_COUNT", 4},        {"CA_MOT_REV", 0},      {"TRIG_MODE", 0},
        {"PWM_MAIN_TIM0", 400},  {"PWM_AUX_TIM0", 400},       {"PWM_AUX_TIM1", 400},  {"PWM_AUX_TIM2", 400},
        {"UAVCAN_ENABLE", 0},    {"UAVCAN_BITRATE", 1000000}, {"CA_SV_CS0_TYPE", 1},  {"CA_SV_CS1_TYPE", 1}};
    for (int i = 1; i <= 4; ++i) {
        // Outputs 1 to 4 get the functions 101 to 104.
        ints.insert(QStringLiteral("PWM_MAIN_FUNC%1").arg(i), 100 + i);
        ints.insert(QStringLiteral("PWM_MAIN_MIN%1").arg(i), 1000);
        ints.insert(QStringLiteral("PWM_MAIN_MAX%1").arg(i), 2000);
        ints.insert(QStringLiteral("PWM_MAIN_DIS%1").arg(i), 900);
        ints.insert(QStringLiteral("PWM_MAIN_FAIL%1").arg(i), 0);
    }
    for (int i = 1; i <= 8; ++i) {
        ints.insert(QStringLiteral("PWM_AUX_FUNC%1").arg(i), 0);
    }
    QJsonObject reals{
        {"MOT_SLEW_MAX", 0.0}, {"SYS_VEHICLE_RESP", -0.4}, {"CA_SV_CS0_TRIM", 0.1}, {"CA_SV_CS1_TRIM", 0.1}};
    const double positions[4][2] = {{0.15, 0.25}, {-0.15, -0.25}, {0.15, -0.25}, {-0.15, 0.25}};
    // Parameters exist for eight rotors although CA_MC_R_COUNT is 4. The positions table has only
    // four rows, so the i < 4 tests keep rotors 4 to 7 from reading past its end and put them at
    // the origin.
    for (int i = 0; i < 8; ++i) {
        const QString prefix = QStringLiteral("CA_MC_R%1_").arg(i);
        reals.insert(prefix + "PX", i < 4 ? positions[i][0] : 0.0);
        reals.insert(prefix + "PY", i < 4 ? positions[i][1] : 0.0);
        reals.insert(prefix + "PZ", 0.0);
        // The sign alternates with the index: rotors 0 and 2 get 0.05, rotors 1 and 3 get -0.05.
        reals.insert(prefix + "KM", i % 2 ? -0.05 : 0.05);
        reals.insert(prefix + "AX", 0.0);
        reals.insert(prefix + "AY", 0.0);
        reals.insert(prefix + "AZ", -1.0);
    }
    QJsonArray table;
    const auto add = [&](const QJsonObject &values, const QString &type) {
        for (auto it = values.constBegin(); it != values.constEnd(); ++it) {
            // With changes of {"CA_AIRFRAME": null} the parameter is left out of the table
            // altogether, as if the vehicle did not have it.
            if (changes.contains(it.key()) && changes.value(it.key()).isNull()) {
                continue;
            }
            // A replaced value keeps the type of its default: MOT_SLEW_MAX changed to 1 is still
            // sent as REAL32.
            const QJsonValue value = changes.contains(it.key()) ? changes.value(it.key()) : it.value();
            table.append(QJsonObject{{"name", it.key()}, {"type", type}, {"value", value}});
        }
    };
    add(ints, QStringLiteral("INT32"));
    add(reals, QStringLiteral("REAL32"));
    // Names without a default come last and are typed INT32 whatever their value, so a new real
    // parameter has to be added to reals instead. A null for an unknown name adds nothing.
    for (auto it = changes.constBegin(); it != changes.constEnd(); ++it) {
        if (!ints.contains(it.key()) && !reals.contains(it.key()) && !it.value().isNull()) {
            table.append(QJsonObject{{"name", it.key()}, {"type", "INT32"}, {"value", it.value()}});
        }
    }
    return table;
}

/// The CRC-32 of the component metadata (zlib's).
inline quint32 crc32Of(const QByteArray &bytes)
{
    // Bitwise, reflected form with the register preset to all ones and inverted at the end. Empty
    // input therefore gives 0, and the text 123456789 gives 0xcbf43926.
    quint32 crc = 0xffffffffu;
    for (const char c : bytes) {
        crc ^= quint8(c);
        for (int k = 0; k < 8; ++k) {
            crc = (crc & 1) ? (0xedb88320u ^ (crc >> 1)) : (crc >> 1);
        }
    }
    return crc ^ 0xffffffffu;
}

/// A folder the simulated vehicle serves over MAVLink FTP: the general metadata naming the actuators document.
class MetadataTree
{
public:
    bool write(const QByteArray &actuators)
    {
        const quint32 crc = crc32Of(actuators);
        // JSON numbers are doubles, which hold every 32-bit value exactly; a signed int would turn
        // checksums above 2147483647 negative.
        const QJsonArray types{QJsonObject{{"type", 5}, {"uri", "mftp:///actuators.json"}, {"fileCrc", double(crc)}}};
        // Kept as the exact bytes written to disk, because options() computes its checksum from
        // them.
        _general = QJsonDocument(QJsonObject{{"version", 1}, {"metadataTypes", types}}).toJson();
        return _write(QStringLiteral("actuators.json"), actuators) && _write(QStringLiteral("general.json"), _general);
    }
    QString path() const { return _dir.path(); }
    QStringList options() const
    {
        // Valid only after write(): before it _general is empty and the checksum would be 0.
        const quint32 crc = crc32Of(_general);
        return {"--ftp-root",           _dir.path(),           "--comp-metadata",
                "mftp:///general.json", "--comp-metadata-crc", QString::number(crc)};
    }

private:
    bool _write(const QString &name, const QByteArray &bytes)
    {
        QFile file(_dir.filePath(name));
        // Truncating keeps the tail of a longer earlier document out of the file. A short write
        // counts as failure.
        return file.open(QIODevice::WriteOnly | QIODevice::Truncate) && file.write(bytes) == bytes.size();
    }

    // The folder is deleted with this object, so the tree must live as long as the simulator
    // serves from it.
    QTemporaryDir _dir;
    QByteArray _general;
};

/// Starts a simulated PX4 vehicle that serves this actuators document; its vehicle once the parameters are ready.
inline Vehicle *connect(ZvtSimVehicle &sim, MetadataTree &tree, SharedLinkConfigurationPtr &config,
                        const QByteArray &document, const QJsonArray &params, const QStringList &extra = {},
                        int vehicleId = 1)
{
    // Has to come before options() below, which depends on the general document built here.
    if (!tree.write(document)) {
        return nullptr;
    }
    const QString table = QString::fromUtf8(QJsonDocument(params).toJson(QJsonDocument::Compact));
    // The id only names the link and selects the vehicle awaited below; it is not among the
    // options passed here. The caller's extra options come last.
    config = VehicleTest::connectSimVehicle(sim, QStringList{"--rate", "0", "--params", table} + tree.options() + extra,
                                            QStringLiteral("actuators%1").arg(vehicleId));
    if (!config) {
        return nullptr;
    }
    Vehicle *vehicle = VehicleTest::waitForVehicle(vehicleId, ZvtTest::scaledMs(10000));
    if (!vehicle) {
        return nullptr;
    }
    ParameterManager *parameters = vehicle->parameterManager();
    // On a timeout the result is null although config is already set and the vehicle exists.
    return QTest::qWaitFor([parameters] { return parameters->parametersReady(); }, ZvtTest::scaledMs(20000)) ? vehicle
                                                                                                             : nullptr;
}

/// The names of a plug-in's pages, in order.
inline QStringList pageNames(AutoPilotPlugin *plugin)
{
    QStringList names;
    for (const QVariant &entry : plugin->vehicleComponents()) {
        // Relies on each entry holding a VehicleComponent, as the pointer is used unchecked.
        names << entry.value<VehicleComponent *>()->name();
    }
    return names;
}

/// The page of this name, or null.
inline VehicleComponent *page(AutoPilotPlugin *plugin, const QString &name)
{
    for (const QVariant &entry : plugin->vehicleComponents()) {
        auto *component = entry.value<VehicleComponent *>();
        // The match is exact and case-sensitive, and the first of several pages with the same name
        // wins.
        if (component->name() == name) {
            return component;
        }
    }
    return nullptr;
}

/// The COMMAND_LONG messages of this command the vehicle received from index `from` on.
inline QList<ZvtSimVehicle::Message> commands(const ZvtSimVehicle &sim, int command, int from = 0)
{
    QList<ZvtSimVehicle::Message> found;
    // Taking received().size() before an action and passing it as from leaves out everything that
    // arrived earlier. A from at or past the end gives an empty list.
    for (qsizetype i = from; i < sim.received().size(); ++i) {
        const ZvtSimVehicle::Message &m = sim.received().at(i);
        if (m.name == QLatin1String("COMMAND_LONG") && int(m.number("command")) == command) {
            found.append(m);
        }
    }
    return found;
}

} // namespace ActuatorsSim
