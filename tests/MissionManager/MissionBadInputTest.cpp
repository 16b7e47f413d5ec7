/*
 * Puts damaged copies of mission items, as JSON and as text lines, and of a command description
 * file through their readers. The tests loop over the mutated inputs themselves and bracket each
 * one with the runner's begin and end, where end takes the verdict and returns an empty string if
 * nothing is wrong. The item tests load into an item with known values and use sameItem to show
 * that a refusal left it unchanged. The command file test has no earlier state to compare, so it
 * checks that the list agrees with itself.
 */
#include "BadInputRunner.h"
#include "MissionCommandList.h"
#include "MissionCommandUIInfo.h"
#include "MissionItem.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QTextStream>
#include <QtTest/QtTest>

#include <cmath>

// Plan-file mission items (JSON objects and text lines) and MavCmdInfo files, mutated and truncated: every copy
// is either read or refused with the item left as it was, and nothing hangs or crashes.
class MissionBadInputTest : public QObject
{
    Q_OBJECT

private slots:
    void missionItemJson_data();
    void missionItemJson();
    void missionItemText();
    void commandFile();
};

namespace {

// Compares parameters exactly, since an untouched item must hold the very same values.
bool sameItem(const MissionItem &a, const MissionItem &b)
{
    for (int i = 1; i <= 7; i++) {
        // NaN is not equal to itself, so two NaN parameters need their own test; otherwise an
        // unchanged item with an unset parameter would count as changed.
        if (!(a.param(i) == b.param(i) || (std::isnan(a.param(i)) && std::isnan(b.param(i))))) {
            return false;
        }
    }
    return a.command() == b.command() && a.frame() == b.frame() && a.sequenceNumber() == b.sequenceNumber() &&
           a.autoContinue() == b.autoContinue() && a.doJumpId() == b.doJumpId();
}

} // namespace

// The two rows cover both JSON layouts: one params array with seven entries, and separate param1
// to param4 with a coordinate array. The random seeds are unsigned literals because the column
// type is uint.
void MissionBadInputTest::missionItemJson_data()
{
    QTest::addColumn<QByteArray>("seed");
    QTest::addColumn<uint>("randomSeed");
    QTest::newRow("current form")
        << QByteArray(R"({"type":"SimpleItem","frame":3,"command":16,"autoContinue":true,"doJumpId":2,"params":[0,1.5,null,90,47.1,8.2,50]})")
        << 0x5e1u;
    QTest::newRow("version 1")
        << QByteArray(R"({"type":"missionItem","frame":3,"command":16,"autoContinue":true,"param1":1,"param2":2,"param3":3,"param4":4,"coordinate":[47.1,8.2,50]})")
        << 0x11u;
}

void MissionBadInputTest::missionItemJson()
{
    QFETCH(QByteArray, seed);
    QFETCH(uint, randomSeed);
    // The seed in hexadecimal gives each row its own runner name, such as missionitem-json-5e1 and
    // missionitem-json-11.
    ZvtTest::BadInputRunner runner(QStringLiteral("missionitem-json-%1").arg(randomSeed, 0, 16));
    const QList<QByteArray> inputs = ZvtTest::mutations(seed, 1500, randomSeed);
    for (int i = 0; i < inputs.size(); i++) {
        runner.begin(i, inputs[i]);
        // These values differ from the seeds in command, frame and autocontinue, among others, so
        // a partly applied load is visible. A fresh item is made for each input.
        MissionItem item(4, MAV_CMD_NAV_LAND, MAV_FRAME_GLOBAL, 1, 2, 3, 4, 5, 6, 7, false, false);
        const MissionItem before(item);
        QString error;
        QJsonParseError parseError;
        const QJsonDocument document = QJsonDocument::fromJson(inputs[i], &parseError);
        bool accepted = false;
        QString problem;
        // Anything but an object is counted as refused, with no problem to report, as the item's
        // reader is not called.
        if (document.isObject()) {
            // The sequence number comes from the caller and not from the JSON; 9 differs from the
            // item's own 4, so the check below shows that it was applied.
            accepted = item.load(document.object(), 9, error);
            if (accepted && item.sequenceNumber() != 9) {
                problem = QStringLiteral("loaded item has the wrong sequence number");
            } else if (!accepted && (error.isEmpty() || !sameItem(item, before))) {
                problem = QStringLiteral("refused without a message, or the item changed");
            }
        }
        const QString failure = runner.end(accepted, problem);
        // Stops at the first input that breaks a rule.
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

void MissionBadInputTest::missionItemText()
{
    // Twelve tab-separated fields: sequence number, current flag, frame, command, seven parameters
    // and autocontinue. The nan stands for an unset fourth parameter.
    const QByteArray seed("3\t1\t3\t16\t0.5\t0\t0\tnan\t47.1\t8.2\t50\t1\n");
    ZvtTest::BadInputRunner runner(QStringLiteral("missionitem-text"));
    const QList<QByteArray> inputs = ZvtTest::mutations(seed, 1500, 0x7e47u);
    for (int i = 0; i < inputs.size(); i++) {
        runner.begin(i, inputs[i]);
        MissionItem item(4, MAV_CMD_NAV_LAND, MAV_FRAME_GLOBAL, 1, 2, 3, 4, 5, 6, 7, false, false);
        const MissionItem before(item);
        // The text needs a named variable because the stream keeps a pointer to it and reads from
        // it during the load.
        QString text = QString::fromUtf8(inputs[i]);
        QTextStream stream(&text);
        const bool accepted = item.loadFromText(stream);
        const QString failure = runner.end(accepted, !accepted && !sameItem(item, before)
                                                         ? QStringLiteral("refused line changed the item")
                                                         : QString());
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

void MissionBadInputTest::commandFile()
{
    QFile file(QStringLiteral(":/json/APM-MavCmdInfoCommon.json"));
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QByteArray seed = file.readAll();
    ZvtTest::BadInputRunner runner(QStringLiteral("mavcmdinfo"));
    // One path serves all the inputs; the file is overwritten on each pass before the list reads
    // it.
    const QString path = runner.filePath(QStringLiteral("input.json"));
    const QList<QByteArray> inputs = ZvtTest::mutations(seed, 600, 0xc0ffeeu);
    for (int i = 0; i < inputs.size(); i++) {
        runner.begin(i, inputs[i]);
        QVERIFY(ZvtTest::BadInputRunner::writeFile(path, inputs[i]));
        // The constructor does the reading and returns no result, so a non-empty id list is taken
        // below as the sign that the file was accepted.
        MissionCommandList list(path, false);
        // A list that was read whole offers exactly the entries it holds.
        bool consistent = true;
        for (const int id : list.commandIds()) {
            // The lookup is tested for null before its command is read. An id fails if it has no
            // entry or if its entry carries another command number.
            consistent = consistent && list.infoForCommand(id) && list.infoForCommand(id)->command() == id;
        }
        const QString failure = runner.end(!list.commandIds().isEmpty(),
                                           consistent ? QString() : QStringLiteral("id list and entries disagree"));
        QVERIFY2(failure.isEmpty(), qPrintable(failure));
    }
}

QTEST_GUILESS_MAIN(MissionBadInputTest)
#include "MissionBadInputTest.moc"
