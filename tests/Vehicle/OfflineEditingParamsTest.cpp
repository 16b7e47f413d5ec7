/*
 * Checks the parameter store of a vehicle made without a link against the parameter file it was
 * filled from. The data function gives each row a firmware, a vehicle type, the expected file and
 * one known value, and the test function then reads that same file a second time by its own simple
 * parser. Comparing line by line, and then the totals, finds a parameter that was dropped,
 * mistyped or added.
 */
#include "FirmwarePlugin.h"
#include "ParameterManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QFile>
#include <QtCore/QTextStream>
#include <QtTest/QtTest>

// The offline-editing vehicle of each firmware with a parameter file among the resources: it loads every line of
// the file, with its component, type and value, so that plans and settings can be edited without a vehicle.
class OfflineEditingParamsTest : public QObject
{
    Q_OBJECT

private slots:
    void everyParameterLoaded_data();
    void everyParameterLoaded();
};

void OfflineEditingParamsTest::everyParameterLoaded_data()
{
    QTest::addColumn<int>("autopilot");
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<int>("atLeast");
    QTest::addColumn<QString>("sample");
    QTest::addColumn<QVariant>("sampleValue");

    QTest::newRow("PX4") << int(MAV_AUTOPILOT_PX4) << int(MAV_TYPE_QUADROTOR)
                         << ":/FirmwarePlugin/PX4/PX4.OfflineEditing.params" << 900 << "ATT_VIBE_THRESH" << QVariant(0.2f);
    QTest::newRow("PX4 fixed wing") << int(MAV_AUTOPILOT_PX4) << int(MAV_TYPE_FIXED_WING)
                                    << ":/FirmwarePlugin/PX4/PX4.OfflineEditing.params" << 900 << "MIS_TAKEOFF_ALT"
                                    << QVariant(2.5f);
    // Both ArduPilot rows expect the same plane file, so a tiltrotor has to be mapped to it as
    // well as a fixed wing.
    QTest::newRow("ArduPilot plane") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << int(MAV_TYPE_FIXED_WING)
                                     << ":/FirmwarePlugin/APM/Plane.OfflineEditing.params" << 1000 << "Q_ENABLE"
                                     << QVariant(1);
    QTest::newRow("ArduPilot VTOL") << int(MAV_AUTOPILOT_ARDUPILOTMEGA) << int(MAV_TYPE_VTOL_TILTROTOR)
                                    << ":/FirmwarePlugin/APM/Plane.OfflineEditing.params" << 1000 << "ARSPD_FBW_MIN"
                                    << QVariant(10);
}

void OfflineEditingParamsTest::everyParameterLoaded()
{
    QFETCH(int, autopilot);
    QFETCH(int, type);
    QFETCH(QString, file);
    QFETCH(int, atLeast);
    QFETCH(QString, sample);
    QFETCH(QVariant, sampleValue);

    Vehicle vehicle(static_cast<MAV_AUTOPILOT>(autopilot), static_cast<MAV_TYPE>(type));
    QVERIFY(vehicle.isOfflineEditingVehicle());
    QCOMPARE(vehicle.firmwarePlugin()->offlineEditingParameterFile(&vehicle), file);
    ParameterManager *parameters = vehicle.parameterManager();
    // Nothing is waited for here: the parameters have to be ready as soon as the constructor
    // returns.
    QVERIFY(parameters->parametersReady());

    QFile resource(file);
    QVERIFY(resource.open(QIODevice::ReadOnly | QIODevice::Text));
    QTextStream stream(&resource);
    int lines = 0;
    while (!stream.atEnd()) {
        const QString line = stream.readLine();
        if (line.startsWith(QLatin1Char('#'))) {
            continue;
        }
        const QStringList fields = line.split(QLatin1Char('\t'));
        // A data line has five fields split by tabs: a vehicle ID that has to be 1, the component,
        // the name, the value and the MAVLink type number.
        QCOMPARE(fields.size(), 5);
        QCOMPARE(fields[0], QStringLiteral("1"));
        const int component = fields[1].toInt();
        const int mavType = fields[4].toInt();
        Fact *fact = parameters->getParameter(component, fields[2]);
        QVERIFY2(fact, qPrintable(line));
        QVERIFY2(fact->type() == ParameterManager::mavTypeToFactType(mavType), qPrintable(line + " " + fact->name()));
        if (mavType == MAV_PARAM_TYPE_REAL32) {
            bool ok = false;
            // A text that is no number converts to 0 and would match a parameter that is 0, so ok
            // is checked as well.
            QCOMPARE(fact->rawValue().toFloat(), fields[3].toFloat(&ok));
            QVERIFY2(ok, qPrintable(line));
        } else {
            bool ok = false;
            // 64 bits hold every signed and unsigned 32-bit value, so one comparison serves all
            // the integer types.
            QCOMPARE(fact->rawValue().toLongLong(), fields[3].toLongLong(&ok));
            QVERIFY2(ok, qPrintable(line));
        }
        lines++;
    }
    QVERIFY2(lines >= atLeast, qPrintable(QString::number(lines)));
    // Equal totals show that the store holds nothing beyond the file and that each line belongs to
    // component 1. A line for another component would raise the line count but not this list.
    QCOMPARE(parameters->parameterNames(1).size(), lines);
    QCOMPARE(vehicle.defaultComponentId(), 1);
    QVERIFY(parameters->parameterExists(1, sample));
    QCOMPARE(parameters->getParameter(1, sample)->rawValue(), sampleValue);
}

ZVT_VEHICLE_TEST_MAIN(OfflineEditingParamsTest)

#include "OfflineEditingParamsTest.moc"
