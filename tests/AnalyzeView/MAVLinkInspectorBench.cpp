// MAVLink inspector intake: the frames of the recorded flight (../shared/data/tlog/vtol.tlog, parsed once by the
// station's MAVLink parser) handed to the inspector as the endpoint hands them, --passes times, and the messages
// per second it takes in: first with its own selected message decoded, then with six fields plotted in a chart
// on the automatic range as well. Not a test: run by hand.
//
//     mavlink_inspector_bench [--passes 20]
#include "MAVLinkChartController.h"
#include "MAVLinkInspectorController.h"
#include "MAVLinkLib.h"
#include "QmlObjectListModel.h"
#include "TlogFrames.h"
#include "VehicleTestSupport.h"
#include "ZvtMAVLinkMessage.h"
#include "ZvtMAVLinkMessageField.h"
#include "ZvtMAVLinkSystem.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCharts/QLineSeries>
#include <QtCore/QCommandLineParser>
#include <QtCore/QElapsedTimer>
#include <QtCore/QLoggingCategory>
#include <QtCore/QTextStream>

#include <memory>
#include <vector>

namespace {

double run(MAVLinkInspectorController &inspector, const QList<mavlink_message_t> &frames, int passes)
{
    QElapsedTimer timer;
    timer.start();
    for (int pass = 0; pass < passes; pass++) {
        for (const mavlink_message_t &frame : frames) {
            inspector._receiveMessage(nullptr, frame);
        }
    }
    return double(frames.size()) * passes / (double(timer.nsecsElapsed()) / 1e9);
}

} // namespace

int main(int argc, char *argv[])
{
    ZvtTest::headlessUnlessChosen();
    VehicleTest::prepareEnvironment();
    ZvtTestApplication app(argc, argv);
    VehicleTest::initStation();
    QCommandLineParser parser;
    parser.addOption({"passes", "times the whole log is handed to the inspector", "count", "20"});
    parser.addHelpOption();
    parser.process(app);
    QLoggingCategory::setFilterRules(QStringLiteral("*.debug=false"));

    const QList<mavlink_message_t> frames = ZvtTest::tlogFrames(ZvtTest::sharedDataDir() + QStringLiteral("/tlog/vtol.tlog"));
    const int passes = qMax(1, parser.value("passes").toInt());
    if (frames.isEmpty()) {
        QTextStream(stderr) << "vtol.tlog: no frames\n";
        return 1;
    }

    MAVLinkInspectorController inspector;
    const double selected = run(inspector, frames, passes);

    // Six fields of ATTITUDE and VFR_HUD plotted in one chart.
    ZvtMAVLinkSystem *system = inspector.findSystem(1);
    MAVLinkChartController *chart = inspector.createChart();
    std::vector<std::unique_ptr<QLineSeries>> lines;
    for (uint32_t msgid : {uint32_t(MAVLINK_MSG_ID_ATTITUDE), uint32_t(MAVLINK_MSG_ID_VFR_HUD)}) {
        ZvtMAVLinkMessage *message = system ? system->findMessage(msgid, 1) : nullptr;
        for (int i = 1; message && i <= 3; i++) {
            lines.push_back(std::make_unique<QLineSeries>());
            chart->addSeries(message->fields()->value<ZvtMAVLinkMessageField *>(i), lines.back().get());
        }
    }
    const double plotted = run(inspector, frames, passes);
    inspector.deleteChart(chart);

    QTextStream(stdout) << QStringLiteral("%1 frames x %2 passes\nselected message decoded: %3 messages/s\n"
                                          "and %4 fields plotted:      %5 messages/s\n")
                               .arg(frames.size())
                               .arg(passes)
                               .arg(selected, 0, 'f', 0)
                               .arg(lines.size())
                               .arg(plotted, 0, 'f', 0);
    return lines.size() == 6 ? 0 : 1;
}
