/*
 * Gives test programs their log rules, build-time paths, child processes with a time limit, a home
 * folder of their own and damaged copies of a seed input. The functions that set environment
 * variables have to run before the code that reads them. runNode goes through runProgram, which
 * turns a failed start, a time-out and a crash into -1. mutations feeds copies of the seed to a
 * Mutator.
 */
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QLoggingCategory>
#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QtEndian>
#include <QtTest/QTest>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>

#include <dlfcn.h>

namespace {

// QTest::qExec adds this variable once the application exists, while threads of the station's start (the GL
// driver's loading) read the environment: adding a variable can move the environment under such a reader. Set
// before main, it is only given its value again.
const bool s_testlibRunningSet = [] {
    qputenv("QT_QTESTLIB_RUNNING", "1");
    return true;
}();

} // namespace

namespace ZvtTest {

int timeScale()
{
    // The symbol is there when the AddressSanitizer runtime is in the process; the lookup is done
    // once.
    static const int scale = dlsym(RTLD_DEFAULT, "__asan_init") ? 3 : 1;
    return scale;
}

QString baseLogRules()
{
    if (qgetenv("ZVT_TEST_LOGGING") == "full") {
        return QStringLiteral("qt.qml.connections=false\n");
    }
    return QStringLiteral("*.debug=false\n*.info=false\n");
}

void useLogRules(const QString &extra)
{
    // This replaces the rules of an earlier call. Later rules win in Qt, so extra can switch on
    // what the base turns off.
    QLoggingCategory::setFilterRules(baseLogRules() + extra);
}

QString supportDir() { return QStringLiteral(ZVT_TEST_SUPPORT_DIR); }
QString sharedDataDir() { return QStringLiteral(ZVT_SHARED_DATA_DIR); }
QString mavlinkDefinitionsDir() { return QStringLiteral(ZVT_MAVLINK_DEFINITIONS_DIR); }
QString nodeExecutable() { return QStringLiteral(ZVT_NODE_EXECUTABLE); }
QString binaryDir() { return QStringLiteral(ZVT_BINARY_DIR); }
QString inBuildTree(const QString &relative) { return QDir::cleanPath(binaryDir() + QLatin1Char('/') + relative); }

int runNode(const QString &script, const QStringList &args, QByteArray *out, QByteArray *err,
            int timeoutMs, const QByteArray &input)
{
    return runProgram(nodeExecutable(), QStringList{supportDir() + QLatin1Char('/') + script} + args, out, err, timeoutMs,
                      input, supportDir());
}

// Returns the exit code, or -1 when the program did not start, ran past timeoutMs or crashed. out
// and err may be null. On the first two failures out is left untouched and err holds the reason,
// not the program's own output.
int runProgram(const QString &program, const QStringList &args, QByteArray *out, QByteArray *err, int timeoutMs,
               const QByteArray &input, const QString &workingDir)
{
    QProcess process;
    if (!workingDir.isEmpty()) process.setWorkingDirectory(workingDir);
    process.start(program, args);
    if (!process.waitForStarted(10000)) {
        if (err) *err = process.errorString().toUtf8();
        return -1;
    }
    if (!input.isEmpty()) process.write(input);
    // Without the end of file, a program that reads its standard input to the end would wait until
    // the time-out.
    process.closeWriteChannel();
    if (!process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished(2000);
        if (err) *err = "timed out";
        return -1;
    }
    if (out) *out = process.readAllStandardOutput();
    if (err) *err = process.readAllStandardError();
    return process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1;
}

int exec(QObject *test, int argc, char **argv)
{
    const int result = QTest::qExec(test, argc, argv);
    // Puts Qt's default handler back, so messages logged after the run do not reach one the test
    // left installed.
    qInstallMessageHandler(nullptr);
    return result;
}

// Call before the application object is made, since Qt picks its platform plugin there. An empty
// variable counts as not chosen.
void headlessUnlessChosen()
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) {
        qputenv("QT_QPA_PLATFORM", "offscreen");
    }
}

void note(const QString &text)
{
    std::fprintf(stderr, "   Note: %s\n", qPrintable(text));
    std::fflush(stderr);
}

// Affects this process and the children it starts later. The data folder is only named here, while
// run is created.
void useHome(const QString &home)
{
    const QString runDir = home + QStringLiteral("/run");
    qputenv("HOME", QFile::encodeName(home));
    qputenv("XDG_DATA_HOME", QFile::encodeName(home + QStringLiteral("/data")));
    qputenv("XDG_RUNTIME_DIR", QFile::encodeName(runDir));
    QDir().mkpath(runDir);
    // The XDG rules want a runtime folder that only its owner can use.
    QFile::setPermissions(runDir, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    shareGStreamerRegistry();
}

void shareGStreamerRegistry()
{
    // GStreamer's default registry lies under the user's cache folder, so each new home would cost
    // another plugin scan. A value already set, even an empty one, is kept.
    if (!qEnvironmentVariableIsSet("GST_REGISTRY")) {
        qputenv("GST_REGISTRY", QFile::encodeName(binaryDir() + QStringLiteral("/gstreamer-registry.bin")));
    }
}

namespace {

// No NUL and at least 90 % printable ASCII.
bool looksLikeText(const QByteArray &bytes)
{
    // Non-ASCII UTF-8 bytes count as not printable: of 20 bytes, at least 18 must be plain ASCII.
    qsizetype printable = 0;
    for (const char c : bytes) {
        if (c == '\0') return false;
        printable += c == '\t' || c == '\n' || c == '\r' || (c >= 0x20 && c < 0x7f);
    }
    return !bytes.isEmpty() && printable >= bytes.size() * 9 / 10;
}

// One mutation step at a time on a copy of the seed.
class Mutator
{
public:
    Mutator(quint32 randomSeed, bool text)
        : _rng(randomSeed)
        , _text(text)
    {
    }

    // Draws from 0 to n - 1, and gives 0 for an empty range; indexing an empty array with that
    // still needs a check.
    int below(qsizetype n) { return n > 0 ? int(_rng.bounded(quint32(n))) : 0; }

    void step(QByteArray &b)
    {
        // Kinds 0 to 7 suit any bytes, 8 to 14 work on text. A step can leave b as it was, when
        // there is nothing to pick.
        const int kind = below(_text ? 15 : 8);
        switch (kind) {
        case 0: // bit flip
            if (b.isEmpty()) b.append(char(below(256)));
            else b[below(b.size())] ^= char(1 << below(8));
            break;
        case 1: { // boundary byte
            static const uchar values[] = {0x00, 0xff, 0x7f, 0x80, 0x01, 0xfe};
            if (!b.isEmpty()) b[below(b.size())] = char(values[below(std::size(values))]);
            break;
        }
        case 2: { // boundary word: 0, all ones, largest or smallest signed value, either byte order
            const int width = 2 << below(3);
            const quint64 patterns[] = {0, ~quint64(0), ~quint64(0) >> (65 - width * 8), quint64(1) << (width * 8 - 1)};
            char bytes[8];
            // The shift moves the value to the top of the 64 bits, so that its big-endian form
            // starts at bytes[0]. For width 2, 0x8000 shifted by 48 gives the bytes 80 00.
            if (below(2)) qToBigEndian(patterns[below(4)] << (64 - width * 8), bytes);
            else qToLittleEndian(patterns[below(4)], bytes);
            const qsizetype at = below(b.size() + 1);
            // Near the end the word overwrites what is left and lengthens the array: 4 bytes at
            // offset 8 of 10 replace 2 and make 12.
            b.replace(at, qMin<qsizetype>(width, b.size() - at), QByteArray(bytes, width));
            break;
        }
        case 3: // random byte
            if (!b.isEmpty()) b[below(b.size())] = char(below(256));
            break;
        case 4: { // insertion
            QByteArray bytes(1 + below(16), '\0');
            for (char &c : bytes) c = char(below(256));
            b.insert(below(b.size() + 1), bytes);
            break;
        }
        case 5: { // deletion
            const qsizetype at = below(b.size());
            b.remove(at, 1 + below(qMin<qsizetype>(16, b.size())));
            break;
        }
        case 6: { // duplicated chunk
            if (b.isEmpty()) break;
            const qsizetype from = below(b.size());
            const QByteArray chunk = b.mid(from, 1 + below(qMin<qsizetype>(64, b.size() - from)));
            b.insert(below(b.size() + 1), chunk);
            break;
        }
        case 7: { // swapped chunks
            if (b.size() < 2) break;
            const qsizetype length = 1 + below(qMin<qsizetype>(32, b.size() / 2));
            const qsizetype first = below(b.size() - 2 * length + 1);
            // The chunks never overlap or pass the end. With size 10, length 3 and first 2, second
            // is 5 to 7, and 7 + 3 is just 10.
            const qsizetype second = first + length + below(b.size() - first - 2 * length + 1);
            const QByteArray a = b.mid(first, length);
            b.replace(first, length, b.mid(second, length));
            b.replace(second, length, a);
            break;
        }
        case 8: { // a bracket, quote or tag character dropped
            QList<qsizetype> marks;
            for (qsizetype i = 0; i < b.size(); i++) {
                if (QByteArrayView("{}[]<>\"/").contains(b[i])) marks.append(i);
            }
            if (!marks.isEmpty()) b.remove(marks[below(marks.size())], 1);
            break;
        }
        case 9: { // a stray bracket, quote, tag or entity
            static const char *const stray[] = {"{", "}", "[", "]", "<", ">", "\"", "</", "<x>", "</x>", "]]>",
                                                "<!--", "<![CDATA[", "&", "&#0;", "&#xffff;", ",", ":", "\\"};
            b.insert(below(b.size() + 1), stray[below(std::size(stray))]);
            break;
        }
        case 10: { // a number made huge, negative, tiny or no number
            static const char *const numbers[] = {"1e309", "-1e309", "1e-400", "99999999999999999999999", "-1", "-0",
                                                  "-2147483649", "2147483648", "4294967296", "18446744073709551616",
                                                  "NaN", "inf", "0x10", "1.5", ""};
            QList<qsizetype> starts;
            for (qsizetype i = 0; i < b.size(); i++) {
                // "1.25" has two starts: from the 1 the whole number is replaced, from the 2 only
                // the digits after the point.
                if (isDigit(b[i]) && (i == 0 || !isDigit(b[i - 1]))) starts.append(i);
            }
            if (starts.isEmpty()) break;
            const qsizetype at = starts[below(starts.size())];
            qsizetype end = at;
            while (end < b.size() && (isDigit(b[end]) || b[end] == '.')) end++;
            b.replace(at, end - at, numbers[below(std::size(numbers))]);
            break;
        }
        case 11: { // deep nesting, unbalanced or closed again
            static const char *const openers[] = {"[", "{\"a\":", "<a>"};
            static const char *const closers[] = {"]", "}", "</a>"};
            const int which = below(3);
            const int depth = 100 + below(3000);
            QByteArray nest = QByteArray(openers[which]).repeated(depth);
            if (below(2)) nest += QByteArray(closers[which]).repeated(depth);
            b.insert(below(b.size() + 1), nest);
            break;
        }
        case 12: { // a printable character, which keeps most texts well-formed
            static const char printable[] = "azAZ09 .,-_#:/";
            if (!b.isEmpty()) b[below(b.size())] = printable[below(sizeof(printable) - 1)];
            break;
        }
        case 13:   // a line repeated
        case 14: { // a line dropped, or moved to the end
            const QList<QByteArray> lines = b.split('\n');
            QList<QByteArray> changed = lines;
            const qsizetype line = below(lines.size());
            // With fewer than 3 lines, kind 14 repeats a line too instead of dropping one.
            if (kind == 13 || lines.size() < 3) changed.insert(line, lines[line]);
            else if (below(2)) changed.removeAt(line);
            else changed.append(changed.takeAt(line));
            b = changed.join('\n');
            break;
        }
        }
    }

private:
    static bool isDigit(char c) { return c >= '0' && c <= '9'; }

    QRandomGenerator _rng;
    bool _text;
};

} // namespace

// Truncations of the seed come first, then copies changed by one to three steps each. The
// generator is seeded from randomSeed alone, so a failing input can be made again with the same
// arguments.
QList<QByteArray> mutations(const QByteArray &seed, int count, quint32 randomSeed)
{
    Mutator mutator(randomSeed, looksLikeText(seed));
    QList<QByteArray> result;
    result.reserve(count);

    // Truncations: every prefix while they are at most a quarter of the inputs, else one per stretch.
    const qsizetype prefixes = qMin<qsizetype>(seed.size(), count / 4);
    // prefixes is 0 for an empty seed or a count below 4, and must not be divided by.
    const qsizetype stretch = prefixes ? seed.size() / prefixes : 0;
    for (qsizetype i = 0; i < prefixes; i++) {
        // With count 100, a seed of 10 bytes gives every length from 0 to 9. One of 1000 bytes
        // gives 25 prefixes from stretches of 40, the fourth 120 to 159 bytes long.
        result.append(seed.left(prefixes == seed.size() ? i : i * stretch + mutator.below(stretch)));
    }
    while (result.size() < count) {
        QByteArray input = seed;
        for (int steps = 1 + mutator.below(3); steps > 0; steps--) {
            mutator.step(input);
        }
        result.append(input);
    }
    return result;
}

// Call before QTest::qExec, which ends the program itself for these options. Static destructors
// registered before this call are then skipped.
void endAtOnceAfterListing(int argc, char *argv[])
{
    for (int i = 1; i < argc; i++) {
        if (std::strcmp(argv[i], "-functions") == 0 || std::strcmp(argv[i], "-datatags") == 0) {
            // Registered last, so run first of the exit handlers.
            std::atexit([] {
                // _Exit need not flush stdio, so a listing still buffered for a pipe or file could
                // be lost.
                std::fflush(stdout);
                std::_Exit(0);
            });
            return;
        }
    }
}

} // namespace ZvtTest
