/*
 * Pins constants that other code takes from headers, so that a changed value fails here. The text
 * constants are rows of a table, and QtTest runs the comparing case once for each row; the file
 * lists, the byte array and the frame name have cases of their own. The cases share no state and
 * change none of the constants, so they can run alone or in any order.
 */
#include "MrvAPMAirframeReportedFrame.h"
#include "PlanThumbnailConstants.h"
#include "RemoteIdVehicleConstants.h"
#include "SimulationDownloaderConstants.h"
#include "VideoForwarderConstants.h"

#include <QtTest/QtTest>

// The edition's fixed tables: plan-thumbnail user agent, remote-ID names and zero id, the simulator downloader's
// fallback file lists, the video forwarder's settings names and the reported frame name's start.
class EditionConstantsTest : public QObject
{
    Q_OBJECT

private slots:
    void texts_data();
    void texts();
    void simulatorFallbackFiles();
    void zeroIdOrMac();
    void reportedFrameNameStartsEmpty();
};

void EditionConstantsTest::texts_data()
{
    QTest::addColumn<QString>("actual");
    QTest::addColumn<QString>("expected");
    // This constant goes through fromLatin1 to match the QString column; the rows below stream
    // theirs in directly.
    QTest::newRow("plan-thumbnail user agent")
        << QString::fromLatin1(PlanThumbnailConstants::tileUserAgent)
        << "Mozilla/5.0 (Windows NT 10.0; Win64; x64; rv:109.0) Gecko/20100101 Firefox/115.0 Morvane-plan-thumb";
    QTest::newRow("remote-ID enable parameter") << RemoteIdVehicleConstants::didEnableParameter << "DID_ENABLE";
    QTest::newRow("remote-ID options parameter") << RemoteIdVehicleConstants::didOptionsParameter << "DID_OPTIONS";
    QTest::newRow("video forwarder group") << VideoForwarderConstants::settingsGroup << "VideoForwarder";
    QTest::newRow("video forwarder decoder key") << VideoForwarderConstants::decoderKey << "decode";
}

void EditionConstantsTest::texts()
{
    QFETCH(QString, actual);
    QFETCH(QString, expected);
    QCOMPARE(actual, expected);
}

void EditionConstantsTest::simulatorFallbackFiles()
{
    const QStringList &flat = Mrv::SimulationDownloaderConstants::flatFallbackFiles;
    const QStringList &released = Mrv::SimulationDownloaderConstants::releaseFolderFallbackFiles;
    // The sizes come first because a failed QCOMPARE leaves the case: first() is then never called
    // on an empty list, and the offsets below are known to fit.
    QCOMPARE(flat.size(), 16);
    QCOMPARE(released.size(), 14);
    QCOMPARE(flat.first(), QStringLiteral("cygatomic-1.dll"));
    // Ten libraries come before the programs, so mid(10) of 16 entries is the last six; in the
    // release list eight come before them, and mid(8) of 14 is again six.
    QCOMPARE(flat.mid(10), (QStringList{"APMrover2.elf", "ArduCopter.elf", "ArduHeli.elf", "ArduPlane.elf",
                                        "ArduRover.elf", "ArduSub.elf"}));
    QCOMPARE(released.mid(8), (QStringList{"RoverStable/APMrover2.elf", "CopterStable/ArduCopter.elf",
                                           "CopterStable/ArduHeli.elf", "PlaneStable/ArduPlane.elf",
                                           "RoverStable/ArduRover.elf", "RoverStable/ArduSub.elf"}));
    // The release list has no iconv and intl libraries; otherwise the same libraries in the same order.
    QStringList flatLibraries = flat.mid(0, 10);
    flatLibraries.removeAll(QStringLiteral("cygiconv-2.dll"));
    flatLibraries.removeAll(QStringLiteral("cygintl-8.dll"));
    QCOMPARE(released.mid(0, 8), flatLibraries);
    QStringList unique = flat;
    // removeDuplicates() returns how many entries it removed, so 0 means no name occurs twice. It
    // changes the list, hence the copy.
    QCOMPARE(unique.removeDuplicates(), qsizetype(0));
}

void EditionConstantsTest::zeroIdOrMac()
{
    // The comparison covers the length as well as the bytes: 19 or 21 zero bytes would fail.
    QCOMPARE(RemoteIdVehicleConstants::zeroIdOrMac, QByteArray(20, '\0'));
}

void EditionConstantsTest::reportedFrameNameStartsEmpty()
{
    QVERIFY(MrvAPMAirframeReportedFrame::frameName.isEmpty());
}

QTEST_GUILESS_MAIN(EditionConstantsTest)
#include "EditionConstantsTest.moc"
