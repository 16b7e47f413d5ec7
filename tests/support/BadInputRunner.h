#pragma once

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <mutex>
#include <thread>

#include "ZvtTestSupport.h"

namespace ZvtTest {

// Feeds a reader bad inputs one at a time (the inputs come from ZvtTest::mutations). Each input is written to
// a file before the reader sees it, so that a crash leaves it behind; an input that makes the reader run longer
// than boundMs fails, and a watchdog ends the process, naming the input, when one never comes back. While the
// runner lives, log messages are kept per input instead of printed: bad inputs make readers complain a lot.
class BadInputRunner
{
public:
    explicit BadInputRunner(const QString &name, qint64 boundMs = 2000, int hangSeconds = 60)
        : _name(name)
        , _boundMs(boundMs * timeScale())
        , _hang(hangSeconds * timeScale())
        , _inputPath(_dir.filePath(name + QStringLiteral("-input.bin")))
        , _watchdog([this]() { _watch(); })
    {
        qInfo().noquote() << name << "- the input under test is kept in" << _inputPath;
        std::lock_guard<std::mutex> lock(messageMutex());
        activeRunner() = this;
        _previousHandler = qInstallMessageHandler(keepMessage);
    }

    ~BadInputRunner()
    {
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _stop = true;
        }
        _wake.notify_all();
        _watchdog.join();
        {
            std::lock_guard<std::mutex> lock(messageMutex());
            qInstallMessageHandler(_previousHandler);
            activeRunner() = nullptr;
        }
        qInfo().noquote() << QStringLiteral("%1 - %2 inputs: %3 accepted, %4 refused, %5 ms, slowest %6 ms")
                                 .arg(_name)
                                 .arg(_accepted + _refused)
                                 .arg(_accepted)
                                 .arg(_refused)
                                 .arg(_total.isValid() ? _total.elapsed() : 0)
                                 .arg(_slowestMs);
    }

    /// A file for the reader in the runner's own folder.
    QString filePath(const QString &fileName) const { return _dir.filePath(fileName); }

    /// Replaces a file by a new one: rewriting a file in place waits for its old blocks on some file systems.
    static bool writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile::remove(path);
        QFile file(path);
        return file.open(QIODevice::WriteOnly) && file.write(bytes) == bytes.size();
    }

    void begin(int index, const QByteArray &input)
    {
        if (!_total.isValid()) {
            _total.start();
        }
        _input = input;
        writeFile(_inputPath, input);
        {
            std::lock_guard<std::mutex> lock(messageMutex());
            _messages.clear();
        }
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _index = index;
            _running = true;
            _generation++;
            _deadline = std::chrono::steady_clock::now() + _hang;
        }
        _wake.notify_all();
        _clock.start();
    }

    /// The log messages of the input under test, "category: text".
    QStringList messages() const
    {
        std::lock_guard<std::mutex> lock(messageMutex());
        return _messages;
    }

    /// Ends the input the reader accepted or refused. Returns a failure text when problem is not empty or the
    /// input ran over the bound; the input is then kept beside the working files, which stay after the test.
    QString end(bool accepted, QString problem = {})
    {
        const qint64 elapsed = _clock.elapsed();
        {
            std::lock_guard<std::mutex> lock(_mutex);
            _running = false;
        }
        _wake.notify_all();
        _slowestMs = qMax(_slowestMs, elapsed);
        (accepted ? _accepted : _refused)++;
        if (problem.isEmpty() && elapsed > _boundMs) {
            problem = QStringLiteral("took %1 ms").arg(elapsed);
        }
        if (problem.isEmpty()) {
            return {};
        }
        _dir.setAutoRemove(false);
        const QString kept = _dir.filePath(QStringLiteral("%1-failing-%2.bin").arg(_name).arg(_index));
        writeFile(kept, _input);
        QString failure = QStringLiteral("%1 input %2 (%3 bytes): %4 - kept in %5")
                              .arg(_name).arg(_index).arg(_input.size()).arg(problem, kept);
        const QStringList messages = this->messages();
        if (!messages.isEmpty()) {
            failure += QStringLiteral("\nIts last log messages:\n  ") + messages.mid(qMax(0, int(messages.size()) - 5)).join(QStringLiteral("\n  "));
        }
        return failure;
    }

    /// Says whether the reader accepted an input and returns a problem text, empty when its answer is sound.
    using Check = std::function<QString(const QByteArray &input, bool &accepted)>;
    using FileCheck = std::function<QString(const QString &path, bool &accepted)>;

    /// The seed must be accepted with no problem; then each of count mutations of it goes through check.
    /// Returns the first failure, or an empty text.
    QString runMutations(const QByteArray &seed, int count, quint32 randomSeed, const Check &check)
    {
        bool accepted = false;
        QString problem = check(seed, accepted);
        if (!problem.isEmpty() || !accepted) {
            return QStringLiteral("%1: the unchanged input is refused: %2").arg(_name, problem);
        }
        const QList<QByteArray> inputs = mutations(seed, count, randomSeed);
        for (int i = 0; i < inputs.size(); i++) {
            begin(i, inputs[i]);
            accepted = false;
            problem = check(inputs[i], accepted);
            const QString failure = end(accepted, problem);
            if (!failure.isEmpty()) {
                return failure;
            }
        }
        return {};
    }

    /// The same for a reader of files: each input is written to fileName in the runner's folder first.
    QString runFileMutations(const QString &fileName, const QByteArray &seed, int count, quint32 randomSeed, const FileCheck &check)
    {
        const QString path = filePath(fileName);
        return runMutations(seed, count, randomSeed, [&](const QByteArray &input, bool &accepted) {
            if (!writeFile(path, input)) {
                return QStringLiteral("cannot write %1").arg(path);
            }
            return check(path, accepted);
        });
    }

private:
    static std::mutex &messageMutex()
    {
        static std::mutex mutex;
        return mutex;
    }
    static BadInputRunner *&activeRunner()
    {
        static BadInputRunner *runner = nullptr;
        return runner;
    }
    static void keepMessage(QtMsgType type, const QMessageLogContext &context, const QString &message)
    {
        std::lock_guard<std::mutex> lock(messageMutex());
        BadInputRunner *runner = activeRunner();
        if (!runner) {
            return;
        }
        if (type == QtFatalMsg && runner->_previousHandler) {
            runner->_previousHandler(type, context, message);
            return;
        }
        if (runner->_messages.size() < 100) {
            runner->_messages.append(QString::fromLatin1(context.category ? context.category : "default") + QStringLiteral(": ") + message);
        }
    }

    void _watch()
    {
        std::unique_lock<std::mutex> lock(_mutex);
        while (!_stop) {
            if (!_running) {
                _wake.wait(lock, [this]() { return _running || _stop; });
                continue;
            }
            const quint64 generation = _generation;
            if (!_wake.wait_until(lock, _deadline, [&]() { return _stop || !_running || _generation != generation; })) {
                std::fprintf(stderr, "%s input %d has run for %d s: a hang. The input is kept in %s\n",
                             qPrintable(_name), _index, int(_hang.count()), qPrintable(_inputPath));
                std::fflush(stderr);
                std::abort();
            }
        }
    }

    const QString _name;
    const qint64 _boundMs;
    const std::chrono::seconds _hang;
    QTemporaryDir _dir;
    const QString _inputPath;

    QByteArray _input;
    int _index = -1;
    QElapsedTimer _clock;
    QElapsedTimer _total;
    qint64 _slowestMs = 0;
    int _accepted = 0;
    int _refused = 0;
    QStringList _messages;
    QtMessageHandler _previousHandler = nullptr;

    std::mutex _mutex;
    std::condition_variable _wake;
    bool _running = false;
    bool _stop = false;
    quint64 _generation = 0;
    std::chrono::steady_clock::time_point _deadline;
    std::thread _watchdog;
};

} // namespace ZvtTest
