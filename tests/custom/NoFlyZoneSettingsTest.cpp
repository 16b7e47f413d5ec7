// The no-fly-zone settings in a real settings file (read back as the file's text and through QSettings), the
// rudder backup as the vehicle-kept settings hold it, and the warning banner's own rules.
#include "NoFlyZoneManager.h"
#include "NoFlyZoneRemoteParamManager.h"
#include "NoFlyZoneRemoteSettings.h"
#include "NoFlyZoneSettings.h"
#include "ScopedTimerScale.h"
#include "SettingsTestSupport.h"
#include "WarmingMsg.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"
#include "ZvtTimerScale.h"

#include <QtCore/QElapsedTimer>
#include <QtTest/QSignalSpy>
#include <QtTest/QTest>

#include <nlohmann/json.hpp>

// Checks what the no-fly-zone settings leave on disk, how a rudder backup is picked out of vehicle
// JSON, and when the warning banner shows or drops its text. The settings tests reset the settings
// file first and then build a fresh settings object, so they share no state and can run in any
// order. Results are read back three ways: through the object's getters, through QSettings as a
// key map, and as raw file text where the exact spelling matters. The backup and banner tests work
// on values in memory and leave the file alone.
class NoFlyZoneSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    void productValues();
    void firstStartWritesEveryKey();
    // Qt Test pairs a slot ending in _data with the slot of the same name: the first fills a
    // table, the second runs once for each row. Renaming one without the other breaks the pair.
    void storedValuesRead_data();
    void storedValuesRead();
    void floatsStoredAsText_data();
    void floatsStoredAsText();
    void controlCascade();
    void armingRudderBackup_data();
    void armingRudderBackup();
    void bannerMessages();
    void bannerHiddenPopupComesBackLater();
};

namespace {

// Stored names sit under one group, so key("opacity") gives "NoFlyZone/opacity", the form in which
// the file map is looked up.
QString key(const QString &name)
{
    return QStringLiteral("NoFlyZone/") + name;
}

} // namespace

// Pins the constants to literal numbers. Tests that wait on an interval take it from the constant
// itself, so they would still pass if it were changed by accident; this one would not.
void NoFlyZoneSettingsTest::productValues()
{
    QCOMPARE(NoFlyZoneManager::flyIntervalMs, 1000);
    QCOMPARE(NoFlyZoneManager::taskDelayMs, 100);
    QCOMPARE(NoFlyZoneManager::rebootResumeDelayMs, 200);
    QCOMPARE(NoFlyZoneManager::nearbyDistanceMeters, 200000.0);
    QCOMPARE(NoFlyZoneManager::minimumLegMeters, 20.0);
    QCOMPARE(NoFlyZoneManager::disarmGraceMinMs, 2);
    QCOMPARE(NoFlyZoneManager::disarmGraceMaxMs, 1199);
    QCOMPARE(QString::fromLatin1(NoFlyZoneManager::builtInZoneDir), QStringLiteral(":/kml/NoFlyZone"));
    QCOMPARE(WarmingMsg::reShowIntervalMs, 20000);
    QCOMPARE(NoFlyZoneRemoteParamManager::restoreTimeoutMs, 1000);
    QCOMPARE(NoFlyZoneRemoteParamManager::canForwardStopDelayMs, 1000);
    QCOMPARE(NoFlyZoneRemoteSettings::noBackup, 2147483647);
    QCOMPARE(QString::fromLatin1(NoFlyZoneRemoteSettings::groupKey), QStringLiteral("noflyzone"));
    // The first-start test loops over this same list, so a name dropped from it would go unnoticed
    // there. The count catches that, and has to change whenever a stored key is added or removed.
    QCOMPARE(NoFlyZoneSettings::storedKeys.size(), 14);
}

// No setter is called here, so whatever is in the file afterwards was put there by building the
// object and reading its defaults.
void NoFlyZoneSettingsTest::firstStartWritesEveryKey()
{
    SettingsTest::resetSettingsFile();
    NoFlyZoneSettings settings;
    QVERIFY(settings.enabledForNoFly());
    QVERIFY(!settings.enabledControlForNoFly());
    QVERIFY(!settings.enabledWarningForNoFly());
    QVERIFY(!settings.enabledArmdForNoFly());
    QVERIFY(!settings.enabledMissionAcrosForNoFly());
    QVERIFY(!settings.supportLimitHieght());
    QVERIFY(!settings.enableLicenseZone());
    QVERIFY(!settings.visibleLicenseZoneSettings());
    QCOMPARE(settings.globalMaxHeight(), 120.0f);
    QCOMPARE(settings.opacity(), 0.15f);

    const QVariantMap file = SettingsTest::settingsFileContents();
    for (const QString &name : NoFlyZoneSettings::storedKeys) {
        QVERIFY2(file.contains(key(name)), qPrintable(name));
    }
    QCOMPARE(file.value(key("enabledForNoFly")).toString(), QStringLiteral("true"));
    QCOMPARE(file.value(key("enabledControlForNoFly")).toString(), QStringLiteral("false"));
    // The raw text shows how a float is spelled. 0.15f widened to double is about 0.150000006, so
    // the line break right after 0.15 proves that no stray digits were written.
    const QByteArray text = SettingsTest::settingsFileText();
    QVERIFY2(text.contains("globalMaxHeight=120\n"), text.constData());
    QVERIFY2(text.contains("opacity=0.15\n"), text.constData());
    // These two switches can be read from the object like the others but must not appear in the
    // file at all.
    QVERIFY(!text.contains("visibleLicenseZoneSettings"));
    QVERIFY(!text.contains("supportLimitHieght"));
}

void NoFlyZoneSettingsTest::storedValuesRead_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QVariant>("read");

    QTest::newRow("switch off") << "enabledForNoFly" << QVariant(false) << QVariant(false);
    QTest::newRow("switch as text") << "enableLicenseZone" << QVariant(QStringLiteral("true")) << QVariant(true);
    QTest::newRow("height as text") << "globalMaxHeight" << QVariant(QStringLiteral("150.5")) << QVariant(150.5f);
    // Text that is no number reads as 0, not as the default of 120, so a damaged height entry does
    // not fall back to the default.
    QTest::newRow("height not a number") << "globalMaxHeight" << QVariant(QStringLiteral("high")) << QVariant(0.0f);
    QTest::newRow("opacity as a number") << "opacity" << QVariant(0.5) << QVariant(0.5f);
}

void NoFlyZoneSettingsTest::storedValuesRead()
{
    QFETCH(QString, name);
    QFETCH(QVariant, stored);
    QFETCH(QVariant, read);
    // The value is in the file before the object exists, so it arrives as a stored value and not
    // through a setter.
    SettingsTest::resetSettingsFile({{key(name), stored}});
    NoFlyZoneSettings settings;
    // Reading by property name lets one table cover switches and floats. A misspelt name yields an
    // invalid QVariant, which fails the comparison.
    QCOMPARE(settings.property(name.toLatin1().constData()), read);
}

void NoFlyZoneSettingsTest::floatsStoredAsText_data()
{
    QTest::addColumn<float>("height");
    QTest::addColumn<QString>("text");
    QTest::addColumn<float>("readBack");

    QTest::newRow("whole") << 80.0f << "80" << 80.0f;
    QTest::newRow("fraction") << 150.5f << "150.5" << 150.5f;
    // The text keeps six significant digits, so 1234567 is written as 1.23457e+06 and comes back
    // as 1234570, three off. Heights with up to six digits, such as 150.5, survive unchanged.
    QTest::newRow("seven digits") << 1234567.0f << "1.23457e+06" << 1234570.0f;
}

void NoFlyZoneSettingsTest::floatsStoredAsText()
{
    QFETCH(float, height);
    QFETCH(QString, text);
    QFETCH(float, readBack);
    SettingsTest::resetSettingsFile();
    {
        NoFlyZoneSettings settings;
        QSignalSpy changed(&settings, &NoFlyZoneSettings::globalMaxHeightChanged);
        settings.setGlobalMaxHeight(height);
        // Setting the same height again must not signal a change, hence the count of one below.
        settings.setGlobalMaxHeight(height);
        QCOMPARE(changed.count(), 1);
    }
    QCOMPARE(SettingsTest::settingsFileContents().value(key("globalMaxHeight")).toString(), text);
    // A second object, built after the first is gone, can know the height only from the file, so
    // this compares the rounded value and not one held in memory.
    NoFlyZoneSettings again;
    QCOMPARE(again.globalMaxHeight(), readBack);
}

// Switching control on turns warning on and leaves arming and crossing off; switching it off
// reverses all three. Arming and crossing already start as false, so only the second half shows
// them being changed.
void NoFlyZoneSettingsTest::controlCascade()
{
    SettingsTest::resetSettingsFile();
    NoFlyZoneSettings settings;
    QSignalSpy warning(&settings, &NoFlyZoneSettings::enabledWarningForNoFlyChanged);
    // The page's "Not control(Only show zone)" unticked: enforcement on.
    settings.setEnabledControlForNoFly(true);
    QVERIFY(settings.enabledWarningForNoFly());
    QVERIFY(!settings.enabledArmdForNoFly());
    QVERIFY(!settings.enabledMissionAcrosForNoFly());
    QCOMPARE(warning.count(), 1);
    QVariantMap file = SettingsTest::settingsFileContents();
    QCOMPARE(file.value(key("enabledControlForNoFly")).toString(), QStringLiteral("true"));
    QCOMPARE(file.value(key("enabledWarningForNoFly")).toString(), QStringLiteral("true"));
    QCOMPARE(file.value(key("enabledArmdForNoFly")).toString(), QStringLiteral("false"));
    QCOMPARE(file.value(key("enabledMissionAcrosForNoFly")).toString(), QStringLiteral("false"));

    // Ticked again: shown only, arming and crossing allowed.
    settings.setEnabledControlForNoFly(false);
    QVERIFY(!settings.enabledWarningForNoFly());
    QVERIFY(settings.enabledArmdForNoFly());
    QVERIFY(settings.enabledMissionAcrosForNoFly());
    file = SettingsTest::settingsFileContents();
    QCOMPARE(file.value(key("enabledControlForNoFly")).toString(), QStringLiteral("false"));
    QCOMPARE(file.value(key("enabledWarningForNoFly")).toString(), QStringLiteral("false"));
    QCOMPARE(file.value(key("enabledArmdForNoFly")).toString(), QStringLiteral("true"));
    QCOMPARE(file.value(key("enabledMissionAcrosForNoFly")).toString(), QStringLiteral("true"));

    // The limit-height control has no cascade, and the hidden group's switch is never stored.
    settings.setEnabledControlForLimitHieght(true);
    QVERIFY(!settings.enabledWarningForLimitHieght());
    settings.setVisibleLicenseZoneSettings(true);
    QVERIFY(!SettingsTest::settingsFileText().contains("visibleLicenseZoneSettings"));
}

void NoFlyZoneSettingsTest::armingRudderBackup_data()
{
    QTest::addColumn<QByteArray>("vehicleSettings");
    QTest::addColumn<int>("backup");

    // The marker for "no backup" is the largest int, which keeps 0 and -1 usable as real backed-up
    // values, as the rows for false and negative show.
    const int none = NoFlyZoneRemoteSettings::noBackup;
    QTest::newRow("fraction truncated") << QByteArray(R"({"noflyzone":{"ARMING_RUDDER":2.9}})") << 2;
    QTest::newRow("true") << QByteArray(R"({"noflyzone":{"ARMING_RUDDER":true}})") << 1;
    QTest::newRow("false") << QByteArray(R"({"noflyzone":{"ARMING_RUDDER":false}})") << 0;
    QTest::newRow("text") << QByteArray(R"({"noflyzone":{"ARMING_RUDDER":"2"}})") << none;
    QTest::newRow("integer") << QByteArray(R"({"noflyzone":{"ARMING_RUDDER":2,"init":1}})") << 2;
    QTest::newRow("negative") << QByteArray(R"({"noflyzone":{"ARMING_RUDDER":-1}})") << -1;
    // 1e300 is valid JSON and fits a double but not an int. Converting it directly would be
    // undefined in C++, so it has to be reported as no backup.
    QTest::newRow("float out of range") << QByteArray(R"({"noflyzone":{"ARMING_RUDDER":1e300}})") << none;
    QTest::newRow("null") << QByteArray(R"({"noflyzone":{"ARMING_RUDDER":null}})") << none;
    QTest::newRow("only init") << QByteArray(R"({"noflyzone":{"init":1}})") << none;
    QTest::newRow("group is a list") << QByteArray(R"({"noflyzone":[1,2]})") << none;
    QTest::newRow("group is text") << QByteArray(R"({"noflyzone":"ARMING_RUDDER"})") << none;
    QTest::newRow("no group") << QByteArray(R"({"other":{"ARMING_RUDDER":2}})") << none;
    QTest::newRow("not an object") << QByteArray(R"([])") << none;
}

// The parser throws on malformed text, so the rows are all well-formed JSON and vary only in shape
// and value type.
void NoFlyZoneSettingsTest::armingRudderBackup()
{
    QFETCH(QByteArray, vehicleSettings);
    QFETCH(int, backup);
    QCOMPARE(NoFlyZoneRemoteSettings::armingRudderIn(nlohmann::json::parse(vehicleSettings.toStdString())), backup);
}

void NoFlyZoneSettingsTest::bannerMessages()
{
    WarmingMsg banner(4);
    QCOMPARE(banner.level(), 4);
    QVERIFY(!banner.visible());
    // The banner's own visibility and that of its message are separate flags: a new banner is
    // hidden while its message flag is already true.
    QVERIFY(banner.msgVisible());
    QCOMPARE(banner.backgroundSize(), 0.05f);
    QSignalSpy msgChanged(&banner, &WarmingMsg::msgChanged);
    banner.appendMsg(QStringLiteral("a"));
    // A text already shown is not added again and sends no signal; a different one goes on a new
    // line, giving "a\nb".
    banner.appendMsg(QStringLiteral("a"));
    QCOMPARE(banner.msg(), QStringLiteral("a"));
    QCOMPARE(msgChanged.count(), 1);
    banner.appendMsg(QStringLiteral("b"));
    QCOMPARE(banner.msg(), QStringLiteral("a\nb"));

    // Hiding a hidden banner still empties it and stops its flashing.
    banner.setFlashing(true);
    QSignalSpy visibleChanged(&banner, &WarmingMsg::visibleChanged);
    banner.setVisible(false);
    QCOMPARE(visibleChanged.count(), 0);
    QVERIFY(banner.msg().isEmpty());
    QVERIFY(!banner.flashing());
}

void NoFlyZoneSettingsTest::bannerHiddenPopupComesBackLater()
{
    // Declared before the banner so that the shortened time scale covers the banner's whole life
    // and is undone only after it is destroyed.
    ScopedTimerScale shorter(ScopedTimerScale::shortFactor());
    WarmingMsg banner(3);
    QSignalSpy hideChanged(&banner, &WarmingMsg::hideMomentChanged);
    QElapsedTimer sinceHidden;
    // Started before the hide, so this clock never reads less than the time since the banner was
    // hidden. The checks on both sides of the interval depend on that order.
    sinceHidden.start();
    banner.setHideMoment(true);
    QVERIFY(!banner.msgVisible());
    // A second hide does not move the moment of hiding.
    banner.setHideMoment(true);
    QCOMPARE(hideChanged.count(), 1);
    banner.setMsgVisible(true);
    // On a slow machine the interval may already have passed, and showing the message would then
    // be right. The early refusal is checked only while the clock proves the request came in time.
    if (sinceHidden.elapsed() <= ZvtTimerScale::ms(WarmingMsg::reShowIntervalMs)) {
        QVERIFY(!banner.msgVisible());
        QVERIFY(banner.hideMoment());
    }
    // Each poll asks for the message again before looking, because the request made too early was
    // refused. The inner parentheses keep the comma expression a single macro argument.
    QTRY_VERIFY_WITH_TIMEOUT((banner.setMsgVisible(true), banner.msgVisible()),
                             ZvtTimerScale::ms(WarmingMsg::reShowIntervalMs) + ZvtTest::scaledMs(5000));
    QVERIFY(sinceHidden.elapsed() > ZvtTimerScale::ms(WarmingMsg::reShowIntervalMs));
    // Coming back also clears the hidden state, so the message is not held back by the old hide.
    QVERIFY(!banner.hideMoment());
}

int main(int argc, char *argv[])
{
    // Comes before the application object, so that settings touched during start-up already land
    // in the temporary home.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    NoFlyZoneSettingsTest test;
    // qExec returns the number of failed checks, which becomes the exit code: zero means that
    // everything passed.
    return QTest::qExec(&test, argc, argv);
}

#include "NoFlyZoneSettingsTest.moc"
