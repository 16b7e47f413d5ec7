// Telemetry logs (.tlog) replayed as the operator opens one: a replay link of the link manager reads the log on
// its thread and hands its frames to the MAVLink parser and on to the vehicle they make, until the log's end.
#include "LinkManager.h"
#include "LogReplayLink.h"
#include "LogReplayWorker.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "VehicleFuzzRig.h"
#include "ZvtFuzz.h"
#include "ZvtTimerScale.h"

#include <QtCore/QPointer>

extern "C" int LLVMFuzzerInitialize(int *argc, char ***argv)
{
    VehicleFuzzRig::startStation(argc, argv);
    // The log's own pace, and the vehicle's time-outs, run out within an input.
    ZvtTimerScale::setFactor(0.01);
    return 0;
}

// The input is the log file, read at the parser's pace: the replay waits between two records as long as their
// time stamps (scaled) lie apart, and that wait is cut short each time it begins (a change of the playback speed
// starts the pace again from the record under way). A log that still takes long is cut off after two seconds.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t *data, size_t size)
{
    const QString path = ZvtFuzz::writeFile(QStringLiteral("fuzz.tlog"), data, size);
    QPointer<LogReplayLink> link = LinkManager::instance()->startLogReplay(path);
    if (link) {
        bool ended = false;
        // The link goes later than this input: its signals reach the flag only while the input lasts.
        QObject scope;
        const auto end = [&ended]() { ended = true; };
        QObject::connect(link, &LogReplayLink::playbackAtEnd, &scope, end);
        QObject::connect(link, &LinkInterface::disconnected, &scope, end);
        QObject::connect(link, &LinkInterface::communicationError, &scope, end);
        // Told as the replay starts to wait for the next record's time.
        QObject::connect(link, &LogReplayLink::currentLogTimeSecs, &scope,
                         [&link]() { link->setPlaybackSpeed(LogReplayWorker::maxPlaybackSpeed); });
        link->setPlaybackSpeed(LogReplayWorker::maxPlaybackSpeed);
        (void)ZvtFuzz::waitFor([&]() { return ended || !link; }, 2000);
        if (link) {
            LinkManager::instance()->closeLogReplay(link);
        }
    }
    // The link and the vehicle it made go before the next log.
    (void)ZvtFuzz::waitFor([]() {
        return LinkManager::instance()->links().isEmpty() && MultiVehicleManager::instance()->vehicles()->count() == 0;
    }, 10000);
    ZvtFuzz::processEvents();
    return 0;
}
