#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>

#include <atomic>

class ZvtSpeechQueue;

// Speaks short announcements through the platform's text-to-speech engine: rewrites each text for
// speech, keeps the number of queued texts bounded and follows the user's mute setting.
class AudioOutput : public QObject
{
    Q_OBJECT

public:
    enum class TextMod {
        None = 0,
        Translate = 1,
    };
    Q_DECLARE_FLAGS(TextMods, TextMod)
    Q_FLAG(TextMods)

    /// The process-wide object, destroyed with the application object.
    static AudioOutput *instance();

    /// An output that speaks through speechEngine (a QTextToSpeech or an object with its slots and
    /// signals; see ZvtSpeechQueue), which it takes over. Without one nothing is spoken until init
    /// selects the platform's default engine.
    explicit AudioOutput(QObject *speechEngine = nullptr, QObject *parent = nullptr);
    ~AudioOutput() override;

    /// Selects the default engine and follows the mute setting from now on. mutedFact is the setting's
    /// Fact (any object with a "rawValue" property and a valueChanged(QVariant) signal). Does nothing once
    /// initialised.
    void init(QObject *mutedFact);
    /// Notes mutedFact for init, made at initNoted or at the first say, whichever comes first: the engine
    /// and its voices load when the start is over, or when there is something to say.
    void initLater(QObject *mutedFact);
    /// The init noted by initLater, now; nothing when none is noted.
    void initNoted();

    void say(const QString &text, TextMods textMods = TextMod::None);
    void setMuted(bool muted);

    bool isMuted() const { return _muted.load(); }
    bool isInitialized() const { return _initialized; }
    qint64 queuedTextCount() const { return _textQueueSize.load(); }

    /// The text rewritten for a speech engine: abbreviations, minus signs, decimal points, metres, durations.
    static QString fixTextMessageForAudio(const QString &string);

    /// More queued texts than this stop the current speech before the next one is queued.
    static constexpr qint64 maxTextQueueSize = 19;

private slots:
    void _mutedValueChanged(const QVariant &value);

private:
    ZvtSpeechQueue *_engine = nullptr;
    QPointer<QObject> _notedMutedFact;
    std::atomic<qint64> _textQueueSize{0};
    bool _initialized = false;
    std::atomic<bool> _muted{false};
};

Q_DECLARE_OPERATORS_FOR_FLAGS(AudioOutput::TextMods)
