// The camera definition document read into a camera's settings (from the definition's cache file, so no
// vehicle and no network are needed): flags, localisation, exclusions, ranges and their conditions, failed
// loads, safe cache names, the extended parameter value encodings, and mutated documents.
#include "AppSettings.h"
#include "BadInputRunner.h"
#include "Fact.h"
#include "ScopedTimerScale.h"
#include "SettingsManager.h"
#include "VehicleCameraControl.h"
#include "VehicleTestSupport.h"
#include "ZvtCameraParamIO.h"
#include "ZvtMessageLog.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLocale>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <cstring>
#include <memory>

namespace {

// Feeds hand-made camera definitions and parameter messages to a VehicleCameraControl that has no
// vehicle, and checks the Facts, setting lists and logs that result. Most tests go through
// _camera(), which writes the document to the cache name derived from information() and then
// builds the control, so loading is over when it returns. Tests that need values next push
// messages from valueMessage() into the control and read the Facts back. init() gives each run its
// own save directory and a fixed locale, and cleanup() undoes both. The table-driven tests for
// names, conditions and encodings call static functions and need no camera.
QByteArray resource(const QString &name)
{
    // A resource that cannot be opened gives an empty array. _camera() would write that as an
    // empty file without complaint, so the mistake shows only in the checks that follow.
    QFile file(QStringLiteral(":/camera/") + name);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// Builds the message a camera would announce itself with. Vendor, model and version together
// decide the cache file name, so they have to agree with _cachePath().
mavlink_camera_information_t information(const QByteArray &vendor, const QByteArray &model, int version)
{
    mavlink_camera_information_t info{};
    // The name fields hold 32 bytes and need no terminator when full. The zeroed struct ends
    // shorter names: "Acme" copies 4 bytes and leaves 28 zeros.
    std::memcpy(info.vendor_name, vendor.constData(), size_t(qMin<qsizetype>(vendor.size(), 32)));
    std::memcpy(info.model_name, model.constData(), size_t(qMin<qsizetype>(model.size(), 32)));
    info.cam_definition_version = uint16_t(version);
    // Never reached while the cache file parses: the cache is read first.
    std::strcpy(info.cam_definition_uri, "http://127.0.0.1:9/definition.xml");
    info.flags = CAMERA_CAP_FLAGS_CAPTURE_IMAGE | CAMERA_CAP_FLAGS_HAS_MODES;
    return info;
}

// Packs a value as the camera would send it. The type tag and the bytes come from the same type
// argument, so they agree unless a test overwrites param_type afterwards.
mavlink_param_ext_value_t valueMessage(const QString &name, const QVariant &value, FactMetaData::ValueType_t type)
{
    mavlink_param_ext_value_t message{};
    const QByteArray id = name.toLatin1();
    // The id field is 16 bytes, cut at that length and unterminated when full; shorter names end
    // in the zeros of the initialised struct.
    std::memcpy(message.param_id, id.constData(), size_t(qMin<qsizetype>(id.size(), 16)));
    const QByteArray field = ZvtCameraParamIO::encode(value, type);
    // Copies a fixed 128 bytes, so encode() must return at least that many even for a one-byte
    // value. encodings() checks that it returns exactly 128.
    std::memcpy(message.param_value, field.constData(), 128);
    message.param_type = ZvtCameraParamIO::extendedType(type);
    return message;
}

} // namespace

// QtTest runs the private slots in declaration order and pairs each one with the _data slot of the
// same name. init() and cleanup() run around every data row, not just every function. Helpers stay
// outside the slots section, or they would be run as tests.
class VehicleCameraDefinitionTest : public QObject
{
    Q_OBJECT

private slots:
    void init();
    void cleanup();
    void productValues();
    void cacheNames_data();
    void cacheNames();
    void attributes();
    void exclusionsAndCompletion();
    void rangeFollowsCondition();
    void pendingUpdatesBatch();
    void localisation_data();
    void localisation();
    void missingDescription();
    void conditions_data();
    void conditions();
    void encodings_data();
    void encodings();
    void decodings_data();
    void decodings();
    void mutatedDocuments();

private:
    /// A camera whose definition comes from its cache file holding bytes.
    std::unique_ptr<VehicleCameraControl> _camera(const QByteArray &bytes);
    QString _cachePath() const;

    // Replaced for each run, so no cached definition carries over from one test or row to the
    // next.
    std::unique_ptr<QTemporaryDir> _save;
};

void VehicleCameraDefinitionTest::init()
{
    _save = std::make_unique<QTemporaryDir>();
    QVERIFY(_save->isValid());
    // Points the application at the temporary directory. Setting the path is also what has to
    // bring the Parameters folder into being, as the next check requires: _camera() opens its file
    // there, and QFile creates no missing directories.
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(_save->path());
    QVERIFY(QDir(_save->path()).exists(QStringLiteral("Parameters")));
    // Fixes the language so that the expected English texts do not depend on the machine's locale.
    // localisation() sets its own locale after this.
    QLocale::setDefault(QLocale(QStringLiteral("en_US")));
}

void VehicleCameraDefinitionTest::cleanup()
{
    QLocale::setDefault(QLocale::system());
    // The setting is emptied before the directory goes, so it never names a folder that has been
    // deleted.
    SettingsManager::instance()->appSettings()->savePath()->setRawValue(QString());
    _save.reset();
}

// Has to equal definitionFileName("Acme", "Cam1", 3), which the "ordinary" row of
// cacheNames_data() pins. If the two drift apart, the control does not find the document written
// for it.
QString VehicleCameraDefinitionTest::_cachePath() const
{
    return _save->filePath(QStringLiteral("Parameters/Acme_Cam1_003.xml"));
}

// Returns null only when the file cannot be written. A document that does not load still gives a
// camera, and callers tell the cases apart with isBasic().
std::unique_ptr<VehicleCameraControl> VehicleCameraDefinitionTest::_camera(const QByteArray &bytes)
{
    QFile::remove(_cachePath());
    QFile file(_cachePath());
    // A short write counts as a failure too; otherwise a truncated document would be tested as if
    // it were the intended one.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size()) {
        return nullptr;
    }
    // Closing flushes QFile's buffer. The constructor below reads the same path, and could see an
    // incomplete document if the file were still open.
    file.close();
    const mavlink_camera_information_t info = information("Acme", "Cam1", 3);
    return std::make_unique<VehicleCameraControl>(&info, nullptr, 100);
}

// Pins the unscaled waits and retry limits, so a changed constant fails here even though tests
// that wait run on a shortened scale.
void VehicleCameraDefinitionTest::productValues()
{
    QCOMPARE(VehicleCameraControl::settingsRequestDelayMs, 500);
    QCOMPARE(VehicleCameraControl::streamDiscoveryDelayMs, 1000);
    QCOMPARE(VehicleCameraControl::captureStatusFirstDelayMs, 1500);
    QCOMPARE(VehicleCameraControl::storageRequestDelayMs, 2000);
    QCOMPARE(VehicleCameraControl::statusRetryMs, 1000);
    QCOMPARE(VehicleCameraControl::videoCaptureStatusPollMs, 5000);
    QCOMPARE(VehicleCameraControl::recordTimeUpdateMs, 333);
    QCOMPARE(VehicleCameraControl::maxStatusRetries, 5);
    QCOMPARE(VehicleCameraControl::pendingUpdatesDelayMs, 500);
    QCOMPARE(VehicleCameraControl::resetSettingsDelayMs, 2500);
    QCOMPARE(ZvtCameraParamIO::writeTimeoutMs, 3000);
    QCOMPARE(ZvtCameraParamIO::requestTimeoutMs, 3500);
    QCOMPARE(ZvtCameraParamIO::maxRetries, 3);
}

// The version is padded to at least three digits and never cut: 7 gives 007, 1234 stays as it is.
// Separators, dots and control characters each become one underscore. In the "parent" row, two
// dots, the joining underscore and the six characters of "../../" make the nine underscores before
// "etc".
void VehicleCameraDefinitionTest::cacheNames_data()
{
    QTest::addColumn<QString>("vendor");
    QTest::addColumn<QString>("model");
    QTest::addColumn<int>("version");
    QTest::addColumn<QString>("expected");
    QTest::newRow("ordinary") << "Acme" << "Cam1" << 3 << "Acme_Cam1_003.xml";
    QTest::newRow("version 7") << "Vendor" << "Model" << 7 << "Vendor_Model_007.xml";
    QTest::newRow("version 1234") << "Vendor" << "Model" << 1234 << "Vendor_Model_1234.xml";
    QTest::newRow("separators") << "a/b" << "c\\d" << 1 << "a_b_c_d_001.xml";
    QTest::newRow("parent") << ".." << "../../etc" << 1 << "_________etc_001.xml";
    QTest::newRow("control") << QString::fromLatin1("x\ny") << QString::fromLatin1("\x01") << 0 << "x_y___000.xml";
}

void VehicleCameraDefinitionTest::cacheNames()
{
    QFETCH(QString, vendor);
    QFETCH(QString, model);
    QFETCH(int, version);
    QFETCH(QString, expected);
    const QString name = VehicleCameraControl::definitionFileName(vendor, model, version);
    QCOMPARE(name, expected);
    QVERIFY(VehicleCameraControl::pathInside(QDir(_save->path()).filePath(name), _save->path()));
    // This path begins with the save path as text but resolves to its parent. A plain prefix
    // comparison would accept it, so pathInside() has to resolve the ".." first.
    QVERIFY(!VehicleCameraControl::pathInside(_save->path() + QStringLiteral("/../x.xml"), _save->path()));
}

void VehicleCameraDefinitionTest::attributes()
{
    auto camera = _camera(resource(QStringLiteral("camera-definition.xml")));
    QVERIFY(camera);
    QCOMPARE(camera->version(), 3);
    QCOMPARE(camera->modelName(), QStringLiteral("Cam1"));
    QVERIFY(!camera->isBasic());
    // control="0" makes a Fact that is never listed.
    QCOMPARE(camera->settingNames(),
             QStringList({"CAM_EV", "CAM_ISO", "CAM_VIDRES", "CAM_VIDFMT", "CAM_WBMODE"}));
    // No value has arrived yet, so no exclusion is in force and the active list equals the full
    // one.
    QCOMPARE(camera->activeSettings(), camera->settingNames());
    QVERIFY(camera->factExists(QStringLiteral("CAM_MODE")));
    // Only the text "0" clears a flag: readonly="false" is read-only.
    QVERIFY(camera->getFact(QStringLiteral("CAM_ISO"))->readOnly());
    QVERIFY(!camera->getFact(QStringLiteral("CAM_EV"))->readOnly());
    Fact *ev = camera->getFact(QStringLiteral("CAM_EV"));
    QCOMPARE(ev->rawMin().toDouble(), -2.0);
    QCOMPARE(ev->rawMax().toDouble(), 2.0);
    QCOMPARE(ev->rawIncrement(), 0.5);
    // No message has been handled, so the 100 comes from the document's default.
    QCOMPARE(camera->getFact(QStringLiteral("CAM_ISO"))->rawValue().toUInt(), 100u);
    QCOMPARE(camera->getFact(QStringLiteral("CAM_ISO"))->enumStrings(), QStringList({"25", "100", "200"}));
    // The cached document is not written again.
    QFile cache(_cachePath());
    QVERIFY(cache.open(QIODevice::ReadOnly));
    QCOMPARE(cache.readAll(), resource(QStringLiteral("camera-definition.xml")));
    // Accessors answer only once all values are in.
    QVERIFY(!camera->paramComplete());
    QCOMPARE(camera->iso(), nullptr);
    QCOMPARE(camera->mode(), nullptr);
}

// Walks one camera through completion, a mode change in each direction and then replies it must
// drop. The later steps depend on the values left by the earlier ones.
void VehicleCameraDefinitionTest::exclusionsAndCompletion()
{
    auto camera = _camera(resource(QStringLiteral("camera-definition.xml")));
    QVERIFY(camera);
    QSignalSpy ready(camera.get(), &MavlinkCameraControl::parametersReady);
    QSignalSpy active(camera.get(), &MavlinkCameraControl::activeSettingsChanged);
    // The five listed settings plus CAM_MODE, which is never listed but still counts towards
    // completion.
    const QList<QPair<QString, FactMetaData::ValueType_t>> params = {
        {"CAM_MODE", FactMetaData::valueTypeUint32}, {"CAM_EV", FactMetaData::valueTypeFloat},
        {"CAM_ISO", FactMetaData::valueTypeUint32}, {"CAM_VIDRES", FactMetaData::valueTypeUint32},
        {"CAM_VIDFMT", FactMetaData::valueTypeUint32}, {"CAM_WBMODE", FactMetaData::valueTypeUint8}};
    // Completion is checked before each message, so it is the sixth and last one that must bring
    // it about. CAM_MODE gets 1 here because 0 would already exclude CAM_VIDRES; all the others
    // get 0.
    for (const auto &[name, type] : params) {
        QVERIFY(!camera->paramComplete());
        camera->handleParamExtValue(valueMessage(name, name == "CAM_MODE" ? 1 : 0, type));
    }
    QVERIFY(camera->paramComplete());
    // Six values arrive but the signal comes once, with the last. After that, each mode change
    // below adds one more, giving 2 and then 3.
    QCOMPARE(ready.count(), 1);
    QVERIFY(camera->iso());
    QVERIFY(camera->mode());
    QCOMPARE(camera->wb(), camera->getFact(QStringLiteral("CAM_WBMODE")));

    // Photo mode hides the video resolution; video mode brings it back in document order.
    camera->handleParamExtValue(valueMessage("CAM_MODE", 0, FactMetaData::valueTypeUint32));
    QCOMPARE(camera->activeSettings(), QStringList({"CAM_EV", "CAM_ISO", "CAM_VIDFMT", "CAM_WBMODE"}));
    QCOMPARE(ready.count(), 2);
    camera->handleParamExtValue(valueMessage("CAM_MODE", 1, FactMetaData::valueTypeUint32));
    QCOMPARE(camera->activeSettings(), camera->settingNames());
    QCOMPARE(ready.count(), 3);
    // A lower bound: hiding and restoring CAM_VIDRES must each be announced, and further signals
    // are allowed.
    QVERIFY(active.count() >= 2);

    // Replies of unknown names or types are logged and dropped.
    ZvtTest::MessageLog log;
    camera->handleParamExtValue(valueMessage("CAM_NONE", 1, FactMetaData::valueTypeUint32));
    QVERIFY(!ZvtTest::matching(log.warnings(), "Received PARAM_EXT_VALUE for unknown param: \"CAM_NONE\"").isEmpty());
    // Built as a valid message and then given a bad type, so the type alone can be the reason for
    // dropping it. CAM_ISO keeps the 0 from the first loop instead of taking 200.
    mavlink_param_ext_value_t bad = valueMessage("CAM_ISO", 200, FactMetaData::valueTypeUint32);
    bad.param_type = 42;
    camera->handleParamExtValue(bad);
    QCOMPARE(camera->getFact(QStringLiteral("CAM_ISO"))->rawValue().toUInt(), 0u);
    QVERIFY(!ZvtTest::matching(log.messages(), "Invalid param_type used for camera setting: 42").isEmpty());
    mavlink_param_ext_ack_t ack{};
    std::memcpy(ack.param_id, "CAM_ISO", 7);
    // The acknowledgement is marked accepted and carries 100 in its first byte, so a control that
    // ignored the bad type could take the value over. The Fact staying at 0 shows that it did not.
    ack.param_value[0] = 100;
    ack.param_type = 42;
    ack.param_result = PARAM_ACK_ACCEPTED;
    camera->handleParamExtAck(ack);
    QCOMPARE(camera->getFact(QStringLiteral("CAM_ISO"))->rawValue().toUInt(), 0u);
    std::memcpy(ack.param_id, "CAM_NONE", 8);
    // The type is made valid again, which leaves the unknown name as the only fault in this
    // acknowledgement.
    ack.param_type = MAV_PARAM_EXT_TYPE_UINT32;
    camera->handleParamExtAck(ack);
    QVERIFY(!ZvtTest::matching(log.warnings(), "Received PARAM_EXT_ACK for unknown param: \"CAM_NONE\"").isEmpty());
}

// The choices of CAM_VIDFMT are narrowed to 30fps only while CAM_VIDRES is 0 and CAM_ISO is above
// 50. The test changes one of the two at a time and expects the list to follow in both directions.
void VehicleCameraDefinitionTest::rangeFollowsCondition()
{
    auto camera = _camera(resource(QStringLiteral("camera-definition.xml")));
    QVERIFY(camera);
    Fact *format = camera->getFact(QStringLiteral("CAM_VIDFMT"));
    QSignalSpy enums(format, &Fact::enumsChanged);
    // 4K with ISO 100: the condition ISO > 50 holds as numbers (as text "100" < "50").
    camera->handleParamExtValue(valueMessage("CAM_ISO", 100, FactMetaData::valueTypeUint32));
    camera->handleParamExtValue(valueMessage("CAM_VIDRES", 0, FactMetaData::valueTypeUint32));
    QCOMPARE(format->enumStrings(), QStringList({"30fps"}));
    QVERIFY(enums.count() >= 1);
    // The option names kept by the parameter's I/O object are a second copy of the choices and
    // have to change together with the Fact's enum strings.
    QCOMPARE(camera->paramIO(QStringLiteral("CAM_VIDFMT"))->optionNames(), QStringList({"30fps"}));
    // The setting named in the condition changes: the full list comes back.
    camera->handleParamExtValue(valueMessage("CAM_ISO", 25, FactMetaData::valueTypeUint32));
    // 25 > 50 is false, so the narrowed range no longer applies although the resolution is still
    // 0.
    QCOMPARE(format->enumStrings(), QStringList({"30fps", "60fps"}));
    camera->handleParamExtValue(valueMessage("CAM_ISO", 200, FactMetaData::valueTypeUint32));
    QCOMPARE(format->enumStrings(), QStringList({"30fps"}));
    // Another resolution: full list.
    camera->handleParamExtValue(valueMessage("CAM_VIDRES", 1, FactMetaData::valueTypeUint32));
    QCOMPARE(format->enumStrings(), QStringList({"30fps", "60fps"}));
    QCOMPARE(camera->paramIO(QStringLiteral("CAM_VIDFMT"))->optionNames(), QStringList({"30fps", "60fps"}));
}

void VehicleCameraDefinitionTest::pendingUpdatesBatch()
{
    // CAM_MODE names CAM_ISO and CAM_EV to be read again after it changes; without a vehicle the reads only log.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    // The scale object above is declared first and so destroyed last: it stays in force for the
    // camera's whole life and for the wait computed further down.
    auto camera = _camera(resource(QStringLiteral("camera-definition.xml")));
    QVERIFY(camera);
    ZvtTest::MessageLog log(QStringLiteral("CameraIOLog"));
    // A request unanswered for its time-out is sent again (logged as a retry first): only first requests count.
    const auto firstRequests = [&log]() {
        // A retry writes both a retry line and a request line. Three request lines with one retry
        // line therefore mean 3 - 1 = 2 first requests.
        return ZvtTest::matching(log.messages(), "Request parameter:").size()
               - ZvtTest::matching(log.messages(), "Param request retry:").size();
    };
    // Two changes in direct succession, each asking for the same two parameters. Handled
    // separately they would give four requests; gathered into one batch they give two. Nothing may
    // go out at once, which the check after them confirms.
    camera->handleParamExtValue(valueMessage("CAM_MODE", 0, FactMetaData::valueTypeUint32));
    camera->handleParamExtValue(valueMessage("CAM_MODE", 1, FactMetaData::valueTypeUint32));
    QVERIFY(ZvtTest::matching(log.messages(), "Request parameter:").isEmpty());
    QTRY_COMPARE_WITH_TIMEOUT(firstRequests(), 2, ZvtTest::scaledMs(3000));
    // One batch: a timer of the same delay started now fires after any other batch would have gone out.
    bool passed = false;
    // Started after the batch was seen, with the same scaled delay plus 1 ms, so a second batch
    // already pending would be sent before this fires. The count is then compared again.
    QTimer::singleShot(ZvtTimerScale::ms(VehicleCameraControl::pendingUpdatesDelayMs) + 1, [&passed]() { passed = true; });
    QTRY_VERIFY_WITH_TIMEOUT(passed, ZvtTest::scaledMs(3000));
    QCOMPARE(firstRequests(), 2);
    QVERIFY(!ZvtTest::matching(log.messages(), "Request parameter: \"CAM_ISO\"").isEmpty());
    QVERIFY(!ZvtTest::matching(log.messages(), "Request parameter: \"CAM_EV\"").isEmpty());
}

// An underscore name such as de_DE also serves other regions of its language, so de_AT finds it. A
// hyphenated de-DE is matched to de_DE as a whole but is not used for de_AT. With en_US nothing
// matches and the source texts remain.
void VehicleCameraDefinitionTest::localisation_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("documentLocale");
    QTest::addColumn<bool>("translated");
    QTest::newRow("de_DE exact") << "de_DE" << "de_DE" << true;
    QTest::newRow("de_AT by language") << "de_AT" << "de_DE" << true;
    QTest::newRow("de-DE for de_DE") << "de_DE" << "de-DE" << true;
    QTest::newRow("de-DE not for de_AT") << "de_AT" << "de-DE" << false;
    QTest::newRow("en_US untouched") << "en_US" << "de_DE" << false;
}

void VehicleCameraDefinitionTest::localisation()
{
    QFETCH(QString, locale);
    QFETCH(QString, documentLocale);
    QFETCH(bool, translated);
    // Must come before _camera(), because the texts are chosen while the document is loaded.
    // cleanup() restores the system locale even if a check fails.
    QLocale::setDefault(QLocale(locale));
    QByteArray document = resource(QStringLiteral("camera-definition.xml"));
    // Renames the locale element in the document. For the rows with de_DE this replaces the text
    // with itself.
    document.replace("<locale name=\"de_DE\">", "<locale name=\"" + documentLocale.toLatin1() + "\">");
    auto camera = _camera(document);
    QVERIFY(camera);
    Fact *wb = camera->getFact(QStringLiteral("CAM_WBMODE"));
    QVERIFY(wb);
    QCOMPARE(wb->shortDescription(), translated ? QStringLiteral("Weissabgleich") : QStringLiteral("White Balance"));
    QCOMPARE(wb->enumStrings(), translated ? QStringList({"Auto", "Sonnig"}) : QStringList({"Auto", "Sunny"}));
    // A source text equal to a parameter name never renames the parameter.
    QVERIFY(camera->factExists(QStringLiteral("CAM_ISO")));
    QVERIFY(camera->settingNames().contains(QStringLiteral("CAM_ISO")));
}

void VehicleCameraDefinitionTest::missingDescription()
{
    QByteArray document = resource(QStringLiteral("camera-definition.xml"));
    document.replace("<description>Video Resolution</description>", "");
    // Opened before the camera is built, since the complaint is logged during loading.
    ZvtTest::MessageLog log;
    auto camera = _camera(document);
    QVERIFY(camera);
    QVERIFY(!ZvtTest::matching(log.messages(), "Parameter CAM_VIDRES missing parameter description").isEmpty());
    // Pass 1 listed every setting; the Facts stop before the faulty one.
    QVERIFY(!camera->isBasic());
    // The names of all five settings are kept, yet Facts exist only up to the fault: CAM_ISO
    // stands before CAM_VIDRES in the document and CAM_WBMODE after it.
    QCOMPARE(camera->settingNames().size(), 5);
    QVERIFY(camera->factExists(QStringLiteral("CAM_ISO")));
    QVERIFY(!camera->factExists(QStringLiteral("CAM_VIDRES")));
    QVERIFY(!camera->factExists(QStringLiteral("CAM_WBMODE")));
}

// The first three rows come out differently as text: "10" sorts before "5", "9" after "10", and
// "1.0" is not equal to "1". When one side is not a number both are compared as text, so "10" >
// "a" is false because digits sort before letters.
void VehicleCameraDefinitionTest::conditions_data()
{
    QTest::addColumn<QString>("current");
    QTest::addColumn<QString>("op");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("expected");
    QTest::newRow("10 > 5 as numbers") << "10" << ">" << "5" << true;
    QTest::newRow("9 < 10 as numbers") << "9" << "<" << "10" << true;
    QTest::newRow("1.0 = 1") << "1.0" << "=" << "1" << true;
    QTest::newRow("2 != 1") << "2" << "!=" << "1" << true;
    QTest::newRow("text equal") << "auto" << "=" << "auto" << true;
    QTest::newRow("text order") << "b" << ">" << "a" << true;
    QTest::newRow("mixed as text") << "10" << ">" << "a" << false;
}

void VehicleCameraDefinitionTest::conditions()
{
    QFETCH(QString, current);
    QFETCH(QString, op);
    QFETCH(QString, value);
    QFETCH(bool, expected);
    QCOMPARE(VehicleCameraControl::compareConditionValues(current, op, value), expected);
}

// Values are little-endian at the start of the field: 0x01020304 becomes 04 03 02 01, and the
// float 1.5 (0x3fc00000) becomes 00 00 c0 3f. Byte arrays are given explicit lengths because they
// contain zeros that would otherwise end them. The zero after int16 -2 (fe ff) shows that the sign
// does not spread past the type's width. Bool shares uint8's extended type.
void VehicleCameraDefinitionTest::encodings_data()
{
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<int>("type");
    QTest::addColumn<QByteArray>("prefix");
    QTest::addColumn<int>("extendedType");
    QTest::newRow("uint8") << QVariant(200) << int(FactMetaData::valueTypeUint8) << QByteArray("\xc8\x00", 2) << 1;
    QTest::newRow("bool") << QVariant(true) << int(FactMetaData::valueTypeBool) << QByteArray("\x01\x00", 2) << 1;
    QTest::newRow("int8") << QVariant(-2) << int(FactMetaData::valueTypeInt8) << QByteArray("\xfe\x00", 2) << 2;
    QTest::newRow("int16") << QVariant(-2) << int(FactMetaData::valueTypeInt16) << QByteArray("\xfe\xff\x00", 3) << 4;
    QTest::newRow("uint32") << QVariant(0x01020304u) << int(FactMetaData::valueTypeUint32)
                            << QByteArray("\x04\x03\x02\x01\x00", 5) << 5;
    QTest::newRow("int64") << QVariant(qint64(-1)) << int(FactMetaData::valueTypeInt64)
                           << QByteArray("\xff\xff\xff\xff\xff\xff\xff\xff\x00", 9) << 8;
    QTest::newRow("float 1.5") << QVariant(1.5) << int(FactMetaData::valueTypeFloat)
                               << QByteArray("\x00\x00\xc0\x3f\x00", 5) << 9;
    QTest::newRow("double 1.5") << QVariant(1.5) << int(FactMetaData::valueTypeDouble)
                                << QByteArray("\x00\x00\x00\x00\x00\x00\xf8\x3f\x00", 9) << 10;
    QTest::newRow("string 5") << QVariant(QStringLiteral("hello")) << int(FactMetaData::valueTypeString)
                              << QByteArray("hello\x00", 6) << 11;
    // A text longer than the field is cut to 128 bytes and leaves no room for a terminator.
    QTest::newRow("string 200") << QVariant(QString(200, QLatin1Char('s'))) << int(FactMetaData::valueTypeString)
                                << QByteArray(128, 's') << 11;
    QTest::newRow("elapsed as int32") << QVariant(7) << int(FactMetaData::valueTypeElapsedTimeInSeconds)
                                      << QByteArray("\x07\x00\x00\x00\x00", 5) << 6;
}

void VehicleCameraDefinitionTest::encodings()
{
    QFETCH(QVariant, value);
    QFETCH(int, type);
    QFETCH(QByteArray, prefix);
    QFETCH(int, extendedType);
    const QByteArray field = ZvtCameraParamIO::encode(value, FactMetaData::ValueType_t(type));
    QCOMPARE(field.size(), 128);
    QCOMPARE(field.left(prefix.size()), prefix);
    // Everything behind the value must be zero, not leftover memory. For the 200-character string
    // the prefix fills the field and both sides are empty.
    QCOMPARE(field.mid(prefix.size()), QByteArray(128 - prefix.size(), '\0'));
    QCOMPARE(int(ZvtCameraParamIO::extendedType(FactMetaData::ValueType_t(type))), extendedType);
}

// The type numbers are those of MAVLink's extended parameter types, 1 to 11, so 0 and 12 lie just
// outside at either end. Text stops at the first NUL, giving "abc" from "abc", NUL, "xyz", or at
// 128 bytes when there is none.
void VehicleCameraDefinitionTest::decodings_data()
{
    QTest::addColumn<QByteArray>("field");
    QTest::addColumn<int>("paramType");
    QTest::addColumn<QVariant>("expected");
    QTest::addColumn<bool>("ok");
    QTest::newRow("int16 -2") << QByteArray("\xfe\xff", 2) << 4 << QVariant(-2) << true;
    QTest::newRow("uint32") << QByteArray("\x04\x03\x02\x01", 4) << 5 << QVariant(0x01020304u) << true;
    QTest::newRow("real64 1.5") << QByteArray("\x00\x00\x00\x00\x00\x00\xf8\x3f", 8) << 10 << QVariant(1.5) << true;
    QTest::newRow("custom to NUL") << QByteArray("abc\x00xyz", 7) << 11 << QVariant(QStringLiteral("abc")) << true;
    QTest::newRow("custom 128 unterminated") << QByteArray(128, 'c') << 11 << QVariant(QString(128, QLatin1Char('c')))
                                             << true;
    QTest::newRow("type 0") << QByteArray("\x01", 1) << 0 << QVariant() << false;
    QTest::newRow("type 12") << QByteArray("\x01", 1) << 12 << QVariant() << false;
}

void VehicleCameraDefinitionTest::decodings()
{
    QFETCH(QByteArray, field);
    QFETCH(int, paramType);
    QFETCH(QVariant, expected);
    QFETCH(bool, ok);
    QByteArray full = field;
    // decode() receives a bare pointer without a length, so the short rows are padded to the full
    // 128 bytes it may read.
    full.append(QByteArray(128 - field.size(), '\0'));
    // Starts as false, so the rows that expect success pass only if decode() sets it.
    bool decoded = false;
    const QVariant value = ZvtCameraParamIO::decode(full.constData(), uint8_t(paramType), &decoded);
    QCOMPARE(decoded, ok);
    if (ok) {
        // Compared as text, so the numeric type held by the decoded variant does not matter, only
        // its value.
        QCOMPARE(value.toString(), expected.toString());
    }
}

// Runs the loader on altered copies of the valid document. A rejected document is a normal
// outcome; what must hold is that anything the control did build is complete.
void VehicleCameraDefinitionTest::mutatedDocuments()
{
    const QByteArray seed = resource(QStringLiteral("camera-definition.xml"));
    ZvtTest::BadInputRunner runner(QStringLiteral("camera definition"), 2000);
    // The callback returns an empty string for a pass and a description for a failure. Through
    // accepted it reports separately whether the definition loaded.
    const QString failure = runner.runMutations(seed, 150, 0xca3e, [this](const QByteArray &input, bool &accepted) {
        auto camera = _camera(input);
        if (!camera) {
            return QStringLiteral("cannot write the cache file");
        }
        accepted = !camera->isBasic();
        // Whatever was built is consistent: every Fact that exists has its parameter I/O object.
        for (const QString &name : camera->factNames()) {
            if (!camera->paramIO(name)) {
                return QStringLiteral("Fact %1 without I/O").arg(name);
            }
        }
        return QString();
    });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

// The moc include after this is needed because the Q_OBJECT class is declared in a .cpp file;
// without it the class's meta-object code would not be compiled in.
ZVT_VEHICLE_TEST_MAIN(VehicleCameraDefinitionTest)
#include "VehicleCameraDefinitionTest.moc"
