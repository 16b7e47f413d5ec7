#pragma once

#include <QtCore/QLocale>
#include <QtCore/QObject>
#include <QtCore/QQueue>
#include <QtCore/QStringList>
#include <QtCore/QTimer>
#include <QtCore/QVariantMap>
#include <QtTextToSpeech/QTextToSpeech>

// A queue of texts in front of a speech engine that speaks one text at a time. Each text is handed to
// the engine when the one before has been spoken; aboutToSynthesize(id) tells when. An engine that gives
// no sign of speaking, or never reports the end, is waited for only so long (startTimeoutMs,
// speakTimeoutMs); the queue then goes on with the next text.
//
// The engine is a QTextToSpeech, or any object with the same slots and signals reached by name
// (say, stop, setVolume, setLocale, setEngine, availableEngines, availableLocales, the state property
// and the stateChanged, engineChanged, errorOccurred, localeChanged and volumeChanged signals).
// Without an engine nothing is spoken until setEngine creates a QTextToSpeech.
class ZvtSpeechQueue : public QObject
{
    Q_OBJECT

public:
    /// Takes ownership of engine, which may be null.
    explicit ZvtSpeechQueue(QObject *engine = nullptr, QObject *parent = nullptr);

    Q_INVOKABLE QStringList availableEngines() const;
    Q_INVOKABLE bool setEngine(const QString &engine, const QVariantMap &params = QVariantMap());
    Q_INVOKABLE QList<QLocale> availableLocales() const;
    Q_INVOKABLE void setLocale(const QLocale &locale);
    Q_INVOKABLE void setVolume(double volume);

    /// Queues text; returns its id, or -1 when the engine is in its error state.
    Q_INVOKABLE qsizetype enqueue(const QString &text);
    /// Drops every queued text and stops the one being spoken.
    Q_INVOKABLE void stop(QTextToSpeech::BoundaryHint boundaryHint = QTextToSpeech::BoundaryHint::Default);

    QTextToSpeech::State state() const;
    /// True from handing a text to the engine until the engine is done with it (or the wait for it ended).
    bool isSpeaking() const { return _speaking; }

    /// How long the engine may take to report that it speaks a text it was handed.
    static constexpr int startTimeoutMs = 3000;
    /// How long the engine may report speaking text before the queue gives up waiting for its end:
    /// generous against slow voices (a few characters a second and more).
    static int speakTimeoutMs(const QString &text) { return 5000 + 150 * int(qMin<qsizetype>(text.size(), 100000)); }
    /// False when the engine cannot speak at all (its back end failed).
    bool canSpeak() const { return state() != QTextToSpeech::Error; }
    qsizetype pendingCount() const { return _pending.count(); }
    QObject *engine() const { return _engine; }

signals:
    void aboutToSynthesize(qsizetype id);
    void engineChanged(const QString &engine);
    void stateChanged(QTextToSpeech::State state);
    void errorOccurred(QTextToSpeech::ErrorReason reason, const QString &errorString);
    void localeChanged(const QLocale &locale);
    void volumeChanged(double volume);

private slots:
    void _engineStateChanged(QTextToSpeech::State state);
    void _speakNext();
    void _speakTimedOut();

private:
    void _attach(QObject *engine);

    struct Entry {
        qsizetype id;
        QString text;
    };

    QObject *_engine = nullptr;
    QQueue<Entry> _pending;
    QString _currentText;
    QTimer _speakTimer;
    qsizetype _nextId = 0;
    bool _speaking = false;
    bool _engineStarted = false;
    bool _speakScheduled = false;
};
