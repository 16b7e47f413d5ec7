// Decoding and merging a long stream of remote-ID frames from many aircraft over both transports: frames per
// second through the registry, and the records it ends with. Not a test: run by hand.
#include "OpenDroneIDManager.h"
#include "QmlObjectListModel.h"
#include "RemoteIdScannerSettings.h"
#include "RemoteIdTestFrames.h"
#include "VehicleTestSupport.h"
#include "ZvtTestApplication.h"

#include <QtCore/QDateTime>
#include <QtCore/QElapsedTimer>
#include <QtCore/QTextStream>

using namespace RemoteIdTestFrames;

int main(int argc, char *argv[])
{
    ZvtTest::headlessUnlessChosen();
    VehicleTest::prepareEnvironment();
    ZvtTestApplication app(argc, argv);
    VehicleTest::initStation();

    constexpr int aircraft = 200;
    constexpr int rounds = 100;
    Mrv::remote_id::RemoteIdScannerSettings settings;
    settings.setStartTiming(Mrv::remote_id::RemoteIdScannerSettings::ScannerTiming_Manual);
    Mrv::remote_id::OpenDroneIDManager manager(&settings);

    // Each aircraft: a pack over Bluetooth at one address and one over Wi-Fi at another, both with its two numbers
    // (so that they merge into one record), and for every fifth a GB record.
    QList<QByteArray> bluetooth;
    QList<QByteArray> wifi;
    QList<QByteArray> gbFrames;
    for (int i = 0; i < aircraft; i++) {
        const QByteArray id = QByteArray("SN-BENCH-") + QByteArray::number(i);
        const double latitude = 30.0 + i * 1e-4;
        bluetooth << frame(pack({basicId(1, 2, id), basicId(2, 2, id + "-REG"), location(2, latitude, 120.0, 100), selfId(0, "bench")}));
        wifi << frame(pack({basicId(1, 2, id), basicId(2, 2, id + "-REG"), location(2, latitude, 120.0, 100)}));
        gbFrames << frame(gbAircraft(id + "-GB", "00000000", latitude, 121.0, 90));
    }
    const auto address = [](int kind, int i) {
        return QStringLiteral("%1:00:00:00:%2:%3").arg(kind, 2, 16, QLatin1Char('0')).arg(i / 256, 2, 16, QLatin1Char('0')).arg(i % 256, 2, 16, QLatin1Char('0'));
    };

    QElapsedTimer clock;
    clock.start();
    qint64 frames = 0;
    for (int round = 0; round < rounds; round++) {
        const qulonglong now = qulonglong(QDateTime::currentMSecsSinceEpoch());
        for (int i = 0; i < aircraft; i++) {
            manager.onReceiveData(bluetooth[i], now, address(1, i), 0, -60, QStringLiteral("BT"));
            manager.onReceiveData(wifi[i], now, address(2, i), 0, 0, QStringLiteral("WiFi-Beacon"));
            frames += 2;
            if (i % 5 == 0) {
                manager.onReceiveData(gbFrames[i], now, address(3, i), 0, -70, QStringLiteral("BT"));
                frames++;
            }
        }
        manager.onTimerout();
    }
    const qint64 elapsed = qMax<qint64>(1, clock.elapsed());
    QTextStream(stdout) << "rid_registry_bench: " << frames << " frames from " << aircraft << " aircraft in " << elapsed
                        << " ms (" << frames * 1000 / elapsed << " frames/s), " << manager.openDroneIDList()->count()
                        << " records\n";
    return 0;
}
