/*
 * Checks the unit settings: their defaults under different locales, the metadata of each fact and
 * their storage in the "Units" group. The locale comes from a process's environment, so the
 * defaults are read in child processes: valuesUnderLocale() starts this executable again with the
 * wanted LANG, and the "unitValues" scenario from main() prints the six values on one line. The
 * other tests build UnitsSettings directly in the test process.
 */
#include "SettingsFact.h"
#include "SettingsTestSupport.h"
#include "UnitsSettings.h"
#include "ZvtTestApplication.h"

#include <QtTest/QtTest>

#include <cstdio>

namespace {

// The order here is the order of the numbers the scenario prints, so changing it means changing
// each expected string below.
const QStringList kFacts = {"horizontalDistanceUnits", "verticalDistanceUnits", "areaUnits",
                            "speedUnits", "temperatureUnits", "weightUnits"};

// The six values as "h,v,a,s,t,w", read by a child process under the given locale.
QByteArray valuesUnderLocale(const QString &lang)
{
    QProcessEnvironment env = SettingsTest::childEnvironment();
    // LC_ALL and LC_MEASUREMENT take precedence over LANG, and LANGUAGE over it for translations.
    // Without them LANG alone decides.
    for (const char *name : {"LC_ALL", "LC_MEASUREMENT", "LANGUAGE"}) {
        env.remove(QString::fromLatin1(name));
    }
    env.insert(QStringLiteral("LANG"), lang);
    QByteArray out;
    QByteArray err;
    const int code = SettingsTest::runChild(QStringLiteral("unitValues"), env, &out, &err);
    // The error text takes the place of the values, so a failed comparison shows the child's exit
    // code and its error output.
    if (code != 0) {
        return "exit " + QByteArray::number(code) + ": " + err;
    }
    return out.trimmed();
}

} // namespace

class UnitsSettingsTest : public QObject
{
    Q_OBJECT

private slots:
    // A stored unit would hide the default of the locale, so each test and row starts with an
    // empty file.
    void init() { SettingsTest::resetSettingsFile(); }

    void defaultsFollowLocale_data();
    void defaultsFollowLocale();
    void storedValueSurvivesLocaleChange();
    void metaData_data();
    void metaData();
    void factsCreatedOnce();
    void storedUnderUnits();
};

void UnitsSettingsTest::defaultsFollowLocale_data()
{
    QTest::addColumn<QString>("lang");
    QTest::addColumn<QByteArray>("values");

    // By the labels in metaData_data(), "0,0,5,2,1,2" reads feet, feet, square miles, miles per
    // hour, Fahrenheit, ounces.
    QTest::newRow("United States") << "en_US.UTF-8" << QByteArray("0,0,5,2,1,2");
    // Differs from the United States only in the last place: grams (0) instead of ounces (2).
    QTest::newRow("United Kingdom") << "en_GB.UTF-8" << QByteArray("0,0,5,2,1,0");
    // Metres for both distances, square metres, metres per second, Celsius and grams; the "C"
    // locale gives the same.
    QTest::newRow("Germany") << "de_DE.UTF-8" << QByteArray("1,1,1,1,0,0");
    QTest::newRow("metric setting") << "C" << QByteArray("1,1,1,1,0,0");
}

void UnitsSettingsTest::defaultsFollowLocale()
{
    QFETCH(QString, lang);
    QFETCH(QByteArray, values);
    QCOMPARE(valuesUnderLocale(lang), values);
}

void UnitsSettingsTest::storedValueSurvivesLocaleChange()
{
    // Only speed (4, knots) and weight (3, pounds) are stored. The other four still follow the
    // locale: 1,1,1 and 0 under de_DE, 0,0,5 and 1 under en_US. The child sees the stored pair
    // because it shares this process's home and settings file.
    SettingsTest::resetSettingsFile({{QStringLiteral("Units/speedUnits"), 4}, {QStringLiteral("Units/weightUnits"), 3}});
    QCOMPARE(valuesUnderLocale(QStringLiteral("de_DE.UTF-8")), QByteArray("1,1,1,4,0,3"));
    QCOMPARE(valuesUnderLocale(QStringLiteral("en_US.UTF-8")), QByteArray("0,0,5,4,1,3"));
}

// A label's position is the value kept in the settings file: "Knots" at index 4 is stored as 4.
// Inserting or reordering labels would change the meaning of values users have already saved.
void UnitsSettingsTest::metaData_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("shortDescription");
    QTest::addColumn<QStringList>("strings");

    QTest::newRow("horizontal") << "horizontalDistanceUnits" << "Horizontal Distance" << QStringList{"Feet", "Meters"};
    QTest::newRow("vertical") << "verticalDistanceUnits" << "Vertical Distance" << QStringList{"Feet", "Meters"};
    QTest::newRow("area") << "areaUnits" << "Area"
                          << QStringList{"SquareFeet", "SquareMeters", "SquareKilometers", "Hectares", "Acres", "SquareMiles"};
    QTest::newRow("speed") << "speedUnits" << "Speed"
                           << QStringList{"Feet/second", "Meters/second", "Miles/hour", "Kilometers/hour", "Knots"};
    QTest::newRow("temperature") << "temperatureUnits" << "Temperature" << QStringList{"Celsius", "Fahrenheit"};
    QTest::newRow("weight") << "weightUnits" << "Weight" << QStringList{"Grams", "Kilograms", "Ounces", "Pounds"};
}

void UnitsSettingsTest::metaData()
{
    QFETCH(QString, name);
    QFETCH(QString, shortDescription);
    QFETCH(QStringList, strings);

    UnitsSettings units;
    Fact *fact = units.property(name.toLatin1().constData()).value<Fact *>();
    QVERIFY(fact);
    QCOMPARE(fact->name(), name);
    QCOMPARE(fact->type(), FactMetaData::valueTypeUint32);
    QCOMPARE(fact->shortDescription(), shortDescription);
    QCOMPARE(fact->enumStrings(), strings);
    // The expected values run from 0 without gaps and are unsigned, in line with valueTypeUint32.
    QVariantList values;
    for (qsizetype i = 0; i < strings.size(); i++) {
        values << QVariant::fromValue(static_cast<uint>(i));
    }
    QCOMPARE(fact->enumValues(), values);
    QVERIFY(fact->zvtRebootRequired());
    QVERIFY(fact->longDescription().isEmpty());
    // The group is the parent of the metadata, which is therefore deleted along with it.
    QCOMPARE(fact->metaData()->parent(), &units);
    // Each stored value selects its label.
    for (qsizetype i = 0; i < strings.size(); i++) {
        fact->setRawValue(static_cast<uint>(i));
        QCOMPARE(fact->enumStringValue(), strings.at(i));
        QCOMPARE(fact->enumIndex(), int(i));
    }
}

void UnitsSettingsTest::factsCreatedOnce()
{
    UnitsSettings units;
    // Facts are made on first access and not in the constructor: there are none at first, the
    // first speedUnits() call makes one with its metadata, and later calls return that same
    // object.
    QVERIFY(units.findChildren<SettingsFact *>().isEmpty());
    Fact *speed = units.speedUnits();
    QCOMPARE(units.speedUnits(), speed);
    QCOMPARE(units.findChildren<SettingsFact *>().size(), 1);
    QCOMPARE(units.findChildren<FactMetaData *>(QString(), Qt::FindDirectChildrenOnly).size(), 1);
    // The lookup by kind must lead to the existing fact and not make a second one.
    QCOMPARE(units.unitsFact(FactMetaData::UnitsKind::Speed), speed);
    // Value 1 has to keep exactly this key, because a lookup by name depends on its spelling.
    QCOMPARE(QMetaEnum::fromType<UnitsSettings::TemperatureUnits>().valueToKey(1), "TemperatureUnitsFarenheit");
}

void UnitsSettingsTest::storedUnderUnits()
{
    UnitsSettings units;
    QCOMPARE(units.name(), QStringLiteral("Units"));
    QCOMPARE(units.settingsGroup(), QStringLiteral("Units"));
    QVERIFY(units.metaDataMap().isEmpty());
    units.temperatureUnits()->setRawValue(UnitsSettings::TemperatureUnitsFarenheit);
    // Read through a separate settings object while units is still alive, so setRawValue() must
    // have stored the value by itself, without waiting for the group's destruction.
    QCOMPARE(SettingsTest::settingsFileContents().value(QStringLiteral("Units/temperatureUnits")).toUInt(), 1u);
    UnitsSettings again;
    QCOMPARE(again.temperatureUnits()->rawValue(), QVariant(1u));
}

int main(int argc, char *argv[])
{
    SettingsTest::useTemporaryHome();
    // Registered before runScenarioIfAsked(), which could not find it otherwise. The scenario
    // makes its own QCoreApplication, and a process may hold only one application object, so all
    // this has to happen before ZvtTestApplication is created.
    SettingsTest::addScenario(QStringLiteral("unitValues"), [](int argc, char *argv[]) {
        QCoreApplication app(argc, argv);
        // Has to precede UnitsSettings, so that the stored values are looked up in the parent's
        // settings file.
        SettingsTest::nameLikeTestApplication();
        UnitsSettings units;
        QStringList values;
        for (const QString &name : kFacts) {
            values << units.property(name.toLatin1().constData()).value<Fact *>()->rawValue().toString();
        }
        std::printf("%s\n", qPrintable(values.join(QLatin1Char(','))));
        return 0;
    });
    int exitCode = 0;
    // In a child process the program ends here with the scenario's exit code; in the parent the
    // call returns false and the tests run.
    if (SettingsTest::runScenarioIfAsked(argc, argv, exitCode)) {
        return exitCode;
    }
    ZvtTestApplication app(argc, argv);
    UnitsSettingsTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "UnitsSettingsTest.moc"
