// One parameter update pass of the actuator model over the example document, on the simulated PX4 vehicle with the
// parameters the document names: the median, fastest and slowest milliseconds of parametersChanged.
#include "ActuatorsTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QCommandLineParser>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTextStream>

#include <algorithm>

int main(int argc, char *argv[])
{
    // Qt chooses its platform plug-in while the application object is constructed, so this has to
    // run first.
    ZvtTest::headlessUnlessChosen();
    VehicleTest::prepareEnvironment();
    ZvtTestApplication app(argc, argv);
    VehicleTest::initStation();
    // Debug output would be most of what is measured.
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false\n*.info=false"));

    QCommandLineParser parser;
    parser.addHelpOption();
    parser.addOption({"runs", "Measured update passes.", "runs", "200"});
    parser.process(app);
    // Text that is no number converts to 0 and becomes 1, so the list of times is never empty when
    // it is read below.
    const int runs = std::max(1, parser.value("runs").toInt());

    ActuatorsSim::StationHooks hooks;
    // Installed before connecting, because the vehicle's plug-in and actuator model are created
    // through these hooks.
    FirmwarePluginHooks::setInstance(&hooks);
    ZvtVehicleHooks::setInstance(&hooks);
    SetupHooks::setInstance(&hooks);
    auto *sim = new ZvtSimVehicle;
    ActuatorsSim::MetadataTree tree;
    SharedLinkConfigurationPtr config;
    Vehicle *vehicle = ActuatorsSim::connect(*sim, tree, config, ActuatorsSim::readFile(ActuatorsSim::exampleFile()),
                                             ActuatorsSim::vehicleParams());
    auto *actuators = vehicle ? qobject_cast<Actuators *>(vehicle->actuators()) : nullptr;
    QTextStream out(stdout);
    if (!actuators || !actuators->initialized()) {
        out << "the simulated vehicle's actuator model did not build\n";
        return 1;
    }
    QList<double> ms;
    QElapsedTimer clock;
    // The first five passes are warm-up and are not recorded: 200 runs make 205 passes.
    for (int i = 0; i < runs + 5; ++i) {
        clock.start();
        actuators->parametersChanged();
        // Read before events are processed, so that work stays out of the figure; 1500000 ns
        // becomes 1.5 ms.
        const double elapsed = double(clock.nsecsElapsed()) / 1e6;
        if (i >= 5) {
            ms.append(elapsed);
        }
        QCoreApplication::processEvents(); // the deferred deletions of the pass before
    }
    // The median, fastest and slowest are picked by position. For 200 runs the median is index
    // 100, the upper of the two middle values.
    std::sort(ms.begin(), ms.end());
    out << QString::asprintf("actuators update pass over the example: %d runs, median %.3f ms, fastest %.3f ms, "
                             "slowest %.3f ms\n",
                             runs, ms.at(ms.size() / 2), ms.first(), ms.last());
    // The model's size gives the times a scale to be compared by.
    out << QString::asprintf("model: %d output groups, %d test sliders, %d mixer groups\n",
                             actuators->actuatorOutputs()->count(), actuators->actuatorTest()->actuators()->count(),
                             actuators->mixer()->groups()->count());
    out.flush();
    (void)VehicleTest::closeSimVehicle(config, sim);
    // Cleared only after the vehicle is closed, and before the local hooks object goes out of
    // scope.
    SetupHooks::setInstance(nullptr);
    ZvtVehicleHooks::setInstance(nullptr);
    FirmwarePluginHooks::setInstance(nullptr);
    return 0;
}
