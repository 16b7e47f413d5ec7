/*
 * Exercises the camera footprint calculator, checking how a change to one value spreads to
 * distance, density and footprints. Before each test the settings group is emptied, the camera
 * hooks are registered and a plan is built, in that order. Calculators are then made on that plan
 * and group, so two of them in one test see the same stored values. Further tests pass JSON
 * sections, old, current and damaged, through load. The footprint arithmetic is pixels × density /
 * 100, less the overlap percentage.
 */
#include "AltitudeMode.h"
#include "BadInputRunner.h"
#include "CameraCalc.h"
#include "CameraCalcTestSupport.h"
#include "CameraMetaData.h"
#include "JsonHelper.h"
#include "MissionController.h"
#include "PlanItemTestSupport.h"
#include "VehicleTestSupport.h"
#include "ZvtAppServices.h"
#include "ZvtTestApplication.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonArray>
#include <QtCore/QRegularExpression>
#include <QtCore/QSettings>
#include <QtCore/QTemporaryDir>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

#include <memory>

namespace {

const QString kGroup = QStringLiteral("CameraCalcTest");

// Footprints in metres and densities in cm/px, to the precision the checks state them.
bool near(double actual, double expected, double tolerance = 0.005)
{
    // The bound is absolute and inclusive: 35.0081 passes for 35.008, while 35.02 does not. A NaN
    // on either side compares false and so fails the check.
    return std::abs(actual - expected) <= tolerance;
}

// A macro rather than a function, since QVERIFY2 returns from the function it stands in, and that
// must be the test itself. Both arguments appear twice in the expansion, so pass expressions
// without side effects.
#define QCOMPARE_NEAR(actual, expected)                                                                            \
    QVERIFY2(near(actual, expected), qPrintable(QStringLiteral("%1 is not about %2").arg(actual).arg(expected)))

// A "CameraCalc" section of a custom camera with the default sensor.
QJsonObject customSection()
{
    // The derived values do not agree with the inputs: 2000 × 2.5 × 9 / (10 × 100) gives a
    // distance of 45, not 40, and the footprints would come to 18.75 and 20, not 11 and 9. This
    // lets a test tell a load that keeps the file's numbers from one that recalculates.
    return QJsonObject{{"version", 2},
                       {"AdjustedFootprintSide", 11.0},
                       {"AdjustedFootprintFrontal", 9.0},
                       {"DistanceToSurface", 40.0},
                       {"DistanceMode", 1},
                       {"CameraName", "Custom Camera"},
                       {"SensorWidth", 10.0},
                       {"SensorHeight", 8.0},
                       {"ImageWidth", 2000},
                       {"ImageHeight", 1500},
                       {"FocalLength", 9.0},
                       {"Landscape", false},
                       {"FixedOrientation", false},
                       {"MinTriggerInterval", 2.0},
                       {"ValueSetIsDistance", false},
                       {"ImageDensity", 2.5},
                       {"FrontalOverlap", 60.0},
                       {"SideOverlap", 50.0}};
}

} // namespace

// The camera footprint calculator: the footprints of the custom camera, the camera kinds, the brand and model
// choice over the known cameras, and its JSON section with the older versions.
class CameraCalcTest : public QObject
{
    Q_OBJECT

private slots:
    // Qt Test runs init before and cleanup after each test function, and again for each data row,
    // so rows do not inherit stored values from one another. A slot ending in _data supplies the
    // rows for the slot of the same name without the suffix.
    void init();
    void cleanup();
    void catalogue();
    void customCameraDefaults();
    void densityMode();
    void portraitAndZeroOverlap();
    void zeroDensityChangesNothing();
    void knownCameraChoice();
    void manualCamera();
    void unknownStoredNameBecomesCustom();
    void legacyName();
    void saveAndLoad();
    void loadSections_data();
    void loadSections();
    void badSections_data();
    void badSections();
    void badCatalogue();

private:
    // The calculator is given a raw pointer to the plan's controller, so it has to be gone before
    // cleanup drops the plan. Holding it in a local of the test ensures that.
    std::unique_ptr<CameraCalc> newCalc() { return std::make_unique<CameraCalc>(_plan->controller.get(), kGroup); }
    /// A calculator on the custom camera with the stored values of a fresh settings file.
    std::unique_ptr<CameraCalc> newCustomCalc()
    {
        auto calc = newCalc();
        calc->setCameraBrand(CameraCalc::xlatCustomCameraName());
        return calc;
    }

    std::unique_ptr<CameraCatalogueHooks> _hooks;
    std::unique_ptr<TestPlan> _plan;
};

void CameraCalcTest::init()
{
    // The group is removed before a calculator exists, because a new calculator takes its starting
    // values from it. sync writes the removal out before the plan is built.
    std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->remove(kGroup);
    settings->sync();
    // The hooks must be registered before the plan creates its vehicle, since the camera manager
    // comes from a hook. Swapped, the vehicle would have no known cameras, as the end of the
    // catalogue test shows.
    _hooks = std::make_unique<CameraCatalogueHooks>();
    _plan = std::make_unique<TestPlan>();
}

void CameraCalcTest::cleanup()
{
    // The plan goes first so that its vehicle is torn down with the hooks still in place.
    _plan.reset();
    _hooks.reset();
}

void CameraCalcTest::catalogue()
{
    const QVariantList cameras = _plan->controller->controllerVehicle()->staticCameraList();
    QCOMPARE(cameras.count(), 35);
    QCOMPARE(cameras.first().value<CameraMetaData *>()->canonicalName, QStringLiteral("Canon S100 PowerShot"));
    QCOMPARE(cameras.last().value<CameraMetaData *>()->canonicalName,
             QStringLiteral("Workswell Wiris Security Visual Camera"));
    // One process-wide list.
    QCOMPARE(cameras.first().value<CameraMetaData *>(),
             _plan->vehicle->staticCameraList().first().value<CameraMetaData *>());

    auto calc = newCalc();
    QCOMPARE(calc->cameraBrandList(),
             (QStringList{CameraCalc::xlatManualCameraName(), CameraCalc::xlatCustomCameraName(), "Canon", "GoPro",
                          "Parrot", "RedEdge", "Ricoh", "Sentera", "Sony", "Yuneec", "Flir", "Workswell"}));
    // A fresh calculator is manual, and not dirty.
    QVERIFY(calc->isManualCamera());
    QVERIFY(!calc->dirty());
    // The brand reads back as the untranslated name, while the list above offers the translated
    // one, which is also the form setCameraBrand is given.
    QCOMPARE(calc->cameraBrand(), CameraCalc::manualCameraName());
    QVERIFY(calc->cameraModelList().isEmpty());

    // Without known cameras only the two special entries.
    _hooks.reset();
    // The existing plan keeps the vehicle it was built with, so a second plan is made now that the
    // hooks are gone.
    TestPlan noCameras;
    CameraCalc plain(noCameras.controller.get(), kGroup);
    QCOMPARE(plain.cameraBrandList().count(), 2);
}

void CameraCalcTest::customCameraDefaults()
{
    auto calc = newCalc();
    QSignalSpy sideSpy(calc.get(), &CameraCalc::imageFootprintSideChanged);
    QSignalSpy customSpy(calc.get(), &CameraCalc::isCustomCameraChanged);
    calc->setCameraBrand(CameraCalc::xlatCustomCameraName());
    QVERIFY(calc->isCustomCamera());
    QVERIFY(customSpy.count() >= 1);
    QCOMPARE(calc->cameraName()->rawValue().toString(), QStringLiteral("Custom Camera"));
    // The footprints follow from the density: 4000 px × 1.7139 / 100 = 68.56 and 3000 px × 1.7139
    // / 100 = 51.42. With 70 % overlap 30 % remains, so the adjusted side is 68.56 × 0.3 = 20.57.
    QCOMPARE_NEAR(calc->imageDensity()->rawValue().toDouble(), 1.7139);
    QCOMPARE_NEAR(calc->imageFootprintSide(), 68.56);
    QCOMPARE_NEAR(calc->imageFootprintFrontal(), 51.42);
    QCOMPARE_NEAR(calc->adjustedFootprintSide()->rawValue().toDouble(), 20.57);
    QCOMPARE_NEAR(calc->adjustedFootprintFrontal()->rawValue().toDouble(), 15.42);
    QVERIFY(sideSpy.count() >= 1);
    QCOMPARE_NEAR(sideSpy.last().at(0).toDouble(), 68.56);
    QCOMPARE(calc->fixedOrientation()->rawValue().toBool(), false);
    QCOMPARE(calc->minTriggerInterval()->rawValue().toDouble(), 0.0);
    QVERIFY(calc->dirty());

    // The values are the settings of the group: a new calculator starts with them.
    auto later = newCalc();
    QVERIFY(later->isCustomCamera());
    QCOMPARE_NEAR(later->adjustedFootprintSide()->rawValue().toDouble(), 20.57);
}

void CameraCalcTest::densityMode()
{
    auto calc = newCustomCalc();
    // With this false, density is the given value and distance the derived one; with it true the
    // roles are swapped.
    calc->valueSetIsDistance()->setRawValue(false);
    calc->imageDensity()->setRawValue(1.2);
    // With 4000 px, focal length 4.5 and sensor width 6.17, density 1.2 gives 4000 × 1.2 × 4.5 /
    // (6.17 × 100) = 35.008. The footprints need only pixels and density: 4000 × 1.2 / 100 = 48
    // and 3000 × 1.2 / 100 = 36.
    QCOMPARE_NEAR(calc->distanceToSurface()->rawValue().toDouble(), 35.008);
    QCOMPARE_NEAR(calc->imageFootprintSide(), 48.0);
    QCOMPARE_NEAR(calc->imageFootprintFrontal(), 36.0);
    // Typing a distance in density mode recalculates from the density, which stands.
    calc->distanceToSurface()->setRawValue(80.0);
    QCOMPARE_NEAR(calc->distanceToSurface()->rawValue().toDouble(), 35.008);
}

void CameraCalcTest::portraitAndZeroOverlap()
{
    auto calc = newCustomCalc();
    const double side = calc->imageFootprintSide();
    const double frontal = calc->imageFootprintFrontal();
    calc->landscape()->setRawValue(false);
    QCOMPARE_NEAR(calc->imageFootprintSide(), frontal);
    QCOMPARE_NEAR(calc->imageFootprintFrontal(), side);
    // With 0 % the factor (100 - overlap) / 100 is 1, so the adjusted footprints equal the image
    // footprints.
    calc->sideOverlap()->setRawValue(0);
    calc->frontalOverlap()->setRawValue(0);
    QCOMPARE_NEAR(calc->adjustedFootprintSide()->rawValue().toDouble(), calc->imageFootprintSide());
    QCOMPARE_NEAR(calc->adjustedFootprintFrontal()->rawValue().toDouble(), calc->imageFootprintFrontal());
}

void CameraCalcTest::zeroDensityChangesNothing()
{
    auto calc = newCustomCalc();
    calc->valueSetIsDistance()->setRawValue(false);
    const double distance = calc->distanceToSurface()->rawValue().toDouble();
    const double side = calc->adjustedFootprintSide()->rawValue().toDouble();
    QSignalSpy sideSpy(calc.get(), &CameraCalc::imageFootprintSideChanged);
    calc->imageDensity()->setRawValue(0);
    // The old results stay. Put through the formulas, a density of 0 would give a distance of 0
    // and empty footprints.
    QCOMPARE(calc->distanceToSurface()->rawValue().toDouble(), distance);
    QCOMPARE(calc->adjustedFootprintSide()->rawValue().toDouble(), side);
    QCOMPARE(sideSpy.count(), 0);
    // A zero sensor width stops it too, and the calculator recovers once the values allow it.
    calc->sensorWidth()->setRawValue(0);
    calc->imageDensity()->setRawValue(1.2);
    QCOMPARE(calc->distanceToSurface()->rawValue().toDouble(), distance);
    calc->sensorWidth()->setRawValue(6.17);
    QCOMPARE_NEAR(calc->distanceToSurface()->rawValue().toDouble(), 35.008);
    // Of the four edits since the spy was attached, only the last completes a calculation, hence a
    // single signal.
    QCOMPARE(sideSpy.count(), 1);
}

void CameraCalcTest::knownCameraChoice()
{
    auto calc = newCalc();
    // Absolute is set first so that choosing a known camera has a mode to change; from relative
    // there would be no change to observe.
    calc->setDistanceMode(AltitudeMode::AltitudeModeAbsolute);
    QSignalSpy modeSpy(calc.get(), &CameraCalc::distanceModeChanged);
    QSignalSpy modelListSpy(calc.get(), &CameraCalc::cameraModelListChanged);
    calc->setCameraBrand(QStringLiteral("Sony"));
    // Choosing only a brand selects its first model. The canonical name is the brand, a space and
    // the model.
    QCOMPARE(calc->cameraName()->rawValue().toString(), QStringLiteral("Sony a6000 16mm"));
    QCOMPARE(calc->cameraBrand(), QStringLiteral("Sony"));
    QCOMPARE(calc->cameraModel(), QStringLiteral("a6000 16mm"));
    QVERIFY(!calc->isManualCamera());
    QVERIFY(!calc->isCustomCamera());
    QCOMPARE(calc->cameraModelList().count(), 14);
    QCOMPARE(calc->cameraModelList().first(), QStringLiteral("a6000 16mm"));
    QCOMPARE(calc->cameraModelList().last(), QStringLiteral("RX100 II 28mm"));
    QVERIFY(modelListSpy.count() >= 1);
    QCOMPARE(calc->sensorWidth()->rawValue().toDouble(), 23.5);
    QCOMPARE(calc->imageWidth()->rawValue().toUInt(), 6000u);
    QCOMPARE(calc->focalLength()->rawValue().toDouble(), 16.0);
    QCOMPARE(calc->minTriggerInterval()->rawValue().toDouble(), 1.0);
    QCOMPARE(calc->distanceMode(), int(AltitudeMode::AltitudeModeRelative));
    QCOMPARE(modeSpy.count(), 1);
    QCOMPARE(modeSpy.first().at(0).toInt(), 1);
    // The distance is still the default 50 and the density is derived from it: 50 × 23.5 × 100 /
    // (6000 × 16) = 1.224.
    QCOMPARE_NEAR(calc->imageDensity()->rawValue().toDouble(), 50 * 23.5 * 100 / (6000 * 16.0));

    // Only the model is passed; the brand already chosen completes the canonical name. The new
    // camera's catalogue values replace the former ones, for instance sensor width 23.5 becomes
    // 35.814.
    calc->setCameraModel(QStringLiteral("a7R II Zeiss 21mm f/2.8"));
    QCOMPARE(calc->cameraName()->rawValue().toString(), QStringLiteral("Sony a7R II Zeiss 21mm f/2.8"));
    QCOMPARE(calc->fixedOrientation()->rawValue().toBool(), true);
    QCOMPARE(calc->sensorWidth()->rawValue().toDouble(), 35.814);

    // The same brand again changes nothing; the two workswell cameras share one model name, the first wins.
    calc->setCameraBrand(QStringLiteral("Sony"));
    QCOMPARE(calc->cameraModel(), QStringLiteral("a7R II Zeiss 21mm f/2.8"));
    calc->setCameraBrand(QStringLiteral("Workswell"));
    QCOMPARE(calc->cameraModelList(), (QStringList{"Wiris Security", "Wiris Security"}));
    QCOMPARE(calc->cameraName()->rawValue().toString(), QStringLiteral("Workswell Wiris Security Thermal Camera"));
}

void CameraCalcTest::manualCamera()
{
    auto calc = newCustomCalc();
    // Density mode and absolute altitude are both set so that the switch to manual shows two
    // separate effects: the altitude mode is kept, while valueSetIsDistance is forced back to
    // true.
    calc->valueSetIsDistance()->setRawValue(false);
    calc->setDistanceMode(AltitudeMode::AltitudeModeAbsolute);
    QCOMPARE(calc->distanceMode(), int(AltitudeMode::AltitudeModeAbsolute));
    calc->setCameraBrand(CameraCalc::xlatManualCameraName());
    QVERIFY(calc->isManualCamera());
    QCOMPARE(calc->cameraName()->rawValue().toString(), CameraCalc::manualCameraName());
    QCOMPARE(calc->distanceMode(), int(AltitudeMode::AltitudeModeAbsolute));
    QCOMPARE(calc->valueSetIsDistance()->rawValue().toBool(), true);

    // In manual mode a footprint is an input, so the later edits of distance and sensor width must
    // not overwrite the 7.5 with a calculated value.
    calc->adjustedFootprintSide()->setRawValue(7.5);
    calc->distanceToSurface()->setRawValue(90.0);
    calc->sensorWidth()->setRawValue(12.0);
    QCOMPARE(calc->adjustedFootprintSide()->rawValue().toDouble(), 7.5);

    QJsonObject section;
    calc->save(section);
    QCOMPARE(section.value("CameraName").toString(), CameraCalc::manualCameraName());
    QVERIFY(!section.contains("SensorWidth"));
    QVERIFY(!section.contains("ImageDensity"));
    QCOMPARE(section.value("DistanceMode").toInt(), 2);
    QCOMPARE(section.value("version").toInt(), 2);

    // The custom entry gives the custom camera back; a known camera then turns absolute relative.
    calc->setCameraBrand(CameraCalc::xlatCustomCameraName());
    QVERIFY(calc->isCustomCamera());
    // The mode goes from 2 back to 1 on leaving manual, although a custom camera accepts absolute
    // when it is set afterwards, as the start of this test does.
    QCOMPARE(calc->distanceMode(), int(AltitudeMode::AltitudeModeRelative));
}

void CameraCalcTest::unknownStoredNameBecomesCustom()
{
    {
        // The inner scope destroys the settings object, which writes the values out, before the
        // calculator reads them.
        std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
        settings->beginGroup(kGroup);
        settings->setValue("CameraName", "Some Camera Nobody Has");
        settings->setValue("FixedOrientation", true);
        settings->setValue("MinTriggerInterval", 3.0);
        settings->setValue("SensorWidth", 9.0);
    }
    auto calc = newCalc();
    QVERIFY(calc->isCustomCamera());
    QCOMPARE(calc->cameraBrand(), CameraCalc::customCameraName());
    // The stored sensor width survives, but fixed orientation and trigger interval are reset: true
    // and 3.0 come back as false and 0. This happens during construction and does not make the
    // calculator dirty.
    QCOMPARE(calc->sensorWidth()->rawValue().toDouble(), 9.0);
    QCOMPARE(calc->fixedOrientation()->rawValue().toBool(), false);
    QCOMPARE(calc->minTriggerInterval()->rawValue().toDouble(), 0.0);
    QVERIFY(!calc->dirty());
}

void CameraCalcTest::legacyName()
{
    auto calc = newCustomCalc();
    calc->sensorWidth()->setRawValue(9.5);
    // This sets the name, and with it brand, model and model list, but leaves the sensor values
    // alone, so 9.5 stays. setCameraBrand, by contrast, loads the values of the chosen camera.
    calc->setCameraNameFromLegacyLoad(QStringLiteral("Canon S100 PowerShot"));
    QCOMPARE(calc->cameraName()->rawValue().toString(), QStringLiteral("Canon S100 PowerShot"));
    QCOMPARE(calc->sensorWidth()->rawValue().toDouble(), 9.5);
    QCOMPARE(calc->cameraBrand(), QStringLiteral("Canon"));
    QCOMPARE(calc->cameraModel(), QStringLiteral("S100 PowerShot"));
    QCOMPARE(calc->cameraModelList().count(), 4);

    // A translated special name maps to its untranslated form, and a name that matches nothing
    // falls back to custom rather than to an empty string.
    QCOMPARE(calc->canonicalCameraName(CameraCalc::xlatManualCameraName()), CameraCalc::manualCameraName());
    QCOMPARE(calc->canonicalCameraName(QStringLiteral("Unknown")), CameraCalc::customCameraName());
    // Cameras without an older name do not claim the empty one.
    QCOMPARE(calc->canonicalCameraName(QString()), CameraCalc::customCameraName());
}

void CameraCalcTest::saveAndLoad()
{
    auto calc = newCustomCalc();
    QString error;
    QVERIFY2(calc->load(customSection(), false, error, false), qPrintable(error));
    QJsonObject saved;
    calc->save(saved);
    QCOMPARE(saved, customSection());
    // The file's footprints stand: no recalculation at the end of a load.
    QCOMPARE(calc->adjustedFootprintSide()->rawValue().toDouble(), 11.0);
    QCOMPARE(calc->imageDensity()->rawValue().toDouble(), 2.5);

    // For a preset every value runs the usual reactions: the new distance recalculates in density mode.
    QJsonObject preset = customSection();
    preset["DistanceToSurface"] = 70.0;
    QVERIFY(calc->load(preset, false, error, true));
    // The preset's 70 does not last: density 2.5 gives 2000 × 2.5 × 9 / (10 × 100) = 45. In
    // portrait the side comes from the height, 1500 × 2.5 / 100 = 37.5, halved by 50 % overlap to
    // 18.75. The frontal comes from the width, 2000 × 2.5 / 100 = 50, of which 40 % is 20.
    QCOMPARE_NEAR(calc->distanceToSurface()->rawValue().toDouble(), 45.0);
    QCOMPARE_NEAR(calc->adjustedFootprintSide()->rawValue().toDouble(), 18.75);
    QCOMPARE_NEAR(calc->adjustedFootprintFrontal()->rawValue().toDouble(), 20.0);
}

void CameraCalcTest::loadSections_data()
{
    // Column names and types must match the QFETCH calls in loadSections. For rows that do not
    // load, name and mode go unread, and error is a fragment looked for in the message.
    QTest::addColumn<QJsonObject>("section");
    QTest::addColumn<bool>("followTerrain");
    QTest::addColumn<bool>("loads");
    QTest::addColumn<QString>("cameraName");
    QTest::addColumn<int>("distanceMode");
    QTest::addColumn<QString>("error");

    // In a section without a version, CameraSpecType picks the camera: 0 manual, 1 custom, 2 the
    // one in CameraName. DistanceToSurfaceRelative picks the mode: true gives 1, false gives 2.
    QJsonObject oldest = customSection();
    oldest.remove("version");
    oldest.remove("DistanceMode");
    oldest.remove("CameraName");
    oldest["CameraSpecType"] = 1;
    oldest["DistanceToSurfaceRelative"] = true;
    QTest::newRow("no version, custom") << oldest << false << true << "Custom Camera" << 1 << "";
    QJsonObject oldestManual = oldest;
    oldestManual["CameraSpecType"] = 0;
    oldestManual["DistanceToSurfaceRelative"] = false;
    QTest::newRow("no version, manual") << oldestManual << false << true << "Manual (no camera specs)" << 2 << "";
    QJsonObject oldestKnown = oldest;
    oldestKnown["CameraSpecType"] = 2;
    oldestKnown["CameraName"] = "Sony a6000 16mm";
    QTest::newRow("no version, named camera") << oldestKnown << false << true << "Sony a6000 16mm" << 1 << "";

    QJsonObject v1 = customSection();
    v1["version"] = 1;
    v1.remove("DistanceMode");
    v1["DistanceToSurfaceRelative"] = false;
    QTest::newRow("v1 absolute") << v1 << false << true << "Custom Camera" << 2 << "";
    // The follow-terrain argument outranks the flag in the section: the same input gives mode 3
    // instead of 2.
    QTest::newRow("v1 follow terrain") << v1 << true << true << "Custom Camera" << 3 << "";
    // A missing flag counts as false, so the result is the same absolute mode as above.
    QJsonObject v1Missing = v1;
    v1Missing.remove("DistanceToSurfaceRelative");
    QTest::newRow("v1 no relative flag") << v1Missing << false << true << "Custom Camera" << 2 << "";

    QJsonObject v3 = customSection();
    v3["version"] = 3;
    QTest::newRow("v3") << v3 << false << false << "" << 0 << "CameraCalc section version 3 not supported";

    QJsonObject manual{{"version", 2},          {"AdjustedFootprintSide", 5.0}, {"AdjustedFootprintFrontal", 6.0},
                       {"DistanceToSurface", 30.0}, {"DistanceMode", 2},         {"CameraName", "Manual (no camera specs)"}};
    QTest::newRow("manual without density") << manual << false << true << "Manual (no camera specs)" << 2 << "";
    QJsonObject customNoDensity = customSection();
    customNoDensity.remove("ImageDensity");
    QTest::newRow("custom without density") << customNoDensity << false << false << "" << 0 << "ImageDensity";
    QJsonObject customNoSensor = customSection();
    customNoSensor.remove("FocalLength");
    QTest::newRow("custom without focal length") << customNoSensor << false << false << "" << 0 << "FocalLength";
    QJsonObject unknown = customSection();
    unknown["CameraName"] = "Camera From Elsewhere";
    QTest::newRow("unknown name") << unknown << false << true << "Custom Camera" << 1 << "";
    // A number written as a string is refused, not converted, and the error names the key.
    QJsonObject badType = customSection();
    badType["DistanceMode"] = "1";
    QTest::newRow("mistyped mode") << badType << false << false << "" << 0 << "DistanceMode";
}

void CameraCalcTest::loadSections()
{
    QFETCH(QJsonObject, section);
    QFETCH(bool, followTerrain);
    QFETCH(bool, loads);
    QFETCH(QString, cameraName);
    QFETCH(int, distanceMode);
    QFETCH(QString, error);

    auto calc = newCalc();
    QString errorString;
    QCOMPARE(calc->load(section, followTerrain, errorString, false), loads);
    if (!loads) {
        QVERIFY2(errorString.contains(error), qPrintable(errorString));
        return;
    }
    QVERIFY(errorString.isEmpty());
    QCOMPARE(calc->cameraName()->rawValue().toString(), cameraName);
    QCOMPARE(calc->distanceMode(), distanceMode);
    QCOMPARE(calc->isCustomCamera(), cameraName == CameraCalc::customCameraName());
    if (cameraName == QStringLiteral("Sony a6000 16mm")) {
        // The file's sensor values stand over the catalogue's.
        QCOMPARE(calc->sensorWidth()->rawValue().toDouble(), 10.0);
        QCOMPARE(calc->cameraBrand(), QStringLiteral("Sony"));
    }
}

void CameraCalcTest::badSections_data()
{
    QTest::addColumn<QJsonObject>("seed");
    QTest::addColumn<uint>("randomSeed");
    QJsonObject oldest = customSection();
    // CameraName and DistanceMode stay in, unlike in the versionless section of loadSections_data,
    // so this seed mixes keys of two layouts.
    oldest.remove("version");
    oldest["CameraSpecType"] = 1;
    QTest::newRow("custom") << customSection() << 0x5eed01u;
    QTest::newRow("oldest") << oldest << 0x5eed02u;
}

void CameraCalcTest::badSections()
{
    QFETCH(QJsonObject, seed);
    QFETCH(uint, randomSeed);
    // One calculator takes all the inputs in turn, so whatever a refused section leaves behind is
    // the starting state for the next one.
    auto calc = newCalc();
    ZvtTest::BadInputRunner runner(QStringLiteral("cameracalc-%1").arg(randomSeed, 0, 16));
    const QByteArray seedBytes = QJsonDocument(seed).toJson(QJsonDocument::Compact);
    const QString failure =
        runner.runMutations(seedBytes, 200, randomSeed, [&](const QByteArray &input, bool &accepted) -> QString {
            const QJsonDocument document = QJsonDocument::fromJson(input);
            if (!document.isObject()) {
                return {};
            }
            QString error;
            accepted = calc->load(document.object(), false, error, false);
            if (!accepted && error.isEmpty()) {
                return QStringLiteral("refused without an error text");
            }
            // Whatever came in, the calculator still answers a change.
            calc->frontalOverlap()->setRawValue(calc->frontalOverlap()->rawValue().toDouble() == 10 ? 20 : 10);
            return {};
        });
    QVERIFY2(failure.isEmpty(), qPrintable(failure));
}

void CameraCalcTest::badCatalogue()
{
    QFile resource(QStringLiteral(":/json/CameraMetaData.json"));
    QVERIFY(resource.open(QIODevice::ReadOnly));
    const QByteArray seed = resource.readAll();
    QTemporaryDir dir;
    {
        ZvtTest::BadInputRunner runner(QStringLiteral("cameracatalogue"));
        const QString failure = runner.runFileMutations(
            QStringLiteral("CameraMetaData.json"), seed, 300, 0xca7a109u, [](const QString &path, bool &accepted) {
                const QList<CameraMetaData *> cameras = CameraMetaData::parseCameraMetaData(path);
                // Only more than 35 entries is reported as a failure. A damaged file may yield
                // fewer, which merely leaves accepted false.
                accepted = cameras.count() == 35;
                const QString problem =
                    cameras.count() > 35 ? QStringLiteral("more entries than the file") : QString();
                // The caller owns the parsed entries, so each batch is deleted here, after its
                // count has been used.
                qDeleteAll(cameras);
                return problem;
            });
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }

    // An entry without its older name ends the catalogue there; a version 2 file gives none.
    QJsonObject root = QJsonDocument::fromJson(seed).object();
    QJsonArray entries = root["cameraMetaData"].toArray();
    // Indexing gives a copy of the entry, so the changed object is put back into the array and the
    // array back into the root. Without both steps the written file would still hold the complete
    // entry.
    QJsonObject third = entries[2].toObject();
    third.remove("deprecatedTranslatedName");
    entries[2] = third;
    root["cameraMetaData"] = entries;
    const QString path = dir.filePath(QStringLiteral("short.json"));
    QVERIFY(ZvtTest::BadInputRunner::writeFile(path, QJsonDocument(root).toJson()));
    // The expectation must be set before the parse, and the test fails if the warning does not
    // come.
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("deprecatedTranslatedName")));
    QList<CameraMetaData *> cameras = CameraMetaData::parseCameraMetaData(path);
    QCOMPARE(cameras.count(), 2);
    qDeleteAll(cameras);
    root["version"] = 2;
    QVERIFY(ZvtTest::BadInputRunner::writeFile(path, QJsonDocument(root).toJson()));
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QStringLiteral("^Internal Error:")));
    cameras = CameraMetaData::parseCameraMetaData(path);
    QCOMPARE(cameras.count(), 0);
}

// Q_OBJECT in a .cpp file needs its moc output included in that file, after the class is complete.
ZVT_VEHICLE_TEST_MAIN(CameraCalcTest)
#include "CameraCalcTest.moc"
