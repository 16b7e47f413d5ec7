/*
 * Feeds a speech engine one text at a time, driven by the engine's state reports and a timer.
 * enqueue() posts _speakNext(), which passes one text on; when the engine reports that it is done,
 * or the timer runs out, _speakNext() is posted again if texts are left. _speaking, _engineStarted
 * and _speakScheduled record where this cycle stands and keep at most one _speakNext() posted.
 */
#include "ZvtSpeechQueue.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(ZvtSpeechQueueLog, "zvt.audio.zvtspeechqueue")

ZvtSpeechQueue::ZvtSpeechQueue(QObject *engine, QObject *parent)
    : QObject(parent)
{
    _speakTimer.setSingleShot(true);
    (void) connect(&_speakTimer, &QTimer::timeout, this, &ZvtSpeechQueue::_speakTimedOut);
    if (engine) {
        _attach(engine);
    }
}

// Runs while _engine is still null, so nothing is connected twice. stateChanged goes to a slot
// because it drives the queue; the other signals are passed straight on.
void ZvtSpeechQueue::_attach(QObject *engine)
{
    _engine = engine;
    _engine->setParent(this);
    (void) connect(_engine, SIGNAL(stateChanged(QTextToSpeech::State)), this, SLOT(_engineStateChanged(QTextToSpeech::State)));
    (void) connect(_engine, SIGNAL(engineChanged(QString)), this, SIGNAL(engineChanged(QString)));
    (void) connect(_engine, SIGNAL(errorOccurred(QTextToSpeech::ErrorReason,QString)), this,
                   SIGNAL(errorOccurred(QTextToSpeech::ErrorReason,QString)));
    (void) connect(_engine, SIGNAL(localeChanged(QLocale)), this, SIGNAL(localeChanged(QLocale)));
    (void) connect(_engine, SIGNAL(volumeChanged(double)), this, SIGNAL(volumeChanged(double)));
}

QStringList ZvtSpeechQueue::availableEngines() const
{
    if (!_engine) {
        return QTextToSpeech::availableEngines();
    }
    QStringList engines;
    (void) QMetaObject::invokeMethod(_engine, "availableEngines", Qt::DirectConnection, Q_RETURN_ARG(QStringList, engines));
    return engines;
}

bool ZvtSpeechQueue::setEngine(const QString &engine, const QVariantMap &params)
{
    if (!_engine) {
        // An empty name selects the platform's default engine.
        auto *textToSpeech = new QTextToSpeech(engine, params);
        _attach(textToSpeech);
        // A failed engine stays attached, so a later setEngine() goes to that object instead of
        // creating another.
        if (textToSpeech->state() == QTextToSpeech::Error) {
            return false;
        }
        // The constructor picks its engine before _attach() has connected anything, so the choice
        // is announced here.
        emit engineChanged(textToSpeech->engine());
        return true;
    }
    bool result = false;
    if (!QMetaObject::invokeMethod(_engine, "setEngine", Qt::DirectConnection, Q_RETURN_ARG(bool, result),
                                   Q_ARG(QString, engine), Q_ARG(QVariantMap, params))) {
        return false;
    }
    return result;
}

QList<QLocale> ZvtSpeechQueue::availableLocales() const
{
    if (!_engine) {
        return {};
    }
    QList<QLocale> locales;
    (void) QMetaObject::invokeMethod(_engine, "availableLocales", Qt::DirectConnection, Q_RETURN_ARG(QList<QLocale>, locales));
    return locales;
}

void ZvtSpeechQueue::setLocale(const QLocale &locale)
{
    if (!_engine) {
        return;
    }
    (void) QMetaObject::invokeMethod(_engine, "setLocale", Qt::DirectConnection, Q_ARG(QLocale, locale));
}

void ZvtSpeechQueue::setVolume(double volume)
{
    if (!_engine) {
        return;
    }
    (void) QMetaObject::invokeMethod(_engine, "setVolume", Qt::DirectConnection, Q_ARG(double, volume));
}

// No engine, or one without a state property, counts as Error, which makes canSpeak() false and
// enqueue() return -1.
QTextToSpeech::State ZvtSpeechQueue::state() const
{
    if (!_engine) {
        return QTextToSpeech::Error;
    }
    const QVariant value = _engine->property("state");
    return value.isValid() ? QTextToSpeech::State(value.toInt()) : QTextToSpeech::Error;
}

qsizetype ZvtSpeechQueue::enqueue(const QString &text)
{
    if (!canSpeak() || text.trimmed().isEmpty()) {
        return -1;
    }
    const qsizetype id = _nextId++;
    _pending.enqueue({id, text});
    // If a text is being spoken, its end posts the next step; if _speakNext() is already posted,
    // it will find this text too.
    if (!_speaking && !_speakScheduled) {
        // Hand over from the event loop, so that the caller has the id before the text starts.
        _speakScheduled = true;
        (void) QMetaObject::invokeMethod(this, "_speakNext", Qt::QueuedConnection);
    }
    return id;
}

void ZvtSpeechQueue::stop(QTextToSpeech::BoundaryHint boundaryHint)
{
    // Queue and flags are reset before the engine is told, since it may report its new state from
    // within the call; with _pending empty that report starts nothing. _speakScheduled stays as it
    // is, because a posted _speakNext() still arrives and clears it.
    _pending.clear();
    // Whatever the engine reports afterwards, the next text is not kept waiting.
    _speaking = false;
    _engineStarted = false;
    _speakTimer.stop();
    if (!_engine) {
        return;
    }
    (void) QMetaObject::invokeMethod(_engine, "stop", Qt::DirectConnection,
                                     Q_ARG(QTextToSpeech::BoundaryHint, boundaryHint));
}

void ZvtSpeechQueue::_speakNext()
{
    _speakScheduled = false;
    // Checked again because stop() may have emptied the queue, or the engine begun to speak, since
    // this call was posted.
    if (!_engine || _speaking || _pending.isEmpty()) {
        return;
    }
    const Entry entry = _pending.dequeue();
    // Set before say(), which may report Speaking at once: with _speaking still false,
    // _engineStateChanged() would clear _currentText. The timer also runs by then, so an engine
    // that does not react holds up the queue for 3000 ms.
    _speaking = true;
    _engineStarted = false;
    _currentText = entry.text;
    _speakTimer.start(startTimeoutMs);
    emit aboutToSynthesize(entry.id);
    qCDebug(ZvtSpeechQueueLog) << "speaking" << entry.id << entry.text;
    (void) QMetaObject::invokeMethod(_engine, "say", Qt::DirectConnection, Q_ARG(QString, entry.text));
}

void ZvtSpeechQueue::_speakTimedOut()
{
    if (!_speaking) {
        return;
    }
    qCWarning(ZvtSpeechQueueLog) << (_engineStarted ? "The speech engine did not finish the text in time"
                                                    : "The speech engine did not start speaking")
                                 << "- going on with the next text";
    _speaking = false;
    _engineStarted = false;
    if (!_pending.isEmpty() && !_speakScheduled) {
        _speakScheduled = true;
        (void) QMetaObject::invokeMethod(this, "_speakNext", Qt::QueuedConnection);
    }
}

void ZvtSpeechQueue::_engineStateChanged(QTextToSpeech::State state)
{
    emit stateChanged(state);
    if (state == QTextToSpeech::Speaking || state == QTextToSpeech::Paused) {
        // Holds for the first report of a text only, so pausing and resuming does not restart the
        // timer.
        if (!_speaking || !_engineStarted) {
            // Under way: from now on wait for the end, within a bound of its own.
            if (!_speaking) {
                // The engine speaks although the queue is not waiting for a text, so the length is
                // unknown and the bound becomes the bare 5000 ms.
                _currentText.clear();
            }
            _speaking = true;
            _engineStarted = true;
            // Replaces the start timeout: a text of 40 characters gets 5000 + 150 * 40 = 11000 ms.
            _speakTimer.start(speakTimeoutMs(_currentText));
        }
        return;
    }
    // Ready: the text is done (or was stopped); Error: it will not be spoken. Either way go on with the next.
    _speaking = false;
    _engineStarted = false;
    _speakTimer.stop();
    // Posted rather than called, so the next text is not handed over from inside the engine's
    // signal.
    if (!_pending.isEmpty() && !_speakScheduled) {
        _speakScheduled = true;
        (void) QMetaObject::invokeMethod(this, "_speakNext", Qt::QueuedConnection);
    }
}
