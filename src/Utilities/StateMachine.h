#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// Base of a fixed, linear sequence of asynchronous steps. A derived class lists its state functions;
// each state starts its work and calls advance() when it is done (or at once to skip). A state may end the
// whole sequence with fail(). Optional weights give the overall progress.
class StateMachine : public QObject
{
    Q_OBJECT

public:
    typedef void (*StateFn)(StateMachine *stateMachine);

    explicit StateMachine(QObject *parent = nullptr);

    /// Makes the machine active and enters the next state. Does not rewind: see restart().
    void start();
    /// Rewinds to before the first state and starts.
    void restart();

    /// Moves to the next state, or past the last one to completion. Ignored while not active.
    virtual void advance();
    virtual int stateCount() const = 0;
    virtual const StateFn *stateFunctions() const = 0;
    /// Called once when the sequence has run past its last state.
    virtual void statesCompleted();
    /// Weights of the states (stateCount() long); nullptr means every state weighs 1.
    virtual const int *stateWeights() const { return nullptr; }
    /// Called once when a state ends the sequence with fail().
    virtual void statesFailed(const QString &errorString);

    /// Ends a running sequence without completion; later advance() calls are ignored.
    void fail(const QString &errorString);

    bool active() const { return _active; }
    bool failed() const { return _failed; }
    int stateIndex() const { return _stateIndex; }
    QString errorString() const { return _errorString; }

    /// Sum of all weights.
    int totalWeight() const;
    /// Weighted overall progress 0..1: the states before the current one, plus stateProgress (0..1) of the
    /// current state's weight. 1 once completed.
    float progress(double stateProgress = 0.0) const;

protected:
    bool _active = false;
    int _stateIndex = -1;
    bool _failed = false;
    QString _errorString;

private:
    int _weightOf(int index) const;
};
