// The edition's geotagging page in a real window of the station's QML engine: the button's text and enabled
// state as the inputs are chosen, the time-offset field's range, the inputs locked while a run goes, a run with
// skipped and failed images and its summary, and a cancelled run. The screens are saved for a look at them.
#include "AppSettings.h"
#include "GeoTagController.h"
#include "GeoTagTestFiles.h"
#include "SettingsManager.h"
#include "ScreenTestSupport.h"
#include "ZvtPalette.h"

#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtTest/QtTest>

using namespace ScreenTest;
using namespace GeoTagTest;

// The cases share one page, one controller and one scratch folder, and Qt Test runs them in the
// order declared here. buttonFollowsInputs needs the fresh page with no file chosen yet, so it
// comes before the runs that set the controller's paths. A case that changes the preview mode or
// the time offset puts it back, because the later runs use the same controller.
class GeoTagPageTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();
    void editionCopy();
    void buttonFollowsInputs();
    void timeOffsetField();
    void runWithSkippedAndFailed();
    void cancelledRun();

private:
    QQuickItem *_item(const QString &name) const { return find(_page, name); }
    // A missing item gives an empty text, so a comparison with the expected wording fails instead
    // of dereferencing null.
    QString _text(const QString &name) const { return _item(name) ? _item(name)->property("text").toString() : QString(); }
    // False for a missing item as well as for a disabled one, so a negative check proves something
    // only where the item is known to exist.
    bool _enabled(const QString &name) const { return _item(name) && _item(name)->isEnabled(); }
    void _saveScreen(const QString &what);
    // Runs the event loop while it waits, which lets the controller's signals reach the page. It
    // returns true at once when no run is going, so call it only after the click that starts one;
    // false means the time ran out.
    bool _waitIdle() { return QTest::qWaitFor([this]() { return !_controller->inProgress(); }, ZvtTest::scaledMs(20000)); }

    QQuickWindow *_view = nullptr;
    QQuickItem *_page = nullptr;
    GeoTagController *_controller = nullptr;
    QTemporaryDir _dir;
    // A JPEG kept in memory, from which both survey folders are written.
    QByteArray _template;
};

void GeoTagPageTest::initTestCase()
{
    QVERIFY(startStation(QSize(1300, 1000)));
    _template = exifJpeg(_dir.path(), {QStringLiteral("-Make=Zvt")});
    QVERIFY2(!_template.isEmpty(), "exiftool (tools/setup) writes the test images");
    _view = zvtApp()->mainWindow();
    QQmlComponent component(zvtApp()->qmlEngine(), QUrl(QStringLiteral("qrc:/qml/Zavolta/AnalyzeView/GeoTag/GeoTagPage.qml")));
    // A page that fails to load leaves this null, and the component's error string then becomes
    // the failure message.
    _page = qobject_cast<QQuickItem *>(component.create());
    QVERIFY2(_page, qPrintable(component.errorString()));
    // This sets only the visual parent. The object has no QObject owner, so cleanupTestCase
    // deletes it.
    _page->setParentItem(_view->contentItem());
    // The size is copied once, not bound, so the page would not follow a later resize of the
    // window.
    _page->setSize(_view->contentItem()->size());
    // Raised over the station's own views, so that clicks and grabbed screens get this page.
    _page->setZ(1000);
    _controller = _page->property("controller").value<GeoTagController *>();
    QVERIFY(_controller);
}

void GeoTagPageTest::cleanupTestCase()
{
    // Still null if initTestCase stopped early, in which case the delete does nothing.
    delete _page;
}

void GeoTagPageTest::cleanup()
{
    // Runs after each case: what one leaves open is closed before the next starts, and the case
    // that left it is the one that fails.
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void GeoTagPageTest::_saveScreen(const QString &what)
{
    // The grab has to show the latest state, so a frame is awaited first. A failed check here
    // returns only from this helper; the calling case goes on, but is marked as failed.
    QVERIFY(waitForFrame(_view));
    QVERIFY(_view->grabWindow().save(QStringLiteral("GeoTagPageTest-%1.png").arg(what)));
}

void GeoTagPageTest::editionCopy()
{
    // The core's URL, the edition's page.
    QCOMPARE(_text("geoTagDescription"), QStringLiteral("Tag images from a survey mission with GPS coordinates from your flight log."));
    QCOMPARE(zvtApp()->qmlEngine()->interceptUrl(QUrl("qrc:/qml/Zavolta/AnalyzeView/GeoTag/GeoTagPage.qml"),
                                                 QQmlAbstractUrlInterceptor::QmlFile),
             QUrl("qrc:/Custom/qml/Zavolta/AnalyzeView/GeoTag/GeoTagPage.qml"));
    QVERIFY(QFile::exists(":/qmlimages/GeoTagIcon.svg"));
}

void GeoTagPageTest::buttonFollowsInputs()
{
    QCOMPARE(_text("geoTagActionButton"), QStringLiteral("Start Tagging"));
    QVERIFY(!_enabled("geoTagActionButton"));
    QCOMPARE(_text("geoTagLogBrowsePath"), QStringLiteral("No file selected"));
    QCOMPARE(_text("geoTagSaveBrowsePath"), QStringLiteral("Default: /TAGGED subfolder"));

    // Chosen through the station's file dialogs: the log from the logs folder, where the first one opens, the
    // image folder from where the last one was.
    QVERIFY(QDir().mkpath(SettingsManager::instance()->appSettings()->logSavePath() + "/buttons"));
    // Canonical paths keep the comparisons independent of symbolic links. canonicalPath() gives an
    // empty string for a folder that does not exist, hence the mkpath before it.
    const QString logs = QDir(SettingsManager::instance()->appSettings()->logSavePath()).canonicalPath();
    const QString folder = QDir(logs).filePath("buttons");
    const QString log = QDir(logs).filePath("flight.ulg");
    QVERIFY(writeFile(log, captureULog(surveyCaptures(2))));
    // A failed check inside this lambda leaves only the lambda, which is why currentTestFailed()
    // is tested after each call.
    const auto choose = [this](const QString &browse, const QString &expectedFolder, const QString &entry) {
        QVERIFY(click(_view, _item(browse)));
        QQuickItem *accept = nullptr;
        QTRY_VERIFY((accept = findVisible(_view, QStringLiteral("fileDialogAccept"))));
        QCOMPARE(QDir(find(_view, QStringLiteral("fileDialogFolder"))->property("text").toString()).canonicalPath(),
                 expectedFolder);
        QQuickItem *item = nullptr;
        QTRY_VERIFY((item = findVisible(_view, QStringLiteral("fileDialogEntry_") + entry)));
        QVERIFY(click(_view, item));
        QVERIFY(click(_view, accept));
        // Waits until the dialog is gone, so that it cannot take the next click.
        QTRY_VERIFY(!findVisible(_view, QStringLiteral("fileDialogAccept")));
    };
    choose(QStringLiteral("geoTagLogBrowse"), logs, QStringLiteral("flight.ulg"));
    QVERIFY(!QTest::currentTestFailed());
    QTRY_COMPARE(QFileInfo(_controller->logFile()).canonicalFilePath(), log);
    // A log alone is not enough; the button also needs the image folder.
    QVERIFY(!_enabled("geoTagActionButton"));
    QCOMPARE(_text("geoTagLogBrowsePath"), _controller->logFile());

    choose(QStringLiteral("geoTagImageBrowse"), logs, QStringLiteral("buttons"));
    QVERIFY(!QTest::currentTestFailed());
    QTRY_COMPARE(QFileInfo(_controller->imageDirectory()).canonicalFilePath(), folder);
    // The log and the images suffice: no output folder has been chosen yet.
    QVERIFY(_enabled("geoTagActionButton"));
    // The output folder's dialog opens where the image folder was chosen; cancelled, nothing is set.
    QVERIFY(click(_view, _item(QStringLiteral("geoTagSaveBrowse"))));
    QTRY_VERIFY(findVisible(_view, QStringLiteral("fileDialogAccept")));
    QCOMPARE(findVisible(_view, QStringLiteral("fileDialogAccept"))->property("text").toString(), QStringLiteral("Select"));
    QCOMPARE(QDir(find(_view, QStringLiteral("fileDialogFolder"))->property("text").toString()).canonicalPath(), folder);
    _saveScreen("folder-dialog");
    QVERIFY(click(_view, findVisible(_view, QStringLiteral("fileDialogCancel"))));
    QTRY_VERIFY(!findVisible(_view, QStringLiteral("fileDialogAccept")));
    QVERIFY(_controller->saveDirectory().isEmpty());
    QCOMPARE(_text("geoTagActionButton"), QStringLiteral("Start Tagging"));
    // The would-be output folder, dimmed.
    QCOMPARE(_text("geoTagSaveBrowsePath"), _controller->imageDirectory() + "/TAGGED");
    QCOMPARE(_item("geoTagSaveBrowsePath")->opacity(), 0.5);

    QVERIFY(click(_view, _item("geoTagPreview")));
    QTRY_VERIFY(_controller->previewMode());
    QCOMPARE(_text("geoTagActionButton"), QStringLiteral("Preview"));
    _saveScreen("preview");
    // Switched off again, since the later cases need real runs from this controller.
    QVERIFY(click(_view, _item("geoTagPreview")));
    QTRY_VERIFY(!_controller->previewMode());
    QCOMPARE(_text("geoTagActionButton"), QStringLiteral("Start Tagging"));
}

void GeoTagPageTest::timeOffsetField()
{
    QQuickItem *field = _item("geoTagTimeOffset");
    QVERIFY(field);
    QCOMPARE(field->property("text").toString(), QStringLiteral("0.0"));
    QVERIFY(typeInto(_view, field, "12.5"));
    QTRY_COMPARE(_controller->timeOffsetSecs(), 12.5);
    QVERIFY(typeInto(_view, field, "-3600"));
    QTRY_COMPARE(_controller->timeOffsetSecs(), -3600.0);
    // Out of range or letters: not taken.
    for (const QString &text : {QStringLiteral("5000"), QStringLiteral("abc")}) {
        QVERIFY(typeInto(_view, field, text));
        // A refused text changes nothing that could be waited for, so a drawn frame gives a wrong
        // change the time to show. The value must stay at the last one accepted, -3600.
        QVERIFY(waitForFrame(_view));
        QCOMPARE(_controller->timeOffsetSecs(), -3600.0);
    }
    // A second decimal is not taken.
    QVERIFY(typeInto(_view, field, "1.25"));
    // The 5 is refused as it is typed, not rounded: 1.25 gives 1.2, not 1.3.
    QTRY_COMPARE(_controller->timeOffsetSecs(), 1.2);
    // Checks the other direction, from controller to field, and leaves no offset to shift the
    // capture times of the later runs.
    _controller->setTimeOffsetSecs(0);
    QTRY_COMPARE(field->property("text").toString(), QStringLiteral("0.0"));
}

void GeoTagPageTest::runWithSkippedAndFailed()
{
    // Ten images with capture times and three without, ten triggers, and one copy that cannot be saved.
    const QString folder = _dir.filePath("survey");
    const QString out = _dir.filePath("out");
    // A folder that bears the name of the fifth copy blocks the writing of that file, whatever
    // rights the user has.
    QVERIFY(QDir().mkpath(folder) && QDir().mkpath(out + "/IMG_0005.JPG"));
    const QDateTime start(QDate(2024, 5, 1), QTime(10, 0, 0));
    QCOMPARE(writeSurvey(folder, _template, 10, start).size(), 10);
    const QByteArray noTime = exifJpeg(_dir.path(), {"-Make=NoTime"}, false);
    for (int i = 11; i <= 13; i++) {
        // Padded to four digits, 11 becomes IMG_0011.JPG, which continues the numbering of the
        // first ten.
        QVERIFY(writeFile(folder + QStringLiteral("/IMG_%1.JPG").arg(i, 4, 10, QLatin1Char('0')), noTime));
    }
    const QString log = _dir.filePath("survey.bin");
    QVERIFY(writeFile(log, camLog(surveyCaptures(10))));
    _controller->setLogFile(log);
    _controller->setImageDirectory(folder);
    _controller->setSaveDirectory(out);

    // The inputs lock as the run starts.
    QStringList locked;
    // Connected before the click, so that the start of the run is not missed. The page must
    // already show the locked state when this handler runs.
    auto connection = connect(_controller, &GeoTagController::inProgressChanged, this, [&]() {
        if (_controller->inProgress()) {
            for (const char *name : {"geoTagLogBrowse", "geoTagImageBrowse", "geoTagSaveBrowse", "geoTagTimeOffset", "geoTagPreview"}) {
                if (!_enabled(name)) {
                    locked.append(name);
                }
            }
            locked.append(_text("geoTagActionButton"));
        }
    });
    QVERIFY(click(_view, _item("geoTagActionButton")));
    QVERIFY(_waitIdle());
    // The handler refers to locals of this case, so it must not outlive them.
    disconnect(connection);
    // The exact list also shows that the start was announced once; a second announcement would add
    // the names again.
    QCOMPARE(locked, (QStringList{"geoTagLogBrowse", "geoTagImageBrowse", "geoTagSaveBrowse", "geoTagTimeOffset", "geoTagPreview", "Cancel"}));
    QVERIFY(_enabled("geoTagLogBrowse"));

    QTRY_COMPARE(_text("geoTagError"), QStringLiteral("1 image(s) failed to tag"));
    // 13 images: 3 have no capture time and are skipped, 1 of the other 10 is blocked, and 9 are
    // tagged.
    QCOMPARE(_text("geoTagSummary"), QStringLiteral("Successfully tagged 9 images (3 skipped, 1 failed)"));
    const ZvtPalette palette;
    QCOMPARE(_item("geoTagError")->property("color").value<QColor>(), palette.colorRed());
    QCOMPARE(_item("geoTagSummary")->property("color").value<QColor>(), palette.colorOrange());
    QVERIFY(_item("geoTagSummary")->isVisible() && _item("geoTagError")->isVisible());
    QVERIFY(_item("geoTagImages")->isVisible());
    QCOMPARE(_item("geoTagImages")->property("title").toString(), QStringLiteral("Images (13)"));
    QVERIFY(waitForFrame(_view));
    const QList<Capture> captures = surveyCaptures(10);
    QCOMPARE(_text("geoTagRowStatus_0"), QStringLiteral("Tagged"));
    QCOMPARE(_text("geoTagRowCoordinate_0"), QStringLiteral("%1, %2").arg(captures[0].latitude, 0, 'f', 6).arg(captures[0].longitude, 0, 'f', 6));
    // Rows count from 0, so row 4 is IMG_0005.JPG.
    QCOMPARE(_text("geoTagRowStatus_4"), QStringLiteral("Geotagging failed. Couldn't save image: %1").arg(out + "/IMG_0005.JPG"));
    _saveScreen("summary");
    QVERIFY(QFileInfo::exists(out + "/IMG_0001.JPG"));
}

void GeoTagPageTest::cancelledRun()
{
    const QString folder = _dir.filePath("large");
    QVERIFY(QDir().mkpath(folder));
    // Enough images for the run to be still under way when the cancel comes.
    QCOMPARE(writeSurvey(folder, _template, 400, QDateTime(QDate(2024, 5, 1), QTime(11, 0, 0))).size(), 400);
    const QString log = _dir.filePath("large.bin");
    QVERIFY(writeFile(log, camLog(surveyCaptures(400))));
    _controller->setLogFile(log);
    _controller->setImageDirectory(folder);
    _controller->setSaveDirectory(_dir.filePath("largeOut"));
    QVERIFY(QDir().mkpath(_dir.filePath("largeOut")));
    QQuickItem *button = _item("geoTagActionButton");
    QString textWhileRunning;
    bool cancelled = false;
    auto connection = connect(_controller, &GeoTagController::progressChanged, this, [&](double p) {
        // The flag allows a single click: once the run has stopped, the same button would start a
        // new one. If no progress value falls between 20 and 40, nothing is cancelled and the
        // check after the run fails.
        if (!cancelled && p > 20 && p < 40) {
            cancelled = true;
            textWhileRunning = button->property("text").toString();
            QVERIFY(_item("geoTagProgress")->isVisible());
            (void)QMetaObject::invokeMethod(button, "clicked");
        }
    });
    QVERIFY(click(_view, button));
    QVERIFY(_waitIdle());
    disconnect(connection);
    QVERIFY(cancelled);
    QCOMPARE(textWhileRunning, QStringLiteral("Cancel"));
    QTRY_COMPARE(_text("geoTagError"), QStringLiteral("Tagging cancelled"));
    QCOMPARE(_text("geoTagActionButton"), QStringLiteral("Start Tagging"));
    // The summary of the previous case's run must not remain on the page.
    QVERIFY(!_item("geoTagSummary")->isVisible());
    // A run cancelled at this stage leaves no copies in the output folder.
    QVERIFY(QDir(_dir.filePath("largeOut")).isEmpty());
    _saveScreen("cancelled");
}

ZVT_SCREEN_TEST_MAIN(GeoTagPageTest)

#include "GeoTagPageTest.moc"
