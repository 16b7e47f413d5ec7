// The recording's subtitle file against the simulated vehicle: the values are the active vehicle's, also after
// the vehicle went and another came during the recording (the facts of the one that went are never read).
#include "FactValueGrid.h"
#include "FlyViewSettings.h"
#include "SettingsManager.h"
#include "InstrumentValueData.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "SubtitleWriter.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtCore/QScopeGuard>
#include <QtTest/QtTest>

class SubtitleWriterTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void followsActiveVehicle();
    void cleanup();

private:
    QString _subtitles() const;

    QTemporaryDir _dir;
    ZvtSimVehicle *_sim = nullptr;
    SharedLinkConfigurationPtr _config;
};

void SubtitleWriterTest::initTestCase()
{
    VehicleTest::initStation();
    QVERIFY(_dir.isValid());
}

QString SubtitleWriterTest::_subtitles() const
{
    QFile file(_dir.filePath(QStringLiteral("movie.ass")));
    return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()) : QString();
}

void SubtitleWriterTest::followsActiveVehicle()
{
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, {"--rate", "10"});
    QVERIFY(_config);
    Vehicle *vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000));
    QVERIFY(vehicle);
    // The operator's own first page of the telemetry bar, the one it shows without presets, holds the relative
    // altitude.
    Fact *presets = SettingsManager::instance()->flyViewSettings()->telemetryPresetEnabled();
    presets->setRawValue(false);
    const auto presetsBack = qScopeGuard([presets]() { presets->setRawValue(true); });
    SettingsManager::instance()->flyViewSettings()->telemetryCurrentPage()->setRawValue(0);
    {
        FactValueGrid grid;
        grid.setProperty("settingsGroup", QStringLiteral("TelemetryBarUserSettings_%1").arg(vehicle->id()));
        grid.componentComplete();
        if (grid.columns()->count() == 0) {
            (void)grid.appendColumn();
        }
        auto *cell = qobject_cast<InstrumentValueData *>(qobject_cast<QmlObjectListModel *>(grid.columns()->get(0))->get(0));
        QVERIFY(cell);
        cell->setFact(QStringLiteral("Vehicle"), QStringLiteral("altitudeRelative"));
        QVERIFY(cell->fact());
        grid.saveSettings();
    }
    QVERIFY(_sim->command(QStringLiteral("state {\"relativeAlt\": 11.5}")));

    SubtitleWriter writer;
    writer.startCapturingTelemetry(_dir.filePath(QStringLiteral("movie.mp4")), QSize(640, 480));
    QTRY_VERIFY_WITH_TIMEOUT(_subtitles().contains(QStringLiteral("11.5")), ZvtTest::scaledMs(10000));

    // The vehicle goes during the recording; a second of ticks without one; then another vehicle.
    QVERIFY(VehicleTest::closeSimVehicle(_config, _sim));
    const qsizetype without = _subtitles().size();
    QTRY_VERIFY_WITH_TIMEOUT(_subtitles().size() > without, ZvtTest::scaledMs(5000));
    _sim = new ZvtSimVehicle();
    _config = VehicleTest::connectSimVehicle(*_sim, {"--rate", "10"});
    QVERIFY(_config);
    QVERIFY(VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)));
    QVERIFY(_sim->command(QStringLiteral("state {\"relativeAlt\": 27.5}")));
    QTRY_VERIFY_WITH_TIMEOUT(_subtitles().contains(QStringLiteral("27.5")), ZvtTest::scaledMs(10000));
    writer.stopCapturingTelemetry();
}

void SubtitleWriterTest::cleanup()
{
    (void)VehicleTest::closeSimVehicle(_config, _sim);
}

int main(int argc, char *argv[])
{
    VehicleTest::prepareEnvironment();
    ZvtTestApplication app(argc, argv);
    SubtitleWriterTest test;
    return QTest::qExec(&test, argc, argv);
}

#include "SubtitleWriterTest.moc"
