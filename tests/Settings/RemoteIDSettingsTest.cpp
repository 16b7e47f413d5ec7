/*
 * Checks the limits and defaults of the Remote ID and RTK settings at three points: when a user's
 * entry is validated, when code sets a raw value, and when a hand-edited settings file is loaded.
 * Validation answers with an error text, while setting and loading correct the value instead, by
 * cutting texts or bringing positions into range. The tests therefore compare both the fact in
 * memory and the settings file. Rows name a setting as text, and the fact is found through the
 * group's property of that name. A settings file prepared by a test must be in place before the
 * group is constructed.
 */
#include "RTKSettings.h"
#include "RemoteIDSettings.h"
#include "SettingsTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtTest/QtTest>

namespace {

// Goes to the settings file and not to the fact, so a value that changed in memory but was not
// written shows up as a difference. A missing key gives an invalid QVariant.
QVariant stored(const QString &key)
{
    return SettingsTest::settingsFileContents().value(key);
}

// Looks the fact up by property name, which lets a data row choose it. An unknown name gives a
// null pointer. The temporary QByteArray lives until the end of the full expression, so
// constData() stays valid for the call.
Fact *factOf(QObject *group, const QString &name)
{
    return group->property(name.toLatin1().constData()).value<Fact *>();
}

} // namespace

class RemoteIDSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // QtTest calls this before each data row too, so a value stored by one row is gone when the
    // next begins.
    void init() { SettingsTest::resetSettingsFile(); }

    void freshInstallation();
    void enumerations();
    void userValidation_data();
    void userValidation();
    void textLengthsEnforced_data();
    void textLengthsEnforced();
    void storedTextsCut_data();
    void storedTextsCut();
    void positionRangesEnforced_data();
    void positionRangesEnforced();
    void validateText_data();
    void validateText();
    void rtkDefaults();
};

// Reads defaults from a group built over an empty settings file, in both raw and displayed form:
// raw value 2 of basicIDType, for example, must display as "CAA".
void RemoteIDSettingsTest::freshInstallation()
{
    RemoteIDSettings settings;
    QCOMPARE(settings.basicIDType()->rawValue(), QVariant::fromValue<uint>(2));
    QCOMPARE(settings.basicIDType()->enumStringValue(), QStringLiteral("CAA"));
    QCOMPARE(settings.locationType()->rawValue().toUInt(), 1u);
    QCOMPARE(settings.locationType()->enumStringValue(), QStringLiteral("Live GNNS"));
    QCOMPARE(settings.region()->rawValue().toUInt(), 0u);
    QCOMPARE(settings.region()->enumStringValue(), QStringLiteral("FAA"));
    QCOMPARE(settings.selfIDEmergency()->rawValue().toString(), QStringLiteral("Pilot Emergency Status"));
    QCOMPARE(settings.sendBasicID()->rawValue(), QVariant(false));
    QCOMPARE(settings.sendOperatorID()->rawValue(), QVariant(false));
    QCOMPARE(settings.sendSelfID()->rawValue(), QVariant(false));
    QCOMPARE(settings.operatorID()->rawValue().toString(), QString());
    QCOMPARE(settings.latitudeFixed()->decimalPlaces(), 7);
    // Kept last on purpose: after the group was built and its facts were read, the file must still
    // be empty, so using a default does not store it.
    QVERIFY(SettingsTest::settingsFileContents().isEmpty());
}

void RemoteIDSettingsTest::enumerations()
{
    RemoteIDSettings settings;
    QCOMPARE(settings.basicIDUaType()->enumStrings().size(), 16);
    // Index 15 is the last of the 16 entries, which catches a list that has the right length but a
    // shifted order.
    QCOMPARE(settings.basicIDUaType()->enumStrings().at(15), QStringLiteral("Other"));
    QCOMPARE(settings.locationType()->enumStrings(),
             QStringList({"Takeoff(Not Supported)", "Live GNNS", "Fixed (not for FAA)"}));
    QCOMPARE(settings.classCN()->enumStrings().last(), QStringLiteral("Other(features operational recognition)"));
    QCOMPARE(settings.classEU()->enumStrings().size(), 8);
    QCOMPARE(settings.selfIDType()->enumStrings(), QStringList({"Flight Purpose", "Emergency", "Extended Status"}));
}

// Rows sit on and just beyond each limit, since limits are inclusive: latitude -90 is accepted and
// -90.1 refused, accuracy 5.0 accepted and 5.01 refused. Values stay text, as a user would type
// them.
void RemoteIDSettingsTest::userValidation_data()
{
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("latitude 95") << "RemoteID" << "latitudeFixed" << "95" << false;
    QTest::newRow("latitude -90") << "RemoteID" << "latitudeFixed" << "-90" << true;
    QTest::newRow("latitude -90.1") << "RemoteID" << "latitudeFixed" << "-90.1" << false;
    QTest::newRow("longitude 180") << "RemoteID" << "longitudeFixed" << "180" << true;
    QTest::newRow("longitude 181") << "RemoteID" << "longitudeFixed" << "181" << false;
    // Altitude has no such narrow range, so 9000 must pass.
    QTest::newRow("altitude large") << "RemoteID" << "altitudeFixed" << "9000" << true;
    QTest::newRow("base latitude 95") << "RTK" << "fixedBasePositionLatitude" << "95" << false;
    QTest::newRow("base latitude 90") << "RTK" << "fixedBasePositionLatitude" << "90" << true;
    QTest::newRow("base longitude -181") << "RTK" << "fixedBasePositionLongitude" << "-181" << false;
    QTest::newRow("accuracy 0.01") << "RTK" << "surveyInAccuracyLimit" << "0.01" << true;
    QTest::newRow("accuracy 5.0") << "RTK" << "surveyInAccuracyLimit" << "5.0" << true;
    QTest::newRow("accuracy 5.01") << "RTK" << "surveyInAccuracyLimit" << "5.01" << false;
    QTest::newRow("accuracy 0") << "RTK" << "surveyInAccuracyLimit" << "0" << false;
    QTest::newRow("observation 360") << "RTK" << "surveyInMinObservationDuration" << "360" << true;
    QTest::newRow("observation 361") << "RTK" << "surveyInMinObservationDuration" << "361" << false;
    QTest::newRow("observation 0") << "RTK" << "surveyInMinObservationDuration" << "0" << false;
}

void RemoteIDSettingsTest::userValidation()
{
    QFETCH(QString, group);
    QFETCH(QString, setting);
    QFETCH(QString, value);
    QFETCH(bool, accepted);

    RemoteIDSettings remoteID;
    RTKSettings rtk;
    // The cast gives both branches the common type QObject *, without which the conditional
    // expression would not compile.
    Fact *fact = factOf(group == QLatin1String("RTK") ? static_cast<QObject *>(&rtk) : &remoteID, setting);
    QVERIFY(fact);
    const QString error = fact->validate(value, false);
    // An empty error text means accepted. For the row "latitude 95" the text must be non-empty, so
    // isEmpty() is false and matches accepted.
    QVERIFY2(error.isEmpty() == accepted, qPrintable(error));
}

// The limits are 20 bytes for operatorID and basicID and 23 for the three self ID texts. The
// "fits" rows hold exactly the limit and must come back unchanged.
void RemoteIDSettingsTest::textLengthsEnforced_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value");
    QTest::addColumn<QString>("expected");

    // 26 letters and 4 digits, one byte each in UTF-8, so left(20) ends at T and left(23) at W.
    const QString long30 = QStringLiteral("ABCDEFGHIJKLMNOPQRSTUVWXYZ0123");
    QTest::newRow("operator id") << "operatorID" << long30 << long30.left(20);
    QTest::newRow("operator id fits") << "operatorID" << long30.left(20) << long30.left(20);
    QTest::newRow("basic id") << "basicID" << long30 << long30.left(20);
    QTest::newRow("flight purpose") << "selfIDFree" << long30 << long30.left(23);
    QTest::newRow("emergency") << "selfIDEmergency" << long30 << long30.left(23);
    QTest::newRow("extended") << "selfIDExtended" << long30 << long30.left(23);
    QTest::newRow("extended fits") << "selfIDExtended" << long30.left(23) << long30.left(23);
    // Counted in bytes of UTF-8 and never cut inside a character: "é" takes two.
    QTest::newRow("two-byte characters") << "operatorID" << QString(15, QChar(0xe9)) << QString(10, QChar(0xe9));
    // The input takes 1 + 12 * 2 = 25 bytes. "A" and nine "é" make 19; a tenth would reach 21,
    // over the limit of 20, so one byte stays unused.
    QTest::newRow("no half character") << "operatorID" << QStringLiteral("A") + QString(12, QChar(0xe9))
                                       << QStringLiteral("A") + QString(9, QChar(0xe9));
    // 19 bytes are taken and the last character needs four in UTF-8, where it is a surrogate pair
    // in the QString. It has to go as a whole: keeping one half would leave an invalid string.
    QTest::newRow("surrogate pair kept whole")
        << "operatorID" << QString(19, QLatin1Char('x')) + QString::fromUtf8("\xF0\x9F\x9B\xA9")
        << QString(19, QLatin1Char('x'));
}

void RemoteIDSettingsTest::textLengthsEnforced()
{
    QFETCH(QString, setting);
    QFETCH(QString, value);
    QFETCH(QString, expected);

    RemoteIDSettings settings;
    Fact *fact = factOf(&settings, setting);
    QVERIFY(fact);
    fact->setRawValue(value);
    QCOMPARE(fact->rawValue().toString(), expected);
    // The cut text must be what is stored as well, or the long one would return at the next start.
    QCOMPARE(stored(QStringLiteral("RemoteID/") + setting).toString(), expected);
}

void RemoteIDSettingsTest::storedTextsCut_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<int>("limit");

    QTest::newRow("operator id") << "operatorID" << 20;
    QTest::newRow("basic id") << "basicID" << 20;
    QTest::newRow("flight purpose") << "selfIDFree" << 23;
    QTest::newRow("emergency") << "selfIDEmergency" << 23;
    QTest::newRow("extended") << "selfIDExtended" << 23;
}

// Covers a text that reaches the group from the file and not through setRawValue(): 40 letters are
// stored first, then the group is built over them.
void RemoteIDSettingsTest::storedTextsCut()
{
    QFETCH(QString, setting);
    QFETCH(int, limit);

    const QString key = QStringLiteral("RemoteID/") + setting;
    const QString handEdited(40, QLatin1Char('z'));
    SettingsTest::resetSettingsFile({{key, handEdited}});
    RemoteIDSettings settings;
    QCOMPARE(factOf(&settings, setting)->rawValue().toString(), handEdited.left(limit));
    // Read after the fact has been fetched: loading has to write the shortened text back, not just
    // hold it in memory.
    QCOMPARE(stored(key).toString(), handEdited.left(limit));
}

void RemoteIDSettingsTest::positionRangesEnforced_data()
{
    // An invalid handEdited means that nothing is stored beforehand; the test then checks the
    // setter alone. value is what is set afterwards and expected what must remain.
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QVariant>("handEdited");
    QTest::addColumn<double>("value");
    QTest::addColumn<double>("expected");

    QTest::newRow("latitude above") << "latitudeFixed" << QVariant() << 95.0 << 90.0;
    QTest::newRow("latitude below") << "latitudeFixed" << QVariant() << -100.0 << -90.0;
    QTest::newRow("latitude inside") << "latitudeFixed" << QVariant() << 47.3977419 << 47.3977419;
    QTest::newRow("longitude above") << "longitudeFixed" << QVariant() << 200.0 << 180.0;
    QTest::newRow("longitude inside") << "longitudeFixed" << QVariant() << -122.0839 << -122.0839;
    // The out-of-range stored value must be corrected on loading and must not hinder the ordinary
    // value set after it, so 10.0 is expected unchanged.
    QTest::newRow("stored latitude") << "latitudeFixed" << QVariant("123.5") << 10.0 << 10.0;
    QTest::newRow("stored longitude") << "longitudeFixed" << QVariant("-500") << -20.0 << -20.0;
    // The text "nan" can be read as a double that is not a number, which a plain comparison with
    // the limits would not catch.
    QTest::newRow("stored not a number") << "latitudeFixed" << QVariant("nan") << 1.0 << 1.0;
}

void RemoteIDSettingsTest::positionRangesEnforced()
{
    QFETCH(QString, setting);
    QFETCH(QVariant, handEdited);
    QFETCH(double, value);
    QFETCH(double, expected);

    const QString key = QStringLiteral("RemoteID/") + setting;
    // Without a stored value the file stays as init() emptied it.
    if (handEdited.isValid()) {
        SettingsTest::resetSettingsFile({{key, handEdited}});
    }
    RemoteIDSettings settings;
    Fact *fact = factOf(&settings, setting);
    if (handEdited.isValid()) {
        // Brought into range when loaded.
        const double loaded = fact->rawValue().toDouble();
        // Both comparisons are false for NaN, so this also proves that a real number was loaded.
        // The exact replacement is left open; it just has to lie within the fact's own limits.
        QVERIFY2(loaded >= fact->rawMin().toDouble() && loaded <= fact->rawMax().toDouble(), qPrintable(QString::number(loaded)));
        QCOMPARE(stored(key).toDouble(), loaded);
    }
    fact->setRawValue(value);
    QCOMPARE(fact->rawValue().toDouble(), expected);
    QCOMPARE(stored(key).toDouble(), expected);
}

void RemoteIDSettingsTest::validateText_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("accepted");

    QTest::newRow("operator id 20") << "operatorID" << QString(20, QLatin1Char('a')) << true;
    QTest::newRow("operator id 21") << "operatorID" << QString(21, QLatin1Char('a')) << false;
    QTest::newRow("self id 23") << "selfIDFree" << QString(23, QLatin1Char('a')) << true;
    QTest::newRow("self id 24") << "selfIDExtended" << QString(24, QLatin1Char('a')) << false;
    // 12 characters but 24 bytes in UTF-8, one more than the 23 allowed: counting characters would
    // wrongly accept it.
    QTest::newRow("self id bytes") << "selfIDEmergency" << QString(12, QChar(0xe9)) << false;
    // A setting without a text limit accepts whatever length it is given.
    QTest::newRow("no limit") << "region" << QString(100, QLatin1Char('a')) << true;
}

void RemoteIDSettingsTest::validateText()
{
    QFETCH(QString, setting);
    QFETCH(QString, text);
    QFETCH(bool, accepted);

    RemoteIDSettings settings;
    QString error;
    // Called by name through the meta-object, as QML would do it. invokeMethod() returns false if
    // no invokable method has this signature, so a renamed method or changed parameter fails here
    // and not at run time in the interface.
    QVERIFY(QMetaObject::invokeMethod(&settings, "validateText", Q_RETURN_ARG(QString, error), Q_ARG(QString, setting),
                                      Q_ARG(QString, text)));
    QCOMPARE(error.isEmpty(), accepted);
    // The limits are also published as properties and must agree with those the rows above
    // exercise.
    QCOMPARE(settings.property("operatorIDMaxLength").toInt(), 20);
    QCOMPARE(settings.property("selfIDMaxLength").toInt(), 23);
}

// Pins the defaults and number formats of the RTK group; the increment of 0.01 matches the two
// decimal places of the accuracy limit.
void RemoteIDSettingsTest::rtkDefaults()
{
    RTKSettings settings;
    QCOMPARE(settings.surveyInAccuracyLimit()->rawValue().toDouble(), 3.0);
    QCOMPARE(settings.surveyInAccuracyLimit()->decimalPlaces(), 2);
    QCOMPARE(settings.surveyInAccuracyLimit()->cookedIncrement(), 0.01);
    QCOMPARE(settings.surveyInMinObservationDuration()->rawValue().toUInt(), 30u);
    QCOMPARE(settings.useFixedBasePosition()->rawValue(), QVariant(false));
    QCOMPARE(settings.fixedBasePositionLatitude()->decimalPlaces(), 9);
    QCOMPARE(settings.fixedBasePositionAltitude()->type(), FactMetaData::valueTypeFloat);
    // Each of these facts must announce that a change takes effect after a restart. The name is
    // passed as the failure message to show which one does not.
    for (const char *name : {"surveyInAccuracyLimit", "surveyInMinObservationDuration", "useFixedBasePosition",
                             "fixedBasePositionLatitude", "fixedBasePositionLongitude", "fixedBasePositionAltitude",
                             "fixedBasePositionAccuracy"}) {
        QVERIFY2(factOf(&settings, QString::fromLatin1(name))->zvtRebootRequired(), name);
    }
}

// The temporary home comes before the application object and the settings groups, so that they
// find their files there and the user's own settings stay out of the test.
int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    RemoteIDSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "RemoteIDSettingsTest.moc"
