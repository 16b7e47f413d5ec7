/*
 * Tests the sequencing, progress and failure rules of StateMachine through a subclass whose states
 * act out a script. The subclass logs the states entered, the nesting of the calls and the
 * completion and failure callbacks, and the tests compare these logs with what the script should
 * produce. Control passes from start() or advance() into a state function, which may itself call
 * advance() or fail() before it returns.
 */
#include "StateMachine.h"

#include <QtTest/QtTest>

namespace {

enum class Action { Wait, Skip, Fail };

} // namespace

// A machine whose states follow a script: wait for the test, advance at once, or fail the sequence.
class ScriptedMachine : public StateMachine
{
    Q_OBJECT

public:
    // A script may have at most six entries, the size of s_states. Weights, if given, need one
    // entry per state.
    ScriptedMachine(QList<Action> script, QList<int> weights = {})
        : _script(std::move(script))
        , _weights(std::move(weights))
    {
    }

    int stateCount() const override { return static_cast<int>(_script.size()); }
    const StateFn *stateFunctions() const override { return s_states; }
    // A null pointer stands for "no weights"; unweightedProgress expects each state to count as 1
    // then.
    const int *stateWeights() const override { return _weights.isEmpty() ? nullptr : _weights.constData(); }
    void statesCompleted() override { ++completedCount; }
    void statesFailed(const QString &errorString) override { failures << errorString; }

    // Indices in the order the states ran. Nothing clears this log, so it spans a restart().
    QList<int> entered;
    // For each entry in entered, the number of Skip states whose advance() call had not yet
    // returned.
    QList<int> depthAtEntry;
    int completedCount = 0;
    QStringList failures;

private:
    // The table holds plain function pointers that get only the machine, so the index is fixed at
    // compile time, one instance per state. The cast holds because these functions are reached
    // through this class's own table.
    template<int N>
    static void _state(StateMachine *machine)
    {
        static_cast<ScriptedMachine *>(machine)->_enter(N);
    }

    void _enter(int index)
    {
        entered << index;
        depthAtEntry << _depth;
        switch (_script.at(index)) {
        case Action::Wait:
            break;
        case Action::Skip:
            // advance() runs the next state before it returns, so the counter is raised around the
            // call. Skip, Skip, Wait is entered at depths 0, 1, 2; states run one after the other
            // from outside would all log 0.
            ++_depth;
            advance();
            --_depth;
            break;
        case Action::Fail:
            fail(QStringLiteral("state %1 failed").arg(index));
            break;
        }
    }

    // Position and template argument must match, since the script is looked up by that index.
    // stateCount() tells how many of the entries are in use.
    static constexpr StateFn s_states[] = {&_state<0>, &_state<1>, &_state<2>, &_state<3>, &_state<4>, &_state<5>};

    QList<Action> _script;
    QList<int> _weights;
    int _depth = 0;
};

class StateMachineTest : public QObject
{
    Q_OBJECT

private slots:
    void zeroStatesCompleteInStart();
    void advanceBeforeStartDoesNothing();
    void sequence_data();
    void sequence();
    void weightedProgress();
    void unweightedProgress();
    void advanceAfterCompletionDoesNothing();
    void startAgainDoesNotRewind();
    void restartRunsAgain();
    void failStopsLaterAdvances();
};

void StateMachineTest::zeroStatesCompleteInStart()
{
    ScriptedMachine machine({});
    machine.start();
    QCOMPARE(machine.completedCount, 1);
    QVERIFY(!machine.active());
    // The index equals the state count on completion, which is 0 for an empty machine.
    QCOMPARE(machine.stateIndex(), 0);
    QCOMPARE(machine.progress(), 1.0f);
}

void StateMachineTest::advanceBeforeStartDoesNothing()
{
    ScriptedMachine machine({Action::Wait, Action::Wait});
    machine.advance();
    QCOMPARE(machine.stateIndex(), -1);
    QVERIFY(machine.entered.isEmpty());
    QVERIFY(!machine.active());
}

// The final index is the state count after completion, otherwise the index of the state where the
// machine stopped.
void StateMachineTest::sequence_data()
{
    QTest::addColumn<QList<Action>>("script");
    QTest::addColumn<int>("extraAdvances");
    QTest::addColumn<QList<int>>("entered");
    QTest::addColumn<QList<int>>("depths");
    QTest::addColumn<int>("completed");
    QTest::addColumn<QStringList>("failures");
    QTest::addColumn<int>("finalIndex");

    QTest::newRow("waiting states, advanced from outside")
        << QList<Action>{Action::Wait, Action::Wait, Action::Wait} << 3 << QList<int>{0, 1, 2} << QList<int>{0, 0, 0}
        << 1 << QStringList() << 3;
    QTest::newRow("skipping states run in one call chain")
        << QList<Action>{Action::Skip, Action::Skip, Action::Wait} << 0 << QList<int>{0, 1, 2} << QList<int>{0, 1, 2}
        << 0 << QStringList() << 2;
    QTest::newRow("all skipped completes inside start")
        << QList<Action>{Action::Skip, Action::Skip} << 0 << QList<int>{0, 1} << QList<int>{0, 1} << 1 << QStringList()
        << 2;
    // The first advance() moves from state 0 to 1, which fails; the other two change nothing, so
    // state 2 is never entered and the index stays 1.
    QTest::newRow("failing state ends the sequence")
        << QList<Action>{Action::Wait, Action::Fail, Action::Wait} << 3 << QList<int>{0, 1} << QList<int>{0, 0} << 0
        << QStringList{QStringLiteral("state 1 failed")} << 1;
    QTest::newRow("skip then fail")
        << QList<Action>{Action::Skip, Action::Fail, Action::Wait} << 1 << QList<int>{0, 1} << QList<int>{0, 1} << 0
        << QStringList{QStringLiteral("state 1 failed")} << 1;
}

void StateMachineTest::sequence()
{
    QFETCH(QList<Action>, script);
    QFETCH(int, extraAdvances);

    ScriptedMachine machine(script);
    machine.start();
    // Some rows advance more often than the machine can use, to show that the surplus calls have
    // no effect.
    for (int i = 0; i < extraAdvances; ++i) {
        machine.advance();
    }

    QTEST(machine.entered, "entered");
    QTEST(machine.depthAtEntry, "depths");
    QTEST(machine.completedCount, "completed");
    QTEST(machine.failures, "failures");
    QTEST(machine.stateIndex(), "finalIndex");
    // The flag must agree with the callback: set exactly when a failure was reported.
    QCOMPARE(machine.failed(), !machine.failures.isEmpty());
}

void StateMachineTest::weightedProgress()
{
    // Weights 1, 5, 2: total 8.
    ScriptedMachine machine({Action::Wait, Action::Wait, Action::Wait}, {1, 5, 2});
    QCOMPARE(machine.totalWeight(), 8);
    QCOMPARE(machine.progress(), 0.0f);

    machine.start();
    QCOMPARE(machine.progress(), 0.0f);
    QCOMPARE(machine.progress(0.5), 0.5f / 8.0f);

    machine.advance();
    QCOMPARE(machine.progress(), 1.0f / 8.0f);
    // State 0 is done and half of state 1 counts: (1 + 0.5 * 5) / 8. With the sub-progress limited
    // to 1, the next check gives (1 + 5) / 8.
    QCOMPARE(machine.progress(0.5), 3.5f / 8.0f);
    QCOMPARE(machine.progress(2.0), 6.0f / 8.0f); // sub-progress is clamped

    machine.advance();
    QCOMPARE(machine.progress(), 6.0f / 8.0f);

    machine.advance();
    QVERIFY(!machine.active());
    QCOMPARE(machine.progress(), 1.0f);
    // Once completed there is no current state, so the sub-progress adds nothing.
    QCOMPARE(machine.progress(0.5), 1.0f);
}

void StateMachineTest::unweightedProgress()
{
    ScriptedMachine machine({Action::Wait, Action::Wait, Action::Wait, Action::Wait});
    QCOMPARE(machine.totalWeight(), 4);
    machine.start();
    machine.advance();
    // One state done and half of the second, out of four.
    QCOMPARE(machine.progress(0.5), 1.5f / 4.0f);
}

void StateMachineTest::advanceAfterCompletionDoesNothing()
{
    ScriptedMachine machine({Action::Wait});
    machine.start();
    machine.advance();
    QCOMPARE(machine.completedCount, 1);
    machine.advance();
    machine.advance();
    QCOMPARE(machine.completedCount, 1);
    QCOMPARE(machine.stateIndex(), 1);
}

void StateMachineTest::startAgainDoesNotRewind()
{
    ScriptedMachine machine({Action::Wait, Action::Wait});
    machine.start();
    machine.advance();
    machine.advance();
    QCOMPARE(machine.completedCount, 1);

    // A completed machine completes again at once without running a state.
    machine.start();
    QCOMPARE(machine.completedCount, 2);
    QCOMPARE(machine.entered, (QList<int>{0, 1}));
    // start() steps on from the completed index 2 to 3, so the index can exceed the state count.
    QCOMPARE(machine.stateIndex(), 3);
}

void StateMachineTest::restartRunsAgain()
{
    ScriptedMachine machine({Action::Skip, Action::Wait});
    machine.start();
    machine.advance();
    QCOMPARE(machine.completedCount, 1);

    machine.restart();
    QVERIFY(machine.active());
    // restart() goes back to state 0, which skips straight on to 1 before the call returns. The
    // log keeps the first run's entries in front.
    QCOMPARE(machine.entered, (QList<int>{0, 1, 0, 1}));
    machine.advance();
    QCOMPARE(machine.completedCount, 2);
}

void StateMachineTest::failStopsLaterAdvances()
{
    ScriptedMachine machine({Action::Wait, Action::Wait, Action::Wait});
    machine.start();
    machine.fail(QStringLiteral("vehicle lost"));
    QVERIFY(!machine.active());
    QVERIFY(machine.failed());
    QCOMPARE(machine.errorString(), QStringLiteral("vehicle lost"));
    machine.advance();
    // Only the first failure counts: the second call neither replaces the message nor reports
    // again, and the index stays at the state that was waiting.
    machine.fail(QStringLiteral("again"));
    QCOMPARE(machine.stateIndex(), 0);
    QCOMPARE(machine.failures, QStringList{QStringLiteral("vehicle lost")});
    QCOMPARE(machine.completedCount, 0);
}

QTEST_GUILESS_MAIN(StateMachineTest)
#include "StateMachineTest.moc"
