/*
 * Checks how AudioOutput rewrites, queues and speaks texts and how ZvtSpeechQueue drives an
 * engine, mostly against a fake engine that records its calls. A typical test hands the fake to
 * AudioOutput, calls init() with a fake muted setting, then say(), and compares what the fake was
 * told. The fake goes to Speaking on say() and stays there until the test ends the text, so the
 * test sets the pace. Texts reach the engine through the event loop after say() has returned, so
 * tests wait with QTRY_ macros for speech and run processEvents() before checking for silence.
 * Warnings are announced with ignoreMessage() ahead of the call that logs them; a warning that
 * fails to come fails the test.
 */
#include "AudioOutput.h"
#include "ZvtSpeechQueue.h"

#include <QtTest/QtTest>
#include <QtTextToSpeech/QTextToSpeech>

#include <memory>

// A speech engine with QTextToSpeech's slots and signals that records what it is asked to do.
class FakeSpeechEngine : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QTextToSpeech::State state READ state NOTIFY stateChanged)

public:
    // noEngine() empties this list to act as a machine without speech engines.
    QStringList engines = {QStringLiteral("fake")};
    // When false, setEngine() reports failure and engineChanged is not emitted.
    bool setEngineResult = true;
    // English is deliberately not first: code that simply took the first locale would end up with
    // de_CH and fail selectsEnglish().
    QList<QLocale> locales = {QLocale(QStringLiteral("de_CH")), QLocale(QStringLiteral("en_US"))};

    QStringList said;
    bool silent = false; ///< says nothing about its state after say
    // Volumes are appended rather than overwritten, so a test also sees a needless repeated call,
    // not just the last value.
    QList<double> volumes;
    int stops = 0;
    QLocale locale;
    QTextToSpeech::State currentState = QTextToSpeech::Ready;

    QTextToSpeech::State state() const { return currentState; }
    Q_INVOKABLE QStringList availableEngines() const { return engines; }
    // An empty name stands for the default engine and is reported as "fake"; the parameter map is
    // ignored.
    Q_INVOKABLE bool setEngine(const QString &engine, const QVariantMap &)
    {
        if (setEngineResult) {
            emit engineChanged(engine.isEmpty() ? QStringLiteral("fake") : engine);
        }
        return setEngineResult;
    }
    Q_INVOKABLE QList<QLocale> availableLocales() const { return locales; }

    // Emits even if the state stays the same. The state is stored first, so a slot that reads
    // state() during the signal sees the new value.
    void setState(QTextToSpeech::State s)
    {
        currentState = s;
        emit stateChanged(s);
    }
    /// The text being spoken has been spoken.
    void finish() { setState(QTextToSpeech::Ready); }

public slots:
    void say(const QString &text)
    {
        // Recorded before the state changes, so the text is already in the list when stateChanged
        // is handled.
        said << text;
        if (!silent) {
            setState(QTextToSpeech::Speaking);
        }
    }
    // Leaves Speaking at once, whatever the boundary hint. A silent engine never entered Speaking,
    // so here it counts the stop but emits nothing; stopEndsTheWait() relies on that.
    void stop(QTextToSpeech::BoundaryHint)
    {
        stops++;
        if (currentState == QTextToSpeech::Speaking) {
            setState(QTextToSpeech::Ready);
        }
    }
    void setVolume(double volume)
    {
        volumes << volume;
        emit volumeChanged(volume);
    }
    void setLocale(const QLocale &l)
    {
        locale = l;
        emit localeChanged(l);
    }

signals:
    void stateChanged(QTextToSpeech::State state);
    void engineChanged(const QString &engine);
    void errorOccurred(QTextToSpeech::ErrorReason reason, const QString &errorString);
    void localeChanged(const QLocale &locale);
    void volumeChanged(double volume);
};

// Stands in for the muted setting's Fact.
class FakeFact : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QVariant rawValue READ rawValue WRITE setRawValue NOTIFY rawValueChanged)

public:
    explicit FakeFact(bool value) : _value(value) {}
    QVariant rawValue() const { return _value; }
    void setRawValue(const QVariant &value)
    {
        // Setting an equal value emits neither signal; a real change emits both, so a listener on
        // either one is told.
        if (value != _value) {
            _value = value;
            emit rawValueChanged(value);
            emit valueChanged(value);
        }
    }

signals:
    void rawValueChanged(const QVariant &value);
    void valueChanged(const QVariant &value);

private:
    QVariant _value;
};

// Qt Test calls the private slots in the order of declaration. A slot ending in _data runs before
// its namesake and fills the table that the namesake fetches one row at a time.
class AudioOutputTest : public QObject
{
    Q_OBJECT

private slots:
    void rewriting_data();
    void rewriting();

    void sayBeforeInit();
    void initLater_data();
    void initLater();
    void noEngine();
    void engineNotSettable();
    void selectsEnglish();
    void mutedMeansSilent();
    void speaksInOrder();
    void fullQueueStopsAndRestarts();
    void engineInErrorState();
    void translateFlag();
    void textToSpeechHasTheSlotsUsedByName();
    void platformEngineMuted();
    void stalledEngineIsNotWaitedForEver_data();
    void stalledEngineIsNotWaitedForEver();
    void stopEndsTheWait_data();
    void stopEndsTheWait();
};

void AudioOutputTest::rewriting_data()
{
    QTest::addColumn<QString>("input");
    QTest::addColumn<QString>("output");
    // ERR with its colon attached stays as written, while EKF is spelled out.
    QTest::newRow("word with colon") << "ERR: EKF failed" << "ERR: E.K.F. failed";
    QTest::newRow("mode") << "Mode POSCTL" << "Mode Position Control";
    QTest::newRow("lower case") << "mode posctl" << "mode Position Control";
    // Abbreviations are replaced inside longer words too: the RTL in AUTO_RTL changes, and the
    // prefix stays.
    QTest::newRow("inside longer words") << "RTL AUTO_RTL" << "return To launch AUTO_return To launch";
    // Three rewrites act on one number: the minus sign, the decimal point and the unit.
    QTest::newRow("negative decimal metres") << "Altitude -5.5m" << "Altitude negative 5 point 5 meters";
    // The blank of the input is kept next to the one that comes with the unit, hence two blanks in
    // the output.
    QTest::newRow("metres after a blank") << "5 m" << "5  meters";
    // 1500 ms splits into 1 second and a rest of 500 ms.
    QTest::newRow("seconds and milliseconds") << "Timeout 1500ms" << "Timeout 1 second and 500 millisecond";
    QTest::newRow("seconds") << "2000ms" << "2 seconds";
    // From a minute upwards the milliseconds are dropped: 61500 is 60000 + 1000 + 500, and the 500
    // is not spoken.
    QTest::newRow("minute and second") << "61500ms" << "1 minute and 1 second";
    QTest::newRow("minutes") << "120000ms" << "2 minutes";
    // Below 1000 ms the text stays untouched, and its "m" is not taken for metres.
    QTest::newRow("below a second") << "999ms" << "999ms";
    QTest::newRow("minus with blank") << "Offset - 3 deg" << "Offset negative 3 deg";
    QTest::newRow("hyphen not before a digit") << "pre-arm check" << "pre-arm check";
    QTest::newRow("two decimals") << "1.5 and 2.25" << "1 point 5 and 2 point 25";
    QTest::newRow("mph is not metres") << "10mph" << "10mph";
    QTest::newRow("several abbreviations") << "WP 3 CMD REJ" << "waypoint 3 command rejected";
    QTest::newRow("empty") << "" << "";
}

void AudioOutputTest::rewriting()
{
    QFETCH(QString, input);
    QFETCH(QString, output);
    // The rewriting is a static function, so it needs no engine and no init().
    QCOMPARE(AudioOutput::fixTextMessageForAudio(input), output);
}

void AudioOutputTest::sayBeforeInit()
{
    auto *engine = new FakeSpeechEngine;
    AudioOutput audio(engine);
    QTest::ignoreMessage(QtWarningMsg, "AudioOutput not initialized. Call init() before using say().");
    audio.say(QStringLiteral("hello"));
    // Gives a wrongly queued text the chance to reach the engine; without this the check below
    // would pass even if say() had queued it.
    QCoreApplication::processEvents();
    QVERIFY(engine->said.isEmpty());
}

// The rows cover both triggers of the postponed set-up, say() and initNoted(), and the case where
// the setting is destroyed before either.
void AudioOutputTest::initLater_data()
{
    QTest::addColumn<bool>("bySay");
    QTest::addColumn<bool>("muted");
    QTest::addColumn<bool>("factGone");
    QTest::newRow("made by the first say") << true << false << false;
    QTest::newRow("made when asked") << false << false << false;
    QTest::newRow("made by the first say, muted") << true << true << false;
    QTest::newRow("setting gone before") << true << false << true;
}

// initLater() only notes the setting. The first say() or initNoted() then does the real
// initialization, provided the setting still exists.
void AudioOutputTest::initLater()
{
    QFETCH(bool, bySay);
    QFETCH(bool, muted);
    QFETCH(bool, factGone);
    auto *engine = new FakeSpeechEngine;
    AudioOutput audio(engine);
    // Held by pointer so that one row can destroy the setting while AudioOutput still has it
    // noted.
    auto fact = std::make_unique<FakeFact>(muted);
    audio.initLater(fact.get());
    // Nothing is selected until then.
    QVERIFY(!audio.isInitialized());
    QCOMPARE(engine->locale, QLocale());
    if (factGone) {
        // Must come before say(), which would otherwise initialize with the living setting and log
        // no warning.
        fact.reset();
        QTest::ignoreMessage(QtWarningMsg, "AudioOutput not initialized. Call init() before using say().");
    } else if (!bySay) {
        audio.initNoted();
        QVERIFY(audio.isInitialized());
    }
    audio.say(QStringLiteral("hello"));
    QCOMPARE(audio.isInitialized(), !factGone);
    QCOMPARE(engine->locale, factGone ? QLocale() : QLocale(QStringLiteral("en_US")));
    // In the row without a setting muted is false, so an AudioOutput that was never initialized is
    // expected to report not muted.
    QCOMPARE(audio.isMuted(), muted);
    if (muted || factGone) {
        QCoreApplication::processEvents();
        QVERIFY(engine->said.isEmpty());
    } else {
        QTRY_COMPARE(engine->said, QStringList{QStringLiteral("hello")});
    }
    // Once made, a later ask changes nothing.
    audio.initNoted();
    QCOMPARE(audio.isInitialized(), !factGone);
}

void AudioOutputTest::noEngine()
{
    auto *engine = new FakeSpeechEngine;
    // Emptied before init(), which looks for engines. After that failure say() behaves as if
    // init() had never been called.
    engine->engines.clear();
    AudioOutput audio(engine);
    FakeFact muted(false);
    QTest::ignoreMessage(QtWarningMsg, "No available QTextToSpeech engines found.");
    audio.init(&muted);
    QVERIFY(!audio.isInitialized());
    QTest::ignoreMessage(QtWarningMsg, "AudioOutput not initialized. Call init() before using say().");
    audio.say(QStringLiteral("hello"));
    QCoreApplication::processEvents();
    QVERIFY(engine->said.isEmpty());
}

void AudioOutputTest::engineNotSettable()
{
    auto *engine = new FakeSpeechEngine;
    // Engines are listed here, but selecting one fails; this too must leave AudioOutput
    // uninitialized.
    engine->setEngineResult = false;
    AudioOutput audio(engine);
    FakeFact muted(false);
    QTest::ignoreMessage(QtWarningMsg, "Failed to set the TTS engine.");
    audio.init(&muted);
    QVERIFY(!audio.isInitialized());
}

void AudioOutputTest::selectsEnglish()
{
    auto *engine = new FakeSpeechEngine;
    AudioOutput audio(engine);
    FakeFact muted(false);
    audio.init(&muted);
    QVERIFY(audio.isInitialized());
    QCOMPARE(engine->locale, QLocale(QStringLiteral("en_US")));
}

// Follows the setting from muted to audible and back. The setting is changed through the fact
// alone, so the test also shows that AudioOutput listens to it.
void AudioOutputTest::mutedMeansSilent()
{
    auto *engine = new FakeSpeechEngine;
    AudioOutput audio(engine);
    FakeFact muted(true);
    audio.init(&muted);
    QVERIFY(audio.isMuted());
    // Muting reaches the engine as volume 0.0, and unmuting as 1.0.
    QCOMPARE(engine->volumes, QList<double>{0.0});

    audio.say(QStringLiteral("silent"));
    QCoreApplication::processEvents();
    QVERIFY(engine->said.isEmpty());
    // A text said while muted is dropped, not kept for the time after unmuting.
    QCOMPARE(audio.queuedTextCount(), 0);

    muted.setRawValue(false);
    QVERIFY(!audio.isMuted());
    QCOMPARE(engine->volumes, (QList<double>{0.0, 1.0}));
    audio.setMuted(false); // same value: the engine is not touched
    QCOMPARE(engine->volumes, (QList<double>{0.0, 1.0}));

    audio.say(QStringLiteral("Mode POSCTL"));
    // The abbreviation is expanded although say() was given no flag.
    QTRY_COMPARE(engine->said, QStringList{QStringLiteral("Mode Position Control")});

    muted.setRawValue(true);
    // Frees the engine first, so that the silence checked below comes from muting and not from an
    // engine still busy with the earlier text.
    engine->finish();
    audio.say(QStringLiteral("silent again"));
    QCoreApplication::processEvents();
    QCOMPARE(engine->said.count(), 1);
}

void AudioOutputTest::speaksInOrder()
{
    auto *engine = new FakeSpeechEngine;
    AudioOutput audio(engine);
    FakeFact muted(false);
    audio.init(&muted);

    audio.say(QStringLiteral("one"));
    audio.say(QStringLiteral("two"));
    audio.say(QStringLiteral("three"));
    // Still 3, because nothing is handed over before the event loop runs.
    QCOMPARE(audio.queuedTextCount(), 3);

    QTRY_COMPARE(engine->said, QStringList{QStringLiteral("one")});
    // The text being spoken has left the queue and no longer counts: one spoken, two waiting.
    QCOMPARE(audio.queuedTextCount(), 2);
    engine->finish();
    QTRY_COMPARE(engine->said, (QStringList{QStringLiteral("one"), QStringLiteral("two")}));
    QCOMPARE(audio.queuedTextCount(), 1);
    engine->finish();
    QTRY_COMPARE(engine->said.count(), 3);
    QCOMPARE(engine->said.last(), QStringLiteral("three"));
    QCOMPARE(audio.queuedTextCount(), 0);
    // Ending the last text with an empty queue must not make the engine repeat anything.
    engine->finish();
    QCoreApplication::processEvents();
    QCOMPARE(engine->said.count(), 3);
}

void AudioOutputTest::fullQueueStopsAndRestarts()
{
    auto *engine = new FakeSpeechEngine;
    AudioOutput audio(engine);
    FakeFact muted(false);
    audio.init(&muted);

    audio.say(QStringLiteral("first"));
    // Without this wait "first" would still be queued, and the loop below would reach the limit
    // one text early.
    QTRY_COMPARE(engine->said.count(), 1); // "first" is being spoken
    for (int i = 0; i < 20; i++) {
        audio.say(QStringLiteral("text %1").arg(i));
    }
    // 20 waiting texts are allowed, and the one being spoken is not among them. The next one
    // overflows: the 20 are discarded, "first" is stopped, and only "latest" remains, so the count
    // falls to 1.
    QCOMPARE(audio.queuedTextCount(), 20);
    QCOMPARE(engine->stops, 0);

    QTest::ignoreMessage(QtWarningMsg, "Text queue exceeded maximum size. Stopped current speech.");
    audio.say(QStringLiteral("latest"));
    QCOMPARE(engine->stops, 1);
    QCOMPARE(audio.queuedTextCount(), 1);

    // The queued texts are gone; the new one is spoken next.
    QTRY_COMPARE(engine->said, (QStringList{QStringLiteral("first"), QStringLiteral("latest")}));
    QCOMPARE(audio.queuedTextCount(), 0);
}

void AudioOutputTest::engineInErrorState()
{
    auto *engine = new FakeSpeechEngine;
    AudioOutput audio(engine);
    FakeFact muted(false);
    audio.init(&muted);
    // An engine in the Error state makes say() refuse the text with a warning instead of queueing
    // it for a recovery.
    engine->setState(QTextToSpeech::Error);
    QTest::ignoreMessage(QtWarningMsg, "Speech Not Supported: \"hello\"");
    audio.say(QStringLiteral("hello"));
    QCOMPARE(audio.queuedTextCount(), 0);
}

void AudioOutputTest::translateFlag()
{
    auto *engine = new FakeSpeechEngine;
    AudioOutput audio(engine);
    FakeFact muted(false);
    audio.init(&muted);
    // With the Translate flag the text is still rewritten for speech.
    audio.say(QStringLiteral("5 m"), AudioOutput::TextMod::Translate);
    QTRY_COMPARE(engine->said, QStringList{QStringLiteral("5  meters")});
}

void AudioOutputTest::textToSpeechHasTheSlotsUsedByName()
{
    // The queue reaches the real engine by name: those names must exist on QTextToSpeech.
    const QMetaObject *meta = &QTextToSpeech::staticMetaObject;
    // Names are resolved at run time, so the compiler would not notice a missing one.
    // normalizedSignature() gives the spelling under which moc registers a method, and
    // indexOfMethod() returns -1 for an unknown one.
    for (const char *method : {"say(QString)", "stop(QTextToSpeech::BoundaryHint)", "setVolume(double)", "setLocale(QLocale)",
                               "setEngine(QString,QVariantMap)", "availableEngines()", "availableLocales()",
                               "stateChanged(QTextToSpeech::State)", "engineChanged(QString)",
                               "errorOccurred(QTextToSpeech::ErrorReason,QString)", "localeChanged(QLocale)",
                               "volumeChanged(double)"}) {
        QVERIFY2(meta->indexOfMethod(QMetaObject::normalizedSignature(method)) >= 0, method);
    }
    QVERIFY(meta->indexOfProperty("state") >= 0);

    // Without an engine the queue speaks nothing and lists the platform's engines.
    ZvtSpeechQueue queue;
    QCOMPARE(queue.availableEngines(), QTextToSpeech::availableEngines());
    QVERIFY(!queue.canSpeak());
    // -1 tells the caller that the text was not accepted.
    QCOMPARE(queue.enqueue(QStringLiteral("nothing")), qsizetype(-1));
}

void AudioOutputTest::platformEngineMuted()
{
    // The real engine of this machine, muted: selected, and silent.
    AudioOutput audio;
    FakeFact muted(true);
    // The outcome depends on the machine, so both cases are accepted. The warning is announced
    // only where no engine exists, since elsewhere its absence would fail the test.
    const bool haveEngines = !QTextToSpeech::availableEngines().isEmpty();
    if (!haveEngines) {
        QTest::ignoreMessage(QtWarningMsg, "No available QTextToSpeech engines found.");
    }
    audio.init(&muted);
    QCOMPARE(audio.isInitialized(), haveEngines);
    if (haveEngines) {
        QVERIFY(audio.isMuted());
        audio.say(QStringLiteral("not spoken"));
        QCOMPARE(audio.queuedTextCount(), 0);
    }
}

// Two kinds of stall with separate bounds: an engine that never starts, and one that starts and
// never ends. The second bound is computed from the text, here "one", the text that gets stuck.
void AudioOutputTest::stalledEngineIsNotWaitedForEver_data()
{
    QTest::addColumn<bool>("silent");
    QTest::addColumn<int>("boundMs");
    QTest::addColumn<QString>("warning");
    QTest::newRow("no state change after say") << true << ZvtSpeechQueue::startTimeoutMs
                                               << "The speech engine did not start speaking";
    QTest::newRow("speaking without end") << false << ZvtSpeechQueue::speakTimeoutMs(QStringLiteral("one"))
                                          << "The speech engine did not finish the text in time";
}

void AudioOutputTest::stalledEngineIsNotWaitedForEver()
{
    QFETCH(bool, silent);
    QFETCH(int, boundMs);
    QFETCH(QString, warning);
    auto *engine = new FakeSpeechEngine;
    engine->silent = silent;
    ZvtSpeechQueue queue(engine);
    // Counts the texts handed over; a text given up after the bound must not be announced again,
    // so two texts give 2.
    QSignalSpy started(&queue, &ZvtSpeechQueue::aboutToSynthesize);

    // Started before the queue hands "one" to the engine, so that it never counts less than the queue's bound.
    QElapsedTimer waited;
    waited.start();
    queue.enqueue(QStringLiteral("one"));
    queue.enqueue(QStringLiteral("two"));
    QTRY_COMPARE(engine->said, QStringList{QStringLiteral("one")});
    // True for the silent engine as well, whose own state is still Ready: the queue counts waiting
    // for the start as speaking.
    QVERIFY(queue.isSpeaking());

    // The engine never reports the end of "one": after the bound the queue goes on with "two".
    QTest::ignoreMessage(QtWarningMsg, QRegularExpression(QRegularExpression::escape(warning)));
    // The 10 seconds on top are slack for a slow machine; the line below checks the other side,
    // that the queue did not give up early, with 200 ms of tolerance.
    QTRY_COMPARE_WITH_TIMEOUT(engine->said.count(), 2, boundMs + 10000);
    QVERIFY2(waited.elapsed() >= boundMs - 200, qPrintable(QString::number(waited.elapsed())));
    QCOMPARE(engine->said.last(), QStringLiteral("two"));
    QCOMPARE(started.count(), 2);
}

void AudioOutputTest::stopEndsTheWait_data()
{
    QTest::addColumn<bool>("throughAudioOutput");
    QTest::newRow("queue") << false;
    QTest::newRow("full queue of the audio output") << true;
}

// Reaches stop() directly in one row and through an overflowing queue in the other; both must free
// the queue for "latest".
void AudioOutputTest::stopEndsTheWait()
{
    QFETCH(bool, throughAudioOutput);
    // An engine that stays silent: only stop() may end the wait for "first" before the bound.
    auto *engine = new FakeSpeechEngine;
    engine->silent = true;
    AudioOutput audio(engine);
    FakeFact muted(false);
    audio.init(&muted);
    // AudioOutput keeps its queue as a QObject child, which lets the test reach it without an
    // accessor.
    auto *queue = audio.findChild<ZvtSpeechQueue *>();
    QVERIFY(queue);

    audio.say(QStringLiteral("first"));
    QTRY_COMPARE(engine->said.count(), 1);
    QVERIFY(queue->isSpeaking());
    if (throughAudioOutput) {
        // With "first" already handed over, these 20 texts fill the queue, and the next say()
        // triggers the stop.
        for (int i = 0; i < 20; i++) {
            audio.say(QStringLiteral("text %1").arg(i));
        }
        QTest::ignoreMessage(QtWarningMsg, "Text queue exceeded maximum size. Stopped current speech.");
        audio.say(QStringLiteral("latest"));
    } else {
        queue->stop();
        QVERIFY(!queue->isSpeaking());
        audio.say(QStringLiteral("latest"));
    }
    // The silent engine reports no state change on stop(), so the queue has to end its wait by
    // itself. If it did not, "latest" would come only after the full start bound and miss the
    // shorter timeout below.
    QCOMPARE(engine->stops, 1);
    // Well within the start bound: the stop ended the wait.
    QTRY_COMPARE_WITH_TIMEOUT(engine->said, (QStringList{QStringLiteral("first"), QStringLiteral("latest")}),
                              ZvtSpeechQueue::startTimeoutMs / 3);
}

// A QCoreApplication is enough here: the tests need an event loop but no windows.
QTEST_GUILESS_MAIN(AudioOutputTest)
#include "AudioOutputTest.moc"
