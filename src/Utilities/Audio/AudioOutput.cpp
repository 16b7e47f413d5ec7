/*
 * Turns announcements into speech: say() rewrites a text, hands it to a ZvtSpeechQueue and counts
 * it until the queue starts it. init() has to succeed before say() queues anything, and say()
 * first runs an init that was noted for later, so the engine can load with the first announcement.
 * The mute flag and the count are shared by say(), the mute setting's signal and the queue's
 * aboutToSynthesize signal.
 */
#include "AudioOutput.h"
#include "ZvtSpeechQueue.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QRegularExpression>
#include <QtTextToSpeech/QTextToSpeech>

ZVT_LOGGING_CATEGORY(AudioOutputLog, "zvt.audio.audiooutput")

namespace {

// Keys have to be upper case, because fixTextMessageForAudio() looks up each word after toUpper().
const QHash<QString, QString> kTextReplacements = {
    {QStringLiteral("ERR"), QStringLiteral("error")},
    {QStringLiteral("POSCTL"), QStringLiteral("Position Control")},
    {QStringLiteral("ALTCTL"), QStringLiteral("Altitude Control")},
    {QStringLiteral("AUTO_RTL"), QStringLiteral("auto return to launch")},
    {QStringLiteral("RTL"), QStringLiteral("return To launch")},
    {QStringLiteral("ACCEL"), QStringLiteral("accelerometer")},
    {QStringLiteral("RC_MAP_MODE_SW"), QStringLiteral("RC mode switch")},
    {QStringLiteral("REJ"), QStringLiteral("rejected")},
    {QStringLiteral("WP"), QStringLiteral("waypoint")},
    {QStringLiteral("CMD"), QStringLiteral("command")},
    {QStringLiteral("COMPID"), QStringLiteral("component eye dee")},
    {QStringLiteral("PARAMS"), QStringLiteral("parameters")},
    {QStringLiteral("ID"), QStringLiteral("I.D.")},
    {QStringLiteral("ADSB"), QStringLiteral("A.D.S.B.")},
    {QStringLiteral("EKF"), QStringLiteral("E.K.F.")},
    {QStringLiteral("PREARM"), QStringLiteral("pre arm")},
    {QStringLiteral("PITOT"), QStringLiteral("pee toe")},
    {QStringLiteral("SERVOX_FUNCTION"), QStringLiteral("Servo X Function")},
};

// Guards the creation and deletion of s_audioOutput, not the calls made on the object.
QMutex s_audioOutputMutex;
AudioOutput *s_audioOutput = nullptr;

} // namespace

AudioOutput *AudioOutput::instance()
{
    QMutexLocker locker(&s_audioOutputMutex);
    if (!s_audioOutput) {
        s_audioOutput = new AudioOutput();
        if (QCoreApplication *app = QCoreApplication::instance()) {
            (void) connect(app, &QObject::destroyed, [] {
                QMutexLocker destroyLocker(&s_audioOutputMutex);
                delete s_audioOutput;
                s_audioOutput = nullptr;
            });
        }
    }
    return s_audioOutput;
}

AudioOutput::AudioOutput(QObject *speechEngine, QObject *parent)
    : QObject(parent)
{
    _engine = new ZvtSpeechQueue(speechEngine, this);
}

AudioOutput::~AudioOutput() = default;

void AudioOutput::initLater(QObject *mutedFact)
{
    if (!_initialized) {
        _notedMutedFact = mutedFact;
    }
}

void AudioOutput::initNoted()
{
    // The QPointer turns null when the noted object is destroyed; no init is tried then.
    if (QObject *mutedFact = _notedMutedFact.data()) {
        init(mutedFact);
    }
}

void AudioOutput::init(QObject *mutedFact)
{
    // Cleared before anything can fail, so a noted init is tried once. After a failure say() warns
    // and drops its texts until init() or initLater() is called again.
    _notedMutedFact.clear();
    if (_initialized) {
        return;
    }
    Q_ASSERT(mutedFact);

    if (_engine->availableEngines().isEmpty()) {
        qCWarning(AudioOutputLog) << "No available QTextToSpeech engines found.";
        return;
    }

    (void) connect(_engine, &ZvtSpeechQueue::engineChanged, this, [this](const QString &engine) {
        qCDebug(AudioOutputLog) << "TTS Engine set to:" << engine;
        const QLocale defaultLocale(QStringLiteral("en_US"));
        if (_engine->availableLocales().contains(defaultLocale)) {
            _engine->setLocale(defaultLocale);
        }
    });

    // When setEngine() creates the engine it emits engineChanged before it returns, so the handler
    // above must already be connected or the locale would not be chosen.
    if (!_engine->setEngine(QString())) {
        // The handler is removed so that another init() after this failure does not connect it
        // twice.
        qCWarning(AudioOutputLog) << "Failed to set the TTS engine.";
        (void) disconnect(_engine, &ZvtSpeechQueue::engineChanged, this, nullptr);
        return;
    }

    (void) connect(_engine, &ZvtSpeechQueue::aboutToSynthesize, this, [this](qsizetype id) {
        qCDebug(AudioOutputLog) << "TTS About To Synthesize ID:" << id;
        // Undoes the increment in say(), so the count covers the waiting texts and not the one
        // being spoken. The queue emits this from the event loop, after say() has counted the
        // text.
        const qint64 count = --_textQueueSize;
        qCDebug(AudioOutputLog) << "Queue Size:" << count;
    });

    if (mutedFact->metaObject()->indexOfSignal("valueChanged(QVariant)") < 0) {
        qCWarning(AudioOutputLog) << "muted setting has no valueChanged(QVariant) signal; mute changes are not followed";
    } else {
        (void) connect(mutedFact, SIGNAL(valueChanged(QVariant)), this, SLOT(_mutedValueChanged(QVariant)));
    }

    // Checked once: switching the category to debug after init() adds none of these connections.
    if (AudioOutputLog().isDebugEnabled()) {
        (void) connect(_engine, &ZvtSpeechQueue::stateChanged, this, [](QTextToSpeech::State state) {
            qCDebug(AudioOutputLog) << "TTS State changed to:" << state;
        });
        (void) connect(_engine, &ZvtSpeechQueue::errorOccurred, this,
                       [](QTextToSpeech::ErrorReason reason, const QString &errorString) {
                           qCDebug(AudioOutputLog) << "TTS Error occurred. Reason:" << reason << ", Message:" << errorString;
                       });
        (void) connect(_engine, &ZvtSpeechQueue::localeChanged, this, [](const QLocale &locale) {
            qCDebug(AudioOutputLog) << "TTS Locale change to:" << locale;
        });
        (void) connect(_engine, &ZvtSpeechQueue::volumeChanged, this, [](double volume) {
            qCDebug(AudioOutputLog) << "TTS Volume changed to:" << volume;
        });
    }

    // Needs the engine selected above, since setVolume() does nothing on a queue without one. A
    // missing rawValue property reads as false, so not muted.
    setMuted(mutedFact->property("rawValue").toBool());
    _initialized = true;
    qCDebug(AudioOutputLog) << "AudioOutput initialized with muted state:" << _muted.load();
}

void AudioOutput::_mutedValueChanged(const QVariant &value)
{
    setMuted(value.toBool());
}

void AudioOutput::setMuted(bool muted)
{
    // exchange() stores the new value and returns the old one in one step, so a repeated value
    // ends here. A call from another thread has the volume change posted to the queue's thread.
    if (_muted.exchange(muted) == muted) {
        return;
    }
    (void) QMetaObject::invokeMethod(_engine, "setVolume", Qt::AutoConnection, Q_ARG(double, muted ? 0.0 : 1.0));
    qCDebug(AudioOutputLog) << "AudioOutput muted state set to:" << muted;
}

void AudioOutput::say(const QString &text, TextMods textMods)
{
    initNoted();
    if (!_initialized) {
        qCWarning(AudioOutputLog) << "AudioOutput not initialized. Call init() before using say().";
        return;
    }
    if (_muted.load()) {
        return;
    }
    if (!_engine->canSpeak()) {
        qCWarning(AudioOutputLog) << "Speech Not Supported:" << text;
        return;
    }

    // At a count of 20 the next say() stops the speech and drops the waiting texts; its own text
    // then starts the count again at 1.
    if (_textQueueSize.load() > maxTextQueueSize) {
        (void) QMetaObject::invokeMethod(_engine, "stop", Qt::AutoConnection,
                                         Q_ARG(QTextToSpeech::BoundaryHint, QTextToSpeech::BoundaryHint::Default));
        // stop() drops texts without an aboutToSynthesize for them, so the count is reset by hand.
        _textQueueSize = 0;
        qCWarning(AudioOutputLog) << "Text queue exceeded maximum size. Stopped current speech.";
    }

    QString outText = fixTextMessageForAudio(text);
    if (textMods.testFlag(TextMod::Translate)) {
        outText = QCoreApplication::translate("AudioOutput", "%1").arg(outText);
    }

    qsizetype index = -1;
    if (!QMetaObject::invokeMethod(_engine, "enqueue", Qt::AutoConnection, Q_RETURN_ARG(qsizetype, index),
                                   Q_ARG(QString, outText))) {
        qCWarning(AudioOutputLog) << "Failed to invoke Enqueue method.";
        return;
    }
    // The queue took no text, a blank one for example, so no signal would follow to undo an
    // increment.
    if (index == -1) {
        return;
    }
    const qint64 count = ++_textQueueSize;
    qCDebug(AudioOutputLog) << "Enqueued text with index:" << index << ", Queue Size:" << count;
}

// Each pass works on the result of the one before: "-12.5m" becomes "negative 12.5m", then
// "negative 12 point 5m", then "negative 12 point 5 meters".
QString AudioOutput::fixTextMessageForAudio(const QString &string)
{
    QString result = string;

    const QStringList words = string.split(QLatin1Char(' '), Qt::SkipEmptyParts);
    for (const QString &word : words) {
        // Words between spaces are looked up regardless of case: "wp 5" becomes "waypoint 5",
        // while "WP," with its comma is not found.
        const auto it = kTextReplacements.constFind(word.toUpper());
        if (it != kTextReplacements.constEnd()) {
            result.replace(word, it.value());
        }
    }

    static const QRegularExpression negativeNumberRegex(QStringLiteral("-\\s*(?=\\d)"));
    result.replace(negativeNumberRegex, QStringLiteral("negative "));

    static const QRegularExpression realNumberRegex(QStringLiteral("([0-9]+)(\\.)([0-9]+)"));
    // Matches anew after each replacement, because offsets shift and a digit can belong to two
    // matches: "1.2.3" becomes "1 point 2.3", then "1 point 2 point 3".
    for (QRegularExpressionMatch match = realNumberRegex.match(result); match.hasMatch();
         match = realNumberRegex.match(result)) {
        result.replace(match.capturedStart(2), match.capturedLength(2), QStringLiteral(" point "));
    }

    // The m must not be followed by a letter. That spares "10ms" and "5 min", and it ends the
    // loop, since an inserted "meters" no longer matches.
    static const QRegularExpression distanceRegex(QStringLiteral("[0-9]*\\.?[0-9]\\s?(m)([^A-Za-z]|$)"));
    for (QRegularExpressionMatch match = distanceRegex.match(result); match.hasMatch();
         match = distanceRegex.match(result)) {
        result.replace(match.capturedStart(1), match.capturedLength(1), QStringLiteral(" meters"));
    }

    static const QRegularExpression millisecondsRegex(QStringLiteral("((?<number>[0-9]+)ms)"));
    const QRegularExpressionMatch match = millisecondsRegex.match(result);
    if (match.hasMatch()) {
        bool ok = false;
        const qint64 number = match.captured(QStringLiteral("number")).toLongLong(&ok);
        // Durations below 1000 ms and numbers too large for qint64 stay as written.
        if (ok && number >= 1000) {
            QString newNumber;
            if (number >= 60000) {
                const qint64 minutes = number / 60000;
                newNumber = QStringLiteral("%1 minute%2").arg(minutes).arg(minutes > 1 ? QStringLiteral("s") : QString());
                // The rest below one second is dropped: 125400ms becomes "2 minutes and 5
                // seconds".
                const qint64 seconds = (number % 60000) / 1000;
                if (seconds >= 1) {
                    newNumber += QStringLiteral(" and %1 second%2").arg(seconds).arg(seconds > 1 ? QStringLiteral("s") : QString());
                }
            } else {
                const qint64 seconds = number / 1000;
                newNumber = QStringLiteral("%1 second%2").arg(seconds).arg(seconds > 1 ? QStringLiteral("s") : QString());
                // 1500ms becomes "1 second and 500 millisecond"; 2000ms has no rest and becomes "2
                // seconds".
                const qint64 milliseconds = number % 1000;
                if (milliseconds >= 1) {
                    newNumber += QStringLiteral(" and %1 millisecond").arg(milliseconds);
                }
            }
            result.replace(match.captured(0), newNumber);
        }
    }

    return result;
}
