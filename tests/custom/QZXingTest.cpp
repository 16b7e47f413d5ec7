/*
 * Decodes pictures that are generated once at the start and compares both the text and the exact
 * order of the decoder's signals, which SignalLog records. The direct decoder tests run
 * synchronously and can compare at once. The filter tests push frames through a video sink, wait
 * for the finish signals and then for the global thread pool, because the work outlasts the call
 * that delivers the frame. Each frame the filter accepts gives two decodes, one turned and one
 * unturned, so its signals are counted in pairs. The program has its own main() because the
 * temporary home has to be set up before the application object exists.
 */
#include "CameraImageWrapper.h"
#include "QZXing.h"
#include "QZXingFilter.h"
#include "QZXingManager.h"
#include "SettingsTestSupport.h"
#include "ZvtTestApplication.h"
#include "ZvtTestSupport.h"

#include <QtCore/QProcess>
#include <QtCore/QRandomGenerator>
#include <QtCore/QStandardPaths>
#include <QtCore/QTemporaryDir>
#include <QtCore/QThreadPool>
#include <QtGui/QPainter>
#include <QtMultimedia/QVideoFrame>
#include <QtMultimedia/QVideoFrameFormat>
#include <QtMultimedia/QVideoSink>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QSignalSpy>
#include <QtTest/QtTest>

namespace {

// The decoder's signals of one decode, in the order they came.
struct SignalLog
{
    // Holds the signals of all kinds in one sequence, so their order can be compared. The other
    // lists keep only the arguments.
    QStringList names;
    QStringList tags;
    QList<QRectF> rects;
    QStringList formats;
    QStringList errors;
    QList<bool> finished;

    // The lambdas hold a pointer to this log, so it must stay in place while the decoder can still
    // signal. With the default direct connection they run in the thread that emits, so after a
    // decode in the background the log may be read only once that work is done.
    void attach(QZXing *decoder, Qt::ConnectionType type = Qt::DirectConnection)
    {
        QObject::connect(decoder, &QZXing::decodingStarted, decoder, [this] { names << "decodingStarted"; }, type);
        QObject::connect(decoder, &QZXing::tagFound, decoder, [this](const QString &tag) {
            names << "tagFound";
            tags << tag;
        }, type);
        // tagFoundAdvanced has three overloads with different last arguments. qOverload picks one
        // for each connection, and each is logged under its own name.
        QObject::connect(decoder, qOverload<const QString &, const QString &, const QString &>(&QZXing::tagFoundAdvanced),
                         decoder, [this](const QString &, const QString &format, const QString &) {
                             names << "tagFoundAdvanced";
                             formats << format;
                         }, type);
        QObject::connect(decoder,
                         qOverload<const QString &, const QString &, const QString &, const QVariantMap &>(
                             &QZXing::tagFoundAdvanced),
                         decoder, [this] { names << "tagFoundAdvanced(metadata)"; }, type);
        QObject::connect(decoder,
                         qOverload<const QString &, const QString &, const QString &, const QRectF &>(
                             &QZXing::tagFoundAdvanced),
                         decoder, [this](const QString &, const QString &, const QString &, const QRectF &rect) {
                             names << "tagFoundAdvanced(rect)";
                             rects << rect;
                         }, type);
        QObject::connect(decoder, &QZXing::error, decoder, [this](const QString &msg) {
            names << "error";
            errors << msg;
        }, type);
        QObject::connect(decoder, &QZXing::decodingFinished, decoder, [this](bool ok) {
            names << "decodingFinished";
            finished << ok;
        }, type);
    }
};

QString program(const QString &name)
{
    // Debian's own tools, whatever else is first on PATH.
    const QString debian = QStandardPaths::findExecutable(name, {QStringLiteral("/usr/bin")});
    // If the tool is found nowhere the result is empty, the process does not start and run()
    // returns false.
    return debian.isEmpty() ? QStandardPaths::findExecutable(name) : debian;
}

// True only for a program that started, ended in time, did not crash and returned 0. The time
// limit grows with the test's time scale.
bool run(const QString &name, const QStringList &args)
{
    QProcess process;
    process.start(program(name), args);
    return process.waitForFinished(ZvtTest::scaledMs(20000)) && process.exitStatus() == QProcess::NormalExit
        && process.exitCode() == 0;
}

// A frame of the sink's kind holding the image's pixels.
QVideoFrame videoFrame(const QImage &image)
{
    // On a little-endian machine an ARGB32 pixel lies in memory as blue, green, red, alpha, which
    // is the layout of Format_BGRA8888, so the rows can be copied without conversion.
    const QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    QVideoFrame frame(QVideoFrameFormat(argb.size(), QVideoFrameFormat::Format_BGRA8888));
    if (!frame.map(QVideoFrame::WriteOnly)) {
        return {};
    }
    for (int y = 0; y < argb.height(); ++y) {
        // Copied row by row because the frame may pad its rows. A picture 640 pixels wide has 2560
        // bytes to copy per row, while the step to the next row is whatever bytesPerLine() says.
        memcpy(frame.bits(0) + qsizetype(y) * frame.bytesPerLine(0), argb.constScanLine(y), size_t(argb.width()) * 4);
    }
    // Ends the write access before the frame is handed on, so the receiver can map it for reading.
    frame.unmap();
    return frame;
}

// The picture on a white canvas of this size, at (x, y).
QImage onCanvas(const QImage &picture, const QSize &size, const QPoint &at)
{
    // The white around the picture continues the light margin that a QR code needs on all sides to
    // be found.
    QImage canvas(size, QImage::Format_RGB32);
    canvas.fill(Qt::white);
    QPainter painter(&canvas);
    painter.drawImage(at, picture);
    return canvas;
}

} // namespace

// The QR decoder over generated codes (qrencode, ZXingWriter, inverted by ImageMagick): texts, signals, variants,
// hint bits, scaling, files, bad pictures and a QML item; the video-frame filter over a QVideoSink; the types in
// the edition's QML module.
class QZXingTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void decodesGeneratedCodes_data();
    void decodesGeneratedCodes();
    void imageVariants_data();
    void imageVariants();
    void hintBits_data();
    void hintBits();
    void scalesIntoTheBox();
    void luminance();
    void filesAndBadPictures_data();
    void filesAndBadPictures();
    void capturesVisibleItem();
    void filterDropsFramesDuringDecode();
    void filterTurnsFirstThenDecodesUnturned();
    void filterPropertiesSignalOnChange();
    void qmlTypes();

private:
    QString path(const QString &name) const { return _dir.filePath(name); }

    // Filled once by initTestCase() and only read afterwards. The directory is removed together
    // with the test object.
    QTemporaryDir _dir;
};

void QZXingTest::initTestCase()
{
    // If a check in this function fails, Qt Test skips the test functions, so a missing tool shows
    // up here and not as a row of decoding failures.
    QVERIFY(_dir.isValid());
    QVERIFY(run("qrencode", {"-s", "6", "-m", "4", "-o", path("hello.png"), "Hello, station 42"}));
    QVERIFY(run("qrencode", {"-s", "4", "-o", path("utf8.png"), QStringLiteral("航点 Ω-7 ✓")}));
    QVERIFY(run("ZXingWriter", {"-size", "300x300", "QRCode", "https://example.org/a?b=1&c=2", path("writer.png")}));
    // Made from hello.png, so it has to come after the first qrencode call.
    QVERIFY(run("convert", {path("hello.png"), "-negate", path("inverted.png")}));
    // Noise, and a PNG cut in half.
    QImage noise(320, 240, QImage::Format_RGB32);
    // The noise differs from run to run. The test expects that no such picture decodes, so it
    // needs no fixed seed.
    auto *random = QRandomGenerator::global();
    for (int y = 0; y < noise.height(); ++y) {
        for (int x = 0; x < noise.width(); ++x) {
            noise.setPixel(x, y, random->bounded(2) ? 0xffffffff : 0xff000000);
        }
    }
    QVERIFY(noise.save(path("noise.png")));
    QFile whole(path("hello.png"));
    QVERIFY(whole.open(QIODevice::ReadOnly));
    const QByteArray bytes = whole.readAll();
    QFile cut(path("truncated.png"));
    QVERIFY(cut.open(QIODevice::WriteOnly));
    // The PNG header stays whole while the image data ends early, so the file looks like a picture
    // but cannot be read completely.
    cut.write(bytes.left(bytes.size() / 2));
}

void QZXingTest::decodesGeneratedCodes_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::newRow("qrencode") << "hello.png" << "Hello, station 42";
    QTest::newRow("qrencode UTF-8") << "utf8.png" << QStringLiteral("航点 Ω-7 ✓");
    QTest::newRow("ZXingWriter") << "writer.png" << "https://example.org/a?b=1&c=2";
}

void QZXingTest::decodesGeneratedCodes()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QZXing decoder;
    SignalLog log;
    log.attach(&decoder);
    QCOMPARE(decoder.decodeImage(QImage(path(file))), text);
    // One successful decode signals the plain tag first, then the three advanced forms, and the
    // finish last, each exactly once.
    QCOMPARE(log.names, (QStringList{"decodingStarted", "tagFound", "tagFoundAdvanced", "tagFoundAdvanced(metadata)",
                                     "tagFoundAdvanced(rect)", "decodingFinished"}));
    QCOMPARE(log.tags, QStringList{text});
    QCOMPARE(log.formats, QStringList{"QR_CODE"});
    QCOMPARE(decoder.foundedFormat(), QStringLiteral("QR_CODE"));
    QCOMPARE(log.finished, QList<bool>{true});
    QVERIFY(decoder.getProcessTimeOfLastDecoding() >= 0);
    // Four corners: from (smallest x, largest y) to (largest x, smallest y), inside the picture.
    const QRectF rect = log.rects.at(0);
    QVERIFY(rect.width() > 0);
    // The rectangle runs upwards, so its height is negative and top() is the larger y. With
    // corners at y 0.1 and 0.9, top() is 0.9, bottom() is 0.1 and the height is -0.8. That is why
    // the next check bounds bottom() from below and top() from above. The values are fractions of
    // the picture size.
    QVERIFY(rect.height() < 0);
    QVERIFY(rect.left() >= 0 && rect.right() <= 1 && rect.bottom() >= 0 && rect.top() <= 1);
}

void QZXingTest::imageVariants_data()
{
    QTest::addColumn<QString>("file");
    // Bit 2 tries the picture as it is and bit 4 its negative, so 6 tries both and 0 tries
    // neither.
    QTest::addColumn<uint>("filter");
    QTest::addColumn<bool>("found");
    QTest::newRow("normal code, normal") << "hello.png" << 2u << true;
    QTest::newRow("normal code, inverted only") << "hello.png" << 4u << false;
    QTest::newRow("normal code, both") << "hello.png" << 6u << true;
    QTest::newRow("inverted code, normal") << "inverted.png" << 2u << false;
    QTest::newRow("inverted code, inverted only") << "inverted.png" << 4u << true;
    QTest::newRow("inverted code, both") << "inverted.png" << 6u << true;
    // With no variant to try, the decode still runs its full course: start, error, finish with
    // false.
    QTest::newRow("none") << "hello.png" << 0u << false;
}

void QZXingTest::imageVariants()
{
    QFETCH(QString, file);
    QFETCH(uint, filter);
    QFETCH(bool, found);
    QZXing decoder;
    decoder.setImageSourceFilter(filter);
    SignalLog log;
    log.attach(&decoder);
    const QString tag = decoder.decodeImage(QImage(path(file)));
    QCOMPARE(tag.isEmpty(), !found);
    QCOMPARE(log.finished, QList<bool>{found});
    // In the rows with both variants one of them cannot match. The error list must still be empty,
    // so an error may be reported only after the last variant has failed.
    QCOMPARE(log.errors, found ? QStringList{} : QStringList{"Unknown"});
    if (!found) {
        QCOMPARE(log.names, (QStringList{"decodingStarted", "error", "decodingFinished"}));
    }
}

void QZXingTest::hintBits_data()
{
    QTest::addColumn<uint>("hint");
    QTest::addColumn<uint>("stored");
    // Asking for GS1 alone also switches on bit 0x20: 0x40000 is stored as 0x40020.
    QTest::newRow("GS1 alone") << 0x40000u << 0x40020u;
    // Only bits 1 to 18 are kept. Bit 0 and everything above 0x40000 are cut off, which leaves
    // 0x7FFFE.
    QTest::newRow("all bits") << 0xFFFFFFFFu << 0x7FFFEu;
    QTest::newRow("QR") << 0x1000u << 0x1000u;
    QTest::newRow("bit 0 dropped") << 0x1001u << 0x1000u;
}

void QZXingTest::hintBits()
{
    QFETCH(uint, hint);
    QFETCH(uint, stored);
    QZXing decoder;
    // The default covers bits 1 to 17, so bit 0x40000 is off until it is asked for.
    QCOMPARE(decoder.getEnabledFormats(), 0x3FFFEu);
    QCOMPARE(decoder.tryHarderType(), 6u);
    QCOMPARE(decoder.imageSourceFilter(), 2u);
    QSignalSpy spy(&decoder, &QZXing::enabledFormatsChanged);
    decoder.setDecoder(hint);
    QCOMPARE(decoder.getEnabledFormats(), stored);
    // In each row the stored value differs from the default, so one change signal is due.
    QCOMPARE(spy.count(), 1);
    QCOMPARE(QZXing(QZXing::DecoderFormat_QR_CODE).getEnabledFormats(), 0x1000u);
    // The list comes back sorted and without the repeated 5.
    decoder.setAllowedExtensions({5, 2, 5});
    QCOMPARE(decoder.allowedExtensions(), (QVariantList{2, 5}));
}

void QZXingTest::scalesIntoTheBox()
{
    const QImage wide = onCanvas(QImage(path("hello.png")), QSize(2000, 1000), QPoint(800, 300));
    const auto fitted = CameraImageWrapper::create(wide, 999, 999, true);
    QVERIFY(fitted);
    QCOMPARE(fitted->width(), 999);
    // The width limits the scaling: 999 / 2000 = 0.4995, which makes the height 499.5. Rounding up
    // or down are both accepted.
    QVERIFY(qAbs(fitted->height() - 500) <= 1);
    // The box is wider than the picture and -1 sets no limit for the height, so the size must stay
    // as it is.
    const auto whole = CameraImageWrapper::create(wide, 3000, -1, false);
    QCOMPARE(QSize(whole->width(), whole->height()), QSize(2000, 1000));
    // A picture that already fits is not enlarged to fill the box.
    const auto small = CameraImageWrapper::create(QImage(path("hello.png")), 999, 999, true);
    QCOMPARE(QSize(small->width(), small->height()), QImage(path("hello.png")).size());
    QZXing decoder;
    // The code fills only a small part of the wide picture and must be found both with the default
    // size limit and at full size.
    QCOMPARE(decoder.decodeImage(wide), QStringLiteral("Hello, station 42"));
    QCOMPARE(decoder.decodeImage(wide, 3000), QStringLiteral("Hello, station 42"));
}

void QZXingTest::luminance()
{
    // The three pure colours give 54, 182 and 18, which add up to 254, so white reaches 254 and
    // not 255.
    QCOMPARE(CameraImageWrapper::luma(255, 255, 255), 254);
    QCOMPARE(CameraImageWrapper::luma(255, 0, 0), 54);
    QCOMPARE(CameraImageWrapper::luma(0, 255, 0), 182);
    QCOMPARE(CameraImageWrapper::luma(0, 0, 255), 18);
    QImage grey(3, 2, QImage::Format_Grayscale8);
    for (int y = 0; y < 2; ++y) {
        for (int x = 0; x < 3; ++x) {
            // The six pixels become 7, 17, 27 in the first row and 37, 47, 57 in the second, or 07
            // 11 1b and 25 2f 39 in hexadecimal.
            grey.scanLine(y)[x] = uchar(10 * (y * 3 + x) + 7);
        }
    }
    const auto wrapper = CameraImageWrapper::create(grey, -1, -1, false);
    // QImage pads each row to a multiple of four bytes, so a row of three grey pixels takes four.
    // The matrix must hold the six pixels without the padding.
    QCOMPARE(wrapper->matrix(), QByteArray("\x07\x11\x1b\x25\x2f\x39"));
    QCOMPARE(wrapper->row(1), QByteArray("\x25\x2f\x39"));
    // Row 2 lies just past the end and gives an empty array instead of foreign memory.
    QVERIFY(wrapper->row(2).isEmpty());
    QCOMPARE(wrapper->inverted()->matrix().at(0), char(255 - 7));
    const auto turned = wrapper->rotatedCounterClockwise();
    QCOMPARE(QSize(turned->width(), turned->height()), QSize(2, 3));
    // Counter-clockwise: the right column becomes the top row.
    QCOMPARE(turned->row(0), QByteArray("\x1b\x39"));
    // Starts at column 1 of row 0 and takes two columns by two rows: 17, 27 and 47, 57.
    QCOMPARE(wrapper->crop(1, 0, 2, 2)->matrix(), QByteArray("\x11\x1b\x2f\x39"));
}

void QZXingTest::filesAndBadPictures_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QStringList>("names");
    const QStringList found{"decodingStarted", "tagFound", "tagFoundAdvanced", "tagFoundAdvanced(metadata)",
                            "tagFoundAdvanced(rect)", "decodingFinished"};
    QTest::newRow("file URL") << "file://" + path("hello.png") << "Hello, station 42" << found;
    QTest::newRow("plain path") << path("hello.png") << "Hello, station 42" << found;
    // A picture that cannot be loaded starts and finishes without an error signal. That sets it
    // apart from the noise, which loads but holds no code.
    QTest::newRow("missing") << "file://" + path("none.png") << "" << QStringList{"decodingStarted", "decodingFinished"};
    QTest::newRow("truncated PNG") << path("truncated.png") << ""
                                   << QStringList{"decodingStarted", "decodingFinished"};
    QTest::newRow("noise") << path("noise.png") << "" << QStringList{"decodingStarted", "error", "decodingFinished"};
}

void QZXingTest::filesAndBadPictures()
{
    QFETCH(QString, file);
    QFETCH(QString, text);
    QFETCH(QStringList, names);
    QZXing decoder;
    decoder.setTryHarder(true);
    SignalLog log;
    log.attach(&decoder);
    QCOMPARE(decoder.decodeImageFromFile(file), text);
    QCOMPARE(log.names, names);
    // Images by URL: a file that is not there ends without a start.
    if (text.isEmpty() && !QFile::exists(QUrl(file).toLocalFile()) && file.startsWith(QLatin1String("file://"))) {
        SignalLog urlLog;
        QZXing other;
        urlLog.attach(&other);
        QCOMPARE(other.decodeImageQML(QUrl(file)), QString());
        QCOMPARE(urlLog.names, QStringList{"decodingFinished"});
    }
}

void QZXingTest::capturesVisibleItem()
{
    QQuickView view;
    view.setResizeMode(QQuickView::SizeRootObjectToView);
    QQmlComponent component(view.engine());
    // The white rectangle leaves 40 pixels free to the left of and above the code. The window is
    // later set to the same 320 × 320, so nothing is cut off.
    component.setData(QStringLiteral("import QtQuick\nRectangle { width: 320; height: 320; color: 'white';"
                                     " Image { objectName: 'code'; x: 40; y: 40; source: '%1' } }")
                          .arg(QUrl::fromLocalFile(path("hello.png")).toString())
                          .toUtf8(),
                      QUrl());
    auto *root = qobject_cast<QQuickItem *>(component.create());
    QVERIFY2(root, qPrintable(component.errorString()));
    // Owned by the view, so that a failed check leaves no item behind it.
    root->setParent(view.contentItem());
    // setParent() above settles only who deletes the item. It is drawn only with a visual parent,
    // which is set here.
    root->setParentItem(view.contentItem());
    view.resize(320, 320);
    view.show();
    // Nothing can be captured from a window that has not been shown yet.
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QZXing decoder;
    SignalLog log;
    log.attach(&decoder);
    // The item is captured from what the window has drawn, and the first frame may come later on a busy machine
    // than the decoder waits for a capture.
    // (A real-time deadline: each capture may wait a second itself.)
    const QString expected = QStringLiteral("Hello, station 42");
    QString text;
    (void)QTest::qWaitFor([&]() { return (text = decoder.decodeImageQML(root)) == expected; }, ZvtTest::scaledMs(10000));
    QCOMPARE(text, expected);
    // The cast selects the overload for objects. A null item gives an empty text and, as the
    // checks below show, still a finish signal with false.
    QCOMPARE(decoder.decodeImageQML(static_cast<QObject *>(nullptr)), QString());
    QCOMPARE(log.names.constLast(), QStringLiteral("decodingFinished"));
    QCOMPARE(log.finished.constLast(), false);
}

void QZXingTest::filterDropsFramesDuringDecode()
{
    QZXingFilter filter;
    QVideoSink sink;
    // Set by property name with a plain QObject pointer, the way a QML binding would reach it.
    filter.setProperty("videoSink", QVariant::fromValue<QObject *>(&sink));
    QObject notASink;
    // An object that is not a video sink must not displace the one set before. The frames below
    // still arrive through the first sink, which proves it.
    filter.setProperty("videoSink", QVariant::fromValue<QObject *>(&notASink));
    QSignalSpy started(&filter, &QZXingFilter::decodingStarted);
    QSignalSpy finished(&filter, &QZXingFilter::decodingFinished);
    QSignalSpy tags(filter.decoder(), &QZXing::tagFound);

    const QImage code = onCanvas(QImage(path("hello.png")), QSize(640, 480), QPoint(100, 80));
    sink.setVideoFrame(videoFrame(code));
    // Must be true as soon as the frame is delivered, since this flag is what turns the next frame
    // away.
    QVERIFY(filter.isDecoding());
    sink.setVideoFrame(videoFrame(code)); // arrives during the decode: dropped
    // Two finish signals stand for one accepted frame.
    QVERIFY(QTest::qWaitFor([&] { return finished.count() == 2; }, ZvtTest::scaledMs(10000)));
    // The second finish signal can come while the task is still winding up. Waiting for the pool
    // and then handling pending events lets late signals arrive before the counts are compared.
    QThreadPool::globalInstance()->waitForDone();
    QCoreApplication::processEvents();
    // Had the second frame been accepted, there would be four starts and four tags.
    QCOMPARE(started.count(), 2);
    QCOMPARE(tags.count(), 2);
    QCOMPARE(finished.at(0).at(0).toBool(), true);
    QVERIFY(finished.at(0).at(1).toInt() >= 0);
    QVERIFY(!filter.isDecoding());

    // The first frame after the task is taken: a blank one, two failed decodes.
    QImage blank(640, 480, QImage::Format_RGB32);
    blank.fill(Qt::white);
    // Shows that the filter accepts frames again after the first task. The finish count goes from
    // two to four, and the results at 2 and 3 belong to this frame.
    sink.setVideoFrame(videoFrame(blank));
    QVERIFY(QTest::qWaitFor([&] { return finished.count() == 4; }, ZvtTest::scaledMs(10000)));
    QCOMPARE(finished.at(2).at(0).toBool(), false);
    QCOMPARE(finished.at(3).at(0).toBool(), false);
    QCOMPARE(tags.count(), 2);
}

void QZXingTest::filterTurnsFirstThenDecodesUnturned()
{
    // The frame is not square and the code sits near a corner, so a quarter turn clearly moves the
    // code within the picture.
    const QImage frame = onCanvas(QImage(path("hello.png")), QSize(480, 240), QPoint(10, 10));
    QZXing direct(QZXing::DecoderFormat_QR_CODE);
    SignalLog directLog;
    directLog.attach(&direct);
    QVERIFY(!direct.decodeImage(frame).isEmpty());

    QZXingFilter filter;
    QVideoSink sink;
    filter.setProperty("videoSink", QVariant::fromValue<QObject *>(&sink));
    // Called by name through the meta-object, so the check also fails if the method can no longer
    // be reached that way.
    QVERIFY(QMetaObject::invokeMethod(&filter, "setOrientation", Q_ARG(int, 90)));
    SignalLog log;
    log.attach(filter.decoder());
    QSignalSpy finished(&filter, &QZXingFilter::decodingFinished);
    sink.setVideoFrame(videoFrame(frame));
    QVERIFY(QTest::qWaitFor([&] { return finished.count() == 2; }, ZvtTest::scaledMs(10000)));
    // The log is filled by direct connections, possibly in a pool thread, so it is read only after
    // the pool has finished.
    QThreadPool::globalInstance()->waitForDone();
    QCOMPARE(log.tags.size(), 2);
    QCOMPARE(log.rects.size(), 2);
    // The second decode is the unturned frame; the first saw it turned, with the code elsewhere.
    QCOMPARE(log.rects.at(1), directLog.rects.at(0));
    QVERIFY(log.rects.at(0) != log.rects.at(1));
}

void QZXingTest::filterPropertiesSignalOnChange()
{
    QZXingFilter filter;
    QSignalSpy rectSpy(&filter, &QZXingFilter::captureRectChanged);
    QSignalSpy orientationSpy(&filter, &QZXingFilter::orientationChanged);
    filter.setCaptureRect(QRectF(0, 0, 10, 10));
    filter.setCaptureRect(QRectF(0, 0, 10, 10));
    // Setting the same rectangle again must not signal, and the orientation below follows the same
    // rule.
    QCOMPARE(rectSpy.count(), 1);
    QVERIFY(filter.setProperty("orientation", 180));
    QVERIFY(filter.setProperty("orientation", 180));
    QCOMPARE(orientationSpy.count(), 1);
    QCOMPARE(filter.property("orientation").toInt(), 180);

    // A capture rectangle cuts the frame: the code outside it is not found.
    QVideoSink sink;
    filter.setProperty("videoSink", QVariant::fromValue<QObject *>(&sink));
    // Back to no turn, so that the capture rectangle alone decides what the next frame shows.
    QVERIFY(filter.setProperty("orientation", 0));
    // Keeps x from 400 to 640 and y from 0 to 240 of the 640 × 480 frame, while the code is drawn
    // from (10, 10).
    filter.setCaptureRect(QRectF(400, 0, 240, 240));
    QSignalSpy finished(&filter, &QZXingFilter::decodingFinished);
    sink.setVideoFrame(videoFrame(onCanvas(QImage(path("hello.png")), QSize(640, 480), QPoint(10, 10))));
    QVERIFY(QTest::qWaitFor([&] { return finished.count() == 2; }, ZvtTest::scaledMs(10000)));
    QCOMPARE(finished.at(0).at(0).toBool(), false);
    QCOMPARE(finished.at(1).at(0).toBool(), false);
    // The filter and the sink are local, so the task has to end before they are destroyed.
    QThreadPool::globalInstance()->waitForDone();
}

void QZXingTest::qmlTypes()
{
    QQmlEngine engine;
    QZXingManager manager;
    QCOMPARE(manager.displayName(), QStringLiteral("扫码插件"));
    // Without an engine there is nothing to register with, and the call must return false.
    QVERIFY(!manager.registerQmlTypes(nullptr, QString(), 1, 0, QString()));
    QVERIFY(manager.registerQmlTypes(&engine, QString(), 1, 0, QString()));
    QQmlComponent component(&engine);
    component.setData("import QtQml\nimport Morvane.Plugins.QmlModes 3.3\n"
                      "QtObject { property var decoder: QZXing {}; property var filter: QZXingFilter {} }",
                      QUrl());
    // create() hands the object to the caller, so the unique_ptr deletes it, and does so before
    // the engine declared above goes.
    std::unique_ptr<QObject> object(component.create());
    QVERIFY2(object, qPrintable(component.errorString()));
    // A QML property of type var yields a plain QObject, so the cast is what proves that the
    // registered C++ class was created.
    QVERIFY(qobject_cast<QZXing *>(object->property("decoder").value<QObject *>()));
    QVERIFY(qobject_cast<QZXingFilter *>(object->property("filter").value<QObject *>()));
    QQmlComponent singleton(&engine);
    // The manager is reached as a singleton under its type name, with no instance created in the
    // QML text.
    singleton.setData("import QtQml\nimport Morvane.Plugins.QmlModes 1.0\nQtObject { property string name: "
                      "QZXingManager.pluginName }",
                      QUrl());
    std::unique_ptr<QObject> named(singleton.create());
    QVERIFY2(named, qPrintable(singleton.errorString()));
    QCOMPARE(named->property("name").toString(), QStringLiteral("QZXingManager"));
}

int main(int argc, char *argv[])
{
    // Comes before the application object, so the application already starts with the temporary
    // home.
    SettingsTest::useTemporaryHome();
    ZvtTestApplication app(argc, argv);
    QZXingTest test;
    // The exit code is the number of failed tests, so zero means that the whole run passed.
    return QTest::qExec(&test, argc, argv);
}

#include "QZXingTest.moc"
