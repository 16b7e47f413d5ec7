/*
 * Drives a MAVLinkRateProfile with strings of one-letter steps and compares what it sends with a
 * table. The profile's callback appends to a list that _run joins into one string, and
 * changedIds() is read once the steps are done. Commands go out one per acknowledgement, so a
 * row's k and K steps decide how far a profile gets.
 */
#include "MAVLinkRateProfile.h"

#include <QtTest/QtTest>

// Each sent command is recorded as "id:interval"; acknowledgements are given one at a time.
class MAVLinkRateProfileTest : public QObject
{
    Q_OBJECT

private slots:
    void sequences_data();
    void sequences();

private:
    static QString _run(MAVLinkRateProfile &profile, QStringList &sent, const QString &steps);
};

QString MAVLinkRateProfileTest::_run(MAVLinkRateProfile &profile, QStringList &sent, const QString &steps)
{
    // Steps: R rate/attitude, V velocity/position, A altitude/airspeed, 0 restore, k one acknowledgement,
    // K acknowledge until idle.
    for (const QChar step : steps) {
        switch (step.toLatin1()) {
        case 'R': profile.setRateAndAttitude(); break;
        case 'V': profile.setVelocityAndPosition(); break;
        case 'A': profile.setAltitudeAndAirspeed(); break;
        case '0': profile.restoreAll(); break;
        case 'k': profile.handleCommandAck(); break;
        case 'K':
            // The bound of 20 ends the loop if the profile never reaches StateIdle, so the row
            // fails on its comparison instead of hanging.
            for (int i = 0; i < 20 && profile.state() != MAVLinkRateProfile::StateIdle; i++) {
                profile.handleCommandAck();
            }
            break;
        default: return QStringLiteral("bad step");
        }
    }
    return sent.join(QLatin1Char(' '));
}

void MAVLinkRateProfileTest::sequences_data()
{
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("commands");
    QTest::addColumn<QString>("changedAfter");

    QTest::newRow("rate and attitude") << "RK" << "83:10000 31:10000" << "83 31";
    // Switching first undoes the old profile in reverse order, 31 then 83 with interval 0, before
    // the new one starts.
    QTest::newRow("then altitude") << "RKAK" << "83:10000 31:10000 31:0 83:0 74:10000 62:10000" << "74 62";
    QTest::newRow("then restore") << "RKAK0K" << "83:10000 31:10000 31:0 83:0 74:10000 62:10000 62:0 74:0" << "";
    QTest::newRow("restore with nothing changed") << "0" << "" << "";
    // With 83 unacknowledged, V and then A wait and A replaces V. The first acknowledgement leads
    // to 83:0, so 31 is never requested.
    QTest::newRow("last waiting profile wins") << "RVAK" << "83:10000 83:0 74:10000 62:10000" << "74 62";
    // An id counts as changed once its command is sent, even without an acknowledgement.
    QTest::newRow("no ack, no progress") << "R" << "83:10000" << "83";
}

void MAVLinkRateProfileTest::sequences()
{
    QFETCH(QString, steps);
    QFETCH(QString, commands);
    QFETCH(QString, changedAfter);

    QStringList sent;
    // The lambda holds a reference to sent, so sent has to be declared before profile and outlive
    // it.
    MAVLinkRateProfile profile([&sent](int32_t id, int32_t interval) { sent << QStringLiteral("%1:%2").arg(id).arg(interval); });
    QCOMPARE(_run(profile, sent, steps), commands);
    QStringList changed;
    for (const int32_t id : profile.changedIds()) {
        changed << QString::number(id);
    }
    QCOMPARE(changed.join(QLatin1Char(' ')), changedAfter);
}

QTEST_GUILESS_MAIN(MAVLinkRateProfileTest)
#include "MAVLinkRateProfileTest.moc"
