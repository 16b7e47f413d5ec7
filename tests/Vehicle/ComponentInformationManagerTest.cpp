// Component metadata downloads against the simulated vehicle (its FTP server on a temporary tree) and a local
// HTTP server: the location messages, FTP and HTTP transports, .xz files, the CRC-keyed cache, refused
// locations, the fallback, and what the metadata objects then answer.
#include "CompInfoGeneral.h"
#include "CompInfoParam.h"
#include "ComponentInformationCache.h"
#include "ComponentInformationManager.h"
#include "Fact.h"
#include "PX4ParameterMetaData.h"
#include "ParameterManager.h"
#include "RequestMetaDataTypeStateMachine.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QJsonArray>
#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QProcess>
#include <QtCore/QSet>
#include <QtCore/QTemporaryDir>
#include <QtTest/QtTest>

// A downloading case writes its JSON files into _tree, connects a simulated vehicle that announces
// them, and then asks the vehicle's metadata objects what arrived. The cases share
// ComponentInformationCache::instance(), whose keys are made from CRCs. Each case therefore puts
// its own tag into the parameter file, so that its contents and CRC differ and no case is served
// by the download of another.
class ComponentInformationManagerTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();

    void uriAllowed_data();
    void uriAllowed();
    void cacheTagAndCrc();
    void generalJsonTable();
    void paramMetadataNames();

    void ftpDownloadCachedAndReused();
    void crcMismatchNotCached();
    void componentInformationFallbackAndHttpXz();
    void refusedLocationNotFetched();
    void noLocationStillCompletes();
    void firmwareMetadataFileOfTheUser();

private:
    struct Files
    {
        QByteArray general;
        QByteArray params;
    };
    /// Writes the files into the vehicle's FTP tree; returns the tree.
    QString _writeTree(const QMap<QString, QByteArray> &files);
    Vehicle *_connect(const QStringList &options);
    static QByteArray _paramsJson(const QString &tag);
    static QByteArray _generalJson(const QJsonArray &types);
    static quint32 _crc(const QByteArray &bytes);
    // Counts for the current simulator only. _connect() creates a new one each time, so the count
    // starts again at zero with every connection.
    int _ftpRequests() const { return int(_sim->received(QStringLiteral("FILE_TRANSFER_PROTOCOL")).size()); }

    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
    // Lives as long as the test object, so files of earlier cases stay in it. That is why the
    // cases number their file names: general.json, general2.json and so on.
    QTemporaryDir _tree;
};

void ComponentInformationManagerTest::init()
{
    QVERIFY(_tree.isValid());
}

void ComponentInformationManagerTest::cleanup()
{
    // Removed after each case, even one that failed halfway, because a file left here by
    // firmwareMetadataFileOfTheUser() could supply metadata to a later connection.
    QFile::remove(PX4ParameterMetaData::overrideMetaDataFile());
    // Cases that only test parsing or naming connect nothing and may have no simulator to close.
    if (_sim) {
        QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    }
}

// The keys are file names directly below the tree's root. An empty string means that a file could
// not be written completely; files written before it stay.
QString ComponentInformationManagerTest::_writeTree(const QMap<QString, QByteArray> &files)
{
    for (auto it = files.cbegin(); it != files.cend(); ++it) {
        // The file object ends with each pass of the loop, which flushes and closes the file
        // before a vehicle can serve it.
        QFile file(_tree.filePath(it.key()));
        if (!file.open(QIODevice::WriteOnly) || file.write(it.value()) != it.value().size()) {
            return QString();
        }
    }
    return _tree.path();
}

// Connects a simulated vehicle that serves _tree by FTP and returns it once its parameters are
// ready, or nullptr if a step fails or times out. The cases look at the metadata straight after,
// so they rely on the downloads being over by then.
Vehicle *ComponentInformationManagerTest::_connect(const QStringList &options)
{
    // Stored in the member before anything can fail, so cleanup() can close the simulator even
    // when nullptr is returned.
    _sim = new ZvtSimVehicle();
    // The case's own options follow the common ones, which include the FTP root. The files
    // therefore have to be in the tree before this call.
    _config = VehicleTest::connectSimVehicle(*_sim, QStringList{"--rate", "0", "--ftp-root", _tree.path()} + options);
    if (!_config) {
        return nullptr;
    }
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, 10000);
    if (!vehicle) {
        return nullptr;
    }
    ParameterManager *params = vehicle->parameterManager();
    // The second limit is much longer, 60 s against 10 s for the vehicle to appear, since loading
    // the parameters and fetching the metadata fall into this wait.
    return QTest::qWaitFor([params] { return params->parametersReady(); }, 60000) ? vehicle : nullptr;
}

// Uses the same file CRC function as the code under test, by way of a temporary file, so an
// announced CRC follows the same convention. Gives 0 if the file could not be written.
quint32 ComponentInformationManagerTest::_crc(const QByteArray &bytes)
{
    QTemporaryDir dir;
    QFile file(dir.filePath(QStringLiteral("f")));
    quint32 crc = 0;
    if (file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size()) {
        // Closing flushes the buffered bytes; the function below opens the file again by its name
        // and could otherwise read too little.
        file.close();
        (void)RequestMetaDataTypeStateMachine::fileCrc32(file.fileName(), crc);
    }
    return crc;
}

// The tag ends up in the short descriptions. A case can thus tell from a description which file it
// came from, and the contents differ from case to case. The {n} in a name stands for a number that
// is put into the descriptions as well.
QByteArray ComponentInformationManagerTest::_paramsJson(const QString &tag)
{
    const QJsonArray parameters = {
        QJsonObject{{"name", "OUT{n}_FN"}, {"type", "Int32"}, {"shortDesc", "Output {n} function " + tag},
                    {"longDesc", "Function of output {n}"}},
        QJsonObject{{"name", "CAL.ACC{n}"}, {"type", "Float"}, {"shortDesc", "Accel {n}"}},
        QJsonObject{{"name", "SYS_AUTOSTART"}, {"type", "Int32"}, {"shortDesc", "Autostart " + tag}},
    };
    return QJsonDocument(QJsonObject{{"version", 1}, {"parameters", parameters}}).toJson();
}

// Builds the table that says where the file of each metadata type lies. Version 1 is the one the
// reader accepts; generalJsonTable() shows that 2 is refused.
QByteArray ComponentInformationManagerTest::_generalJson(const QJsonArray &types)
{
    return QJsonDocument(QJsonObject{{"version", 1}, {"metadataTypes", types}}).toJson();
}

void ComponentInformationManagerTest::uriAllowed_data()
{
    QTest::addColumn<QString>("uri");
    QTest::addColumn<bool>("allowed");
    QTest::newRow("mftp") << "mftp:///general.json" << true;
    // The scheme is compared without regard to case.
    QTest::newRow("mftp capitals") << "MFTP:///general.json" << true;
    QTest::newRow("https") << "https://example.com/a.json" << true;
    QTest::newRow("http loopback") << "http://127.0.0.1:8080/a.json" << true;
    QTest::newRow("http localhost") << "http://localhost/a.json" << true;
    QTest::newRow("http ipv6 loopback") << "http://[::1]/a.json" << true;
    QTest::newRow("http remote") << "http://example.com/a.json" << true;
    QTest::newRow("http capitals") << "HTTP://example.com/a.json" << true;
    // Three slashes leave the host empty: a web address needs a host, while the mftp addresses
    // above have none and are accepted.
    QTest::newRow("http without host") << "http:///a.json" << false;
    QTest::newRow("file") << "file:///etc/passwd" << false;
    QTest::newRow("ftp") << "ftp://example.com/a.json" << false;
    // A bare path must not be taken for a local file.
    QTest::newRow("no scheme") << "/etc/passwd" << false;
    QTest::newRow("https without host") << "https:///a.json" << false;
}

void ComponentInformationManagerTest::uriAllowed()
{
    QFETCH(QString, uri);
    QFETCH(bool, allowed);
    QCOMPARE(RequestMetaDataTypeStateMachine::isAllowedUri(uri), allowed);
}

void ComponentInformationManagerTest::cacheTagAndCrc()
{
    // The tag starts with the CRC in lower-case hexadecimal, padded to eight digits, followed by
    // the type in two digits. 0xABC with type 0 thus becomes 00000abc_00_0.
    QCOMPARE(RequestMetaDataTypeStateMachine::cacheTag(0x1A2B3C4D, 1), QStringLiteral("1a2b3c4d_01_0"));
    QCOMPARE(RequestMetaDataTypeStateMachine::cacheTag(0xABC, 0), QStringLiteral("00000abc_00_0"));
    // The standard CRC-32 check value.
    QCOMPARE(_crc("123456789"), quint32(0xCBF43926));
}

void ComponentInformationManagerTest::generalJsonTable()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("general.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    // Each entry tries one rule of the reader: a missing CRC, a CRC written as a string, a field
    // of the wrong kind, a type that is not a whole number, and the same type twice.
    file.write(_generalJson({
        QJsonObject{{"type", 1}, {"uri", "mftp:///p.json"}}, // no CRC: skipped
        QJsonObject{{"type", 4}, {"uri", "mftp:///e.json"}, {"fileCrc", "4294967295"}, {"uriFallback", "https://x/e"},
                    {"fileCrcFallback", 7}, {"translationUri", 5}},
        QJsonObject{{"type", 1.5}, {"uri", "mftp:///q.json"}, {"fileCrc", 1}},
        QJsonObject{{"type", 5}, {"uri", "mftp:///a1.json"}, {"fileCrc", 1}},
        QJsonObject{{"type", 5}, {"uri", "mftp:///a2.json"}, {"fileCrc", 2}},
    }));
    file.close();

    CompInfoGeneral general(1, nullptr);
    general.setJson(path);
    // Type 1 is dropped for its missing CRC and 1.5 for not being a whole number. The two entries
    // of type 5 share one key.
    QCOMPARE(general.typeTable().keys(), (QList<int>{4, 5}));
    const MetadataTypeInfo events = general.typeTable().value(4);
    // The largest 32-bit value, read from a string; a conversion through a signed int would not
    // hold it.
    QCOMPARE(events.fileCrc, quint32(0xFFFFFFFF));
    QVERIFY(events.fileCrcFallbackValid);
    QCOMPARE(events.fileCrcFallback, quint32(7));
    QCOMPARE(events.uriFallback, QStringLiteral("https://x/e"));
    // A number in place of the translation address is ignored, without costing the whole entry.
    QVERIFY(events.translationUri.isEmpty());
    // Of two entries with the same type, the later one wins.
    QCOMPARE(general.typeTable().value(5).uri, QStringLiteral("mftp:///a2.json"));

    // A type the table lacks gets the default locations.
    CompInfoParam param(1, nullptr);
    // Gives the object a location first, so that the checks below show it being cleared and not
    // just never set.
    param.setUriFromMessage(QStringLiteral("mftp:///old.json"), 9);
    general.copyUrisTo(&param);
    QVERIFY(param.uri.isEmpty());
    QVERIFY(!param.fileCrcValid);

    // Version 2 is refused as a whole.
    QVERIFY(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    // The entry itself has a type, an address and a CRC, so only the version number can be the
    // reason for the empty table.
    file.write(QJsonDocument(QJsonObject{{"version", 2}, {"metadataTypes", QJsonArray{QJsonObject{
                                                               {"type", 1}, {"uri", "u"}, {"fileCrc", 1}}}}})
                   .toJson());
    file.close();
    // A fresh object, so the table checked below cannot hold entries from the first reading.
    CompInfoGeneral refused(1, nullptr);
    refused.setJson(path);
    QVERIFY(refused.typeTable().isEmpty());
}

void ComponentInformationManagerTest::paramMetadataNames()
{
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("params.json"));
    QFile file(path);
    QVERIFY(file.open(QIODevice::WriteOnly));
    QJsonObject root = QJsonDocument::fromJson(_paramsJson(QStringLiteral("x"))).object();
    QJsonArray parameters = root.value("parameters").toArray();
    // Index 2 lies between CAL.ACC{n} and SYS_AUTOSTART: the two patterns before it are kept, the
    // name after it is lost.
    parameters.insert(2, 42); // ends the reading: SYS_AUTOSTART is not read
    root["parameters"] = parameters;
    file.write(QJsonDocument(root).toJson());
    file.close();

    CompInfoParam param(2, nullptr);
    param.setJson(path);
    // An unreadable element cuts the list short but does not make the file count as missing.
    QVERIFY(!param.jsonMetadataMissing());

    // The name matches OUT{n}_FN with n = 7, and the 7 replaces {n} in the name and in both
    // descriptions.
    FactMetaData *out7 = param.factMetaDataForName(QStringLiteral("OUT7_FN"), FactMetaData::valueTypeInt32);
    QCOMPARE(out7->name(), QStringLiteral("OUT7_FN"));
    QCOMPARE(out7->shortDescription(), QStringLiteral("Output 7 function x"));
    QCOMPARE(out7->longDescription(), QStringLiteral("Function of output 7"));
    // Asking again for the same name returns the same object, not a second copy.
    QCOMPARE(param.factMetaDataForName(QStringLiteral("OUT7_FN"), FactMetaData::valueTypeInt32), out7);

    // The pattern's other characters are literal and the whole name must match.
    QCOMPARE(param.factMetaDataForName(QStringLiteral("CAL.ACC3"), FactMetaData::valueTypeFloat)->shortDescription(),
             QStringLiteral("Accel 3"));
    // Each name misses a pattern in one way: another character for the dot, extra text in front,
    // extra text behind, and a letter where the number belongs.
    for (const char *name : {"CALXACC3", "XOUT7_FN", "OUT7_FN2", "OUTX_FN"}) {
        // An unmatched name still gets metadata and not a null pointer: blank description, the
        // type asked for, and a category made from component id 2.
        FactMetaData *generic = param.factMetaDataForName(QString::fromLatin1(name), FactMetaData::valueTypeUint8);
        QVERIFY2(generic->shortDescription().isEmpty(), name);
        QCOMPARE(generic->type(), FactMetaData::valueTypeUint8);
        QCOMPARE(generic->category(), QStringLiteral("Component 2"));
    }
    QVERIFY(param.factMetaDataForName(QStringLiteral("SYS_AUTOSTART"), FactMetaData::valueTypeInt32)
                ->shortDescription()
                .isEmpty());
    // Without a description the group is the part of the name before the first underscore.
    QCOMPARE(param.factMetaDataForName(QStringLiteral("MOT_SPIN_MIN"), FactMetaData::valueTypeFloat)->group(),
             QStringLiteral("MOT"));
    // Here nothing stands before the underscore, so the group stays the default of a new
    // FactMetaData.
    QCOMPARE(param.factMetaDataForName(QStringLiteral("_HIDDEN"), FactMetaData::valueTypeFloat)->group(),
             FactMetaData(FactMetaData::valueTypeFloat).group());
}

void ComponentInformationManagerTest::ftpDownloadCachedAndReused()
{
    const QByteArray params = _paramsJson(QStringLiteral("ftp"));
    // JSON numbers are doubles, which hold every 32-bit CRC exactly. Passed as an int, a CRC above
    // 2147483647 would turn negative.
    const QByteArray general = _generalJson({QJsonObject{{"type", 1}, {"uri", "mftp:///params.json"},
                                                         {"fileCrc", double(_crc(params))}}});
    QVERIFY(!_writeTree({{"general.json", general}, {"params.json", params}}).isEmpty());
    // The vehicle announces the address of the general file together with its CRC. The same
    // options serve both connections, so the second announces the same CRC and can be answered
    // from the cache.
    const QStringList options = {"--comp-metadata", "mftp:///general.json", "--comp-metadata-crc",
                                 QString::number(_crc(general))};

    Vehicle *vehicle = _connect(options);
    QVERIFY(vehicle);
    QCOMPARE(vehicle->compInfoManager()->compInfoParam(1)
                 ->factMetaDataForName(QStringLiteral("OUT3_FN"), FactMetaData::valueTypeInt32)
                 ->shortDescription(),
             QStringLiteral("Output 3 function ftp"));
    // Shows that the first connection did use FTP, which gives the zero after the second one its
    // meaning.
    QVERIFY(_ftpRequests() > 0);
    // The general file is stored as type 0, the parameter file as type 1.
    QVERIFY(!ComponentInformationCache::instance().lookup(RequestMetaDataTypeStateMachine::cacheTag(_crc(general), 0)).isEmpty());
    const QString cachedParams =
        ComponentInformationCache::instance().lookup(RequestMetaDataTypeStateMachine::cacheTag(_crc(params), 1));
    QVERIFY(!cachedParams.isEmpty());
    QVERIFY(QFile::exists(cachedParams)); // used, and kept

    // The next connection takes both files from the cache: no FTP at all.
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    // Both vehicles have id 1. The first must be gone, or waitForVehicle() could find it in place
    // of the new one.
    QVERIFY(VehicleTest::waitForNoVehicles());
    vehicle = _connect(options);
    QVERIFY(vehicle);
    QCOMPARE(_ftpRequests(), 0);
    // The description is still there, although nothing was transferred this time.
    QCOMPARE(vehicle->compInfoManager()->compInfoParam(1)
                 ->factMetaDataForName(QStringLiteral("OUT3_FN"), FactMetaData::valueTypeInt32)
                 ->shortDescription(),
             QStringLiteral("Output 3 function ftp"));
}

void ComponentInformationManagerTest::crcMismatchNotCached()
{
    const QByteArray params = _paramsJson(QStringLiteral("mismatch"));
    // Flipping one bit gives a value that surely differs from the real CRC.
    const quint32 wrongCrc = _crc(params) ^ 0x1;
    const QByteArray general = _generalJson(
        {QJsonObject{{"type", 1}, {"uri", "mftp:///params2.json"}, {"fileCrc", double(wrongCrc)}}});
    QVERIFY(!_writeTree({{"general2.json", general}, {"params2.json", params}}).isEmpty());

    // The general file is announced with its correct CRC, so only the parameter file is in
    // conflict.
    Vehicle *vehicle = _connect({"--comp-metadata", "mftp:///general2.json", "--comp-metadata-crc",
                                 QString::number(_crc(general))});
    QVERIFY(vehicle);
    // Used for this session, but never stored under the CRC it does not have.
    QCOMPARE(vehicle->compInfoManager()->compInfoParam(1)
                 ->factMetaDataForName(QStringLiteral("OUT1_FN"), FactMetaData::valueTypeInt32)
                 ->shortDescription(),
             QStringLiteral("Output 1 function mismatch"));
    QVERIFY(ComponentInformationCache::instance().lookup(RequestMetaDataTypeStateMachine::cacheTag(wrongCrc, 1)).isEmpty());
    // Nor is the file stored under the CRC it really has, which nobody announced.
    QVERIFY(ComponentInformationCache::instance()
                .lookup(RequestMetaDataTypeStateMachine::cacheTag(_crc(params), 1))
                .isEmpty());
}

void ComponentInformationManagerTest::componentInformationFallbackAndHttpXz()
{
    ZvtTestHttpServer http;
    QVERIFY(http.listen());
    const QByteArray params = _paramsJson(QStringLiteral("http xz"));
    QTemporaryDir dir;
    QFile plain(dir.filePath(QStringLiteral("params.json")));
    QVERIFY(plain.open(QIODevice::WriteOnly));
    plain.write(params);
    plain.close();
    // Needs the xz program on the machine: execute() returns a negative value if it cannot be
    // started. With -k the plain file stays beside the new .xz file.
    QCOMPARE(QProcess::execute(QStringLiteral("xz"), {QStringLiteral("-k"), plain.fileName()}), 0);
    QFile xz(plain.fileName() + QStringLiteral(".xz"));
    QVERIFY(xz.open(QIODevice::ReadOnly));
    const QByteArray compressed = xz.readAll();
    // Serves the compressed bytes as they are, so inflating them is left to the code under test.
    http.setRoute("/meta/params.json.xz", compressed);
    http.setRoute("/meta/missing.json", ZvtTestHttpServer::Route{404, "Not Found", {}});

    // The primary location fails; the fallback is compressed, and is cached under its own CRC.
    const QByteArray general = _generalJson({QJsonObject{
        {"type", 1}, {"uri", http.base() + "/meta/missing.json"}, {"fileCrc", 1},
        {"uriFallback", http.base() + "/meta/params.json.xz"}, {"fileCrcFallback", double(_crc(compressed))}}});
    // Only the general file goes into the FTP tree; the parameter file can be had by HTTP alone.
    QVERIFY(!_writeTree({{"general3.json", general}}).isEmpty());

    // No COMPONENT_METADATA: the location comes from COMPONENT_INFORMATION.
    Vehicle *vehicle = _connect({"--comp-information", "mftp:///general3.json", "--comp-information-crc",
                                 QString::number(_crc(general))});
    QVERIFY(vehicle);
    QCOMPARE(vehicle->compInfoManager()->compInfoParam(1)
                 ->factMetaDataForName(QStringLiteral("OUT2_FN"), FactMetaData::valueTypeInt32)
                 ->shortDescription(),
             QStringLiteral("Output 2 function http xz"));
    // Exactly one request each: the failed address is not tried again before the fallback is used.
    QCOMPARE(http.count("/meta/missing.json"), 1);
    QCOMPARE(http.count("/meta/params.json.xz"), 1);
    // The key is the CRC of the compressed bytes, as announced for the fallback, although the
    // stored content is the inflated file.
    const QString cached =
        ComponentInformationCache::instance().lookup(RequestMetaDataTypeStateMachine::cacheTag(_crc(compressed), 1));
    QVERIFY(!cached.isEmpty());
    QFile cachedFile(cached);
    QVERIFY(cachedFile.open(QIODevice::ReadOnly));
    QCOMPARE(cachedFile.readAll(), params); // stored inflated
}

void ComponentInformationManagerTest::refusedLocationNotFetched()
{
    ZvtTestHttpServer http;
    QVERIFY(http.listen());
    const QByteArray params = _paramsJson(QStringLiteral("refused"));
    http.setRoute("/params.json", params);
    // Reached by a name other than a loopback address: refused before any request goes out.
    const QString remote = QStringLiteral("http://127.0.0.1.nip.invalid:%1/params.json").arg(http.port());
    // The fallback names an existing file with the right CRC, so its file: scheme is what must
    // keep it from being used.
    const QByteArray general = _generalJson(
        {QJsonObject{{"type", 1}, {"uri", remote}, {"fileCrc", double(_crc(params))},
                     {"uriFallback", "file://" + _tree.filePath("params4.json")}, {"fileCrcFallback", double(_crc(params))}}});
    QVERIFY(!_writeTree({{"general4.json", general}, {"params4.json", params}}).isEmpty());

    Vehicle *vehicle = _connect({"--comp-metadata", "mftp:///general4.json", "--comp-metadata-crc",
                                 QString::number(_crc(general))});
    QVERIFY(vehicle);
    CompInfoParam *param = vehicle->compInfoManager()->compInfoParam(1);
    // With both locations out, the connection still completes and the parameter metadata is
    // reported as missing.
    QVERIFY(param->jsonMetadataMissing());
    QVERIFY(http.requests().isEmpty());
    // Storing a download moves its file into the cache. That the original is still in place shows
    // it was not treated as one.
    QVERIFY(QFile::exists(_tree.filePath("params4.json")));
}

void ComponentInformationManagerTest::noLocationStillCompletes()
{
    // Neither location message is answered: nothing is downloaded and the connection goes on.
    Vehicle *vehicle = _connect({});
    QVERIFY(vehicle);
    QVERIFY(vehicle->compInfoManager()->compInfoGeneral(1)->uri.isEmpty());
    QVERIFY(!vehicle->compInfoManager()->isMetadataTypeSupported(1));
    QCOMPARE(_ftpRequests(), 0);
    // A set, because a request may be repeated and the order does not matter here.
    QSet<int> requested;
    for (const ZvtSimVehicle::Message &command : _sim->received(QStringLiteral("COMMAND_LONG"))) {
        // For this command the first parameter is the id being asked for, so the set ends up with
        // the ids the station requested.
        if (int(command.number(QStringLiteral("command"))) == 512) {
            requested.insert(int(command.number(QStringLiteral("param1"))));
        }
    }
    // Both ids must have been asked for: one unanswered request does not stop the other from being
    // sent.
    QVERIFY(requested.contains(397));
    QVERIFY(requested.contains(395));
}

// A vehicle that publishes no parameter metadata: a user who has put the metadata file of a PX4 build beside the
// settings file sees its descriptions, units and flags in the parameter editor.
void ComponentInformationManagerTest::firmwareMetadataFileOfTheUser()
{
    // The file is put in place before _connect(), since the parameters and their metadata are
    // loaded during the connection.
    const QString placed = PX4ParameterMetaData::overrideMetaDataFile();
    // The directory may not exist yet, and QFile::copy() does not create it.
    QVERIFY(QDir().mkpath(QFileInfo(placed).path()));
    // QFile::copy() refuses to overwrite, so a file left over from an aborted run would make the
    // next check fail.
    QFile::remove(placed);
    QVERIFY(QFile::copy(ZvtTest::sharedDataDir() + QStringLiteral("/px4/parameters.xml"), placed));

    // Gives the vehicle parameters that the copied file describes; each option names the
    // parameter, its value and its type.
    Vehicle *vehicle = _connect({"--param", "BAT_V_EMPTY=3.4:REAL32", "--param", "TRIG_INTERVAL=40:REAL32", "--param",
                                 "BAT_N_CELLS=4:INT32"});
    QVERIFY(vehicle);
    ParameterManager *parameters = vehicle->parameterManager();
    Fact *empty = parameters->getParameter(1, QStringLiteral("BAT_V_EMPTY"));
    QVERIFY(empty);
    QCOMPARE(empty->shortDescription(), QStringLiteral("Empty cell voltage (5C load)"));
    QVERIFY(empty->vehicleRebootRequired());
    QCOMPARE(empty->cookedUnits(), QStringLiteral("V"));
    Fact *interval = parameters->getParameter(1, QStringLiteral("TRIG_INTERVAL"));
    QVERIFY(interval);
    QCOMPARE(interval->shortDescription(), QStringLiteral("Camera trigger interval"));
    QCOMPARE(interval->cookedUnits(), QStringLiteral("ms"));
    QCOMPARE(interval->decimalPlaces(), 1);
    Fact *cells = parameters->getParameter(1, QStringLiteral("BAT_N_CELLS"));
    QVERIFY(cells);
    // The raw value 4 is shown by the text that the metadata file assigns to it.
    QCOMPARE(cells->enumStringValue(), QStringLiteral("4S Battery"));
}

ZVT_VEHICLE_TEST_MAIN(ComponentInformationManagerTest)
#include "ComponentInformationManagerTest.moc"
