// The map providers read the application settings: defaults, loaded values, changes, and the LINZ key kept secret.
#include "AppSettings.h"
#include "Fact.h"
#include "MapProviderSettings.h"
#include "MapProviderSettingsBinding.h"
#include "SettingsFact.h"
#include "SettingsManager.h"
#include "SettingsTestSupport.h"
#include "UrlFactory.h"
#include "ZvtApplication.h"
#include "ZvtLogging.h"
#include "ZvtSecretStore.h"

#include <QtTest/QtTest>

// Values flow from the AppSettings facts through the binding into MapProviderSettings, where
// UrlFactory picks them up for tile URLs, and the cases check both ends of that path. Qt Test runs
// the slots in declaration order, and initTestCase() has to come first because it makes the
// binding and fills _appSettings, which the other cases share. Cases that change a fact set it
// back at their end, since the next case builds on the values it finds.
class MapProviderSettingsBindingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void linzKeyDefaultIsTheBuiltInKey();
    void valuesReachTheProviders_data();
    void valuesReachTheProviders();
    void userLinzKeyIsUsedAndKeptSecret();
    void tileUrlsAreRedactedInLogs();

private:
    AppSettings *_appSettings = nullptr;
};

void MapProviderSettingsBindingTest::initTestCase()
{
    // The reset comes before bind(): done afterwards, it would act on the values the binding has
    // just brought in.
    MapProviderSettings::resetAll();
    SettingsManager::instance()->init();
    _appSettings = SettingsManager::instance()->appSettings();
    QVERIFY(_appSettings);
    QVERIFY(MapProviderSettingsBinding::bind(_appSettings));
    // A refused null comes after the real binding, so the later cases also show that the first
    // binding outlives it.
    QVERIFY(!MapProviderSettingsBinding::bind(nullptr));
    auto *linz = qobject_cast<SettingsFact *>(_appSettings->linzToken());
    // The stored key arrives asynchronously. The macro keeps the event loop running while it
    // waits, and without it the next case could read the fact before loading has ended.
    QTRY_VERIFY(linz->secretLoaded());
}

void MapProviderSettingsBindingTest::linzKeyDefaultIsTheBuiltInKey()
{
    Fact *linz = _appSettings->linzToken();
    QCOMPARE(linz->rawDefaultValue().toString(), QString::fromLatin1(MapProviderSettings::builtInLinzToken));
    QCOMPARE(linz->rawValue().toString(), QString::fromLatin1(MapProviderSettings::builtInLinzToken));
    QVERIFY(qobject_cast<SettingsFact *>(linz)->secret());
    // Nothing has set the key by hand at this point, so the provider's value can only match if
    // defaults are passed on as well as changes.
    QCOMPARE(MapProviderSettings::value(MapProviderSettings::LinzToken), QString::fromLatin1(MapProviderSettings::builtInLinzToken));
    const QUrl url = UrlFactory::getTileURL(u"LINZ Basemap", 1, 2, 3);
    // Comparing the end of the URL proves that the key is whole and that nothing follows it; a
    // failure prints the URL.
    QVERIFY2(url.toString().endsWith(QStringLiteral("?api=") + QString::fromLatin1(MapProviderSettings::builtInLinzToken)),
             qPrintable(url.toString()));
}

void MapProviderSettingsBindingTest::valuesReachTheProviders_data()
{
    QTest::addColumn<QString>("setting");
    QTest::addColumn<QString>("value");
    // Keys have to be numbered from 0 without gaps up to KeyCount. A key added before KeyCount
    // then gets its own row here without further work.
    for (int i = 0; i < MapProviderSettings::KeyCount; ++i) {
        const QString name = MapProviderSettings::settingName(static_cast<MapProviderSettings::Key>(i));
        // The value carries the setting's name, so one that lands under the wrong key is noticed:
        // a setting named linzToken gets value-of-linzToken.
        QTest::newRow(qPrintable(name)) << name << QStringLiteral("value-of-%1").arg(name);
    }
}

void MapProviderSettingsBindingTest::valuesReachTheProviders()
{
    QFETCH(QString, setting);
    QFETCH(QString, value);
    // The fact is looked up as a Qt property by its name. An unknown name gives an invalid variant
    // and so a null pointer, which the next check reports.
    Fact *fact = _appSettings->property(setting.toLatin1().constData()).value<Fact *>();
    QVERIFY(fact);
    const MapProviderSettings::Key key = MapProviderSettings::keyFromSettingName(setting);
    fact->setRawValue(value);
    // There is no waiting here: the binding has to hand the change over before setRawValue()
    // returns.
    QCOMPARE(MapProviderSettings::value(key), value);
    // Clearing a setting has to reach the provider too, rather than leave the previous value in
    // use.
    fact->setRawValue(QString());
    QCOMPARE(MapProviderSettings::value(key), QString());
    fact->setRawValue(fact->rawDefaultValue());
}

void MapProviderSettingsBindingTest::userLinzKeyIsUsedAndKeptSecret()
{
    const QString userKey = QStringLiteral("userkey0123456789abcdefghij");
    Fact *linz = _appSettings->linzToken();
    linz->setRawValue(userKey);
    // No step is needed between the change and the request: the next URL built already carries the
    // user's key.
    QVERIFY(UrlFactory::getTileURL(u"LINZ Basemap", 1, 2, 3).toString().endsWith(QStringLiteral("?api=") + userKey));

    // The key goes to the secret store, never into the settings file.
    QTRY_COMPARE(ZvtSecretStore::instance()->pendingOperations(), 0);
    // The text is searched for the key's value and the contents for the setting's name, so an
    // entry under another name or with another value is noticed too.
    QVERIFY(!SettingsTest::settingsFileText().contains(userKey.toUtf8()));
    QVERIFY(!SettingsTest::settingsFileContents().contains(QStringLiteral("linzToken")));
    bool done = false;
    QString stored;
    // The callback writes to locals by reference, so the case waits for done before it goes on.
    // With a result other than Found, stored stays empty and the comparison with the user's key
    // fails.
    ZvtSecretStore::instance()->read(QStringLiteral("linzToken"), this, [&](ZvtSecretStore::ReadResult result, const QString &value) {
        done = true;
        if (result == ZvtSecretStore::ReadResult::Found) {
            stored = value;
        }
    });
    QTRY_VERIFY(done);
    QCOMPARE(stored, userKey);

    // The next case looks for the built-in key in a LINZ URL, so the default has to be back by
    // then.
    linz->setRawValue(linz->rawDefaultValue());
    QCOMPARE(MapProviderSettings::value(MapProviderSettings::LinzToken), QString::fromLatin1(MapProviderSettings::builtInLinzToken));
}

void MapProviderSettingsBindingTest::tileUrlsAreRedactedInLogs()
{
    _appSettings->tiandituToken()->setRawValue(QStringLiteral("tiandisecret"));
    const QString tianDiTu = UrlFactory::getTileURL(u"TianDiTu Satellite", 1, 2, 3).toString();
    // The token must first be seen in the plain URL, otherwise its absence after redaction would
    // prove nothing.
    QVERIFY(tianDiTu.contains(QStringLiteral("tk=tiandisecret")));
    QVERIFY(!ZvtLogging::redactSecrets(tianDiTu).contains(QStringLiteral("tiandisecret")));
    const QString linz = UrlFactory::getTileURL(u"LINZ Basemap", 1, 2, 3).toString();
    QVERIFY(!ZvtLogging::redactSecrets(linz).contains(QString::fromLatin1(MapProviderSettings::builtInLinzToken)));
    _appSettings->tiandituToken()->setRawValue(QString());
}

int main(int argc, char *argv[])
{
    // The temporary home is set before the application object exists, so that startup code already
    // finds it and the user's own settings stay out of the test.
    SettingsTest::useTemporaryHome();
    ZvtApplication app(argc, argv, true);
    ZvtTest::useLogRules();
    MapProviderSettingsBindingTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "MapProviderSettingsBindingTest.moc"
#include "ZvtTestSupport.h"
