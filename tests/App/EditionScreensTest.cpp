// The edition's copies of core screens in the real window: the toolbar's brand area and the window title come
// from the edition's files under ":/Custom", with the edition's logo for each palette, while screens the
// edition does not copy still load from the core.
#include "AppSettings.h"
#include "BrandImageSettings.h"
#include "Fact.h"
#include "MultiVehicleManager.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "ZvtApplication.h"
#include "ZvtCorePlugin.h"
#include "ZvtPalette.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QScopeGuard>
#include <QtCore/QTemporaryDir>
#include <QtGui/QImage>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <memory>

using namespace ScreenTest;

// Looks at the same QML through two kinds of engine. Some cases inspect items in the running
// station's window, whose engine swaps core URLs for edition files. The others build a bare
// QQmlEngine with just the import path added and so get the core's files. The station has to be
// started once before the cases, because the window, the settings and the plugin are reached
// through application-wide singletons. Those settings outlive a case, so what one case leaves set
// is still there for the next.
class EditionScreensTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void copiesLoadFromTheEdition_data();
    void copiesLoadFromTheEdition();
    void brandFollowsPalette_data();
    void brandFollowsPalette();
    void windowTitle();
    void coreFilesStayPlain();
    void coreBrandImageFromAnyFolder_data();
    void coreBrandImageFromAnyFolder();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    /// The file an item was declared in (a component's root counts as declared where it is used).
    static QString _fileOf(QObject *object);
};

// The URL comes from the item's QML context, which is why it names the declaring file. A null
// object or one without a context gives an empty string, so a comparison fails with a readable
// message instead of crashing.
QString EditionScreensTest::_fileOf(QObject *object)
{
    QQmlContext *context = object ? qmlContext(object) : nullptr;
    return context ? context->baseUrl().toString() : QString();
}

void EditionScreensTest::initTestCase()
{
    // When this check fails, Qt Test skips the cases, so none of them runs against a missing
    // window.
    QVERIFY(startStation());
}

void EditionScreensTest::cleanup()
{
    // Closing comes before the check, so a case that left something open fails here without also
    // disturbing the next one.
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void EditionScreensTest::copiesLoadFromTheEdition_data()
{
    // "declared" is what the item's context reports, "loaded" what the interceptor makes of it.
    // They differ in the edition row by the "/Custom" prefix and are equal in the core rows.
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("declared");
    QTest::addColumn<QString>("loaded");
    // The brand name exists only in the edition's copy of the brand area.
    QTest::newRow("brand area, edition") << QStringLiteral("brandName") << QStringLiteral("qrc:/qml/Zavolta/Toolbar/BrandArea.qml")
                                         << QStringLiteral("qrc:/Custom/qml/Zavolta/Toolbar/BrandArea.qml");
    QTest::newRow("toolbar, core") << QStringLiteral("connectionState") << QStringLiteral("qrc:/qml/Zavolta/Toolbar/MainToolBar.qml")
                                   << QStringLiteral("qrc:/qml/Zavolta/Toolbar/MainToolBar.qml");
    QTest::newRow("fly view, core") << QStringLiteral("flightMap") << QStringLiteral("qrc:/qml/Zavolta/FlightDisplay/FlyView.qml")
                                    << QStringLiteral("qrc:/qml/Zavolta/FlightDisplay/FlyView.qml");
}

void EditionScreensTest::copiesLoadFromTheEdition()
{
    QFETCH(QString, item);
    QFETCH(QString, declared);
    QFETCH(QString, loaded);
    QQuickItem *found = find(_window(), item);
    QVERIFY(found);
    // A context keeps the core's URL; the engine's interceptor says which file stood behind it.
    QCOMPARE(_fileOf(found), declared);
    QQmlEngine *engine = qmlEngine(found);
    QVERIFY(engine);
    QCOMPARE(engine->interceptUrl(QUrl(declared), QQmlAbstractUrlInterceptor::QmlFile).toString(), loaded);
    // Dropping the three letters "qrc" leaves a resource path that QFile understands:
    // "qrc:/Custom/qml/..." becomes ":/Custom/qml/...".
    QVERIFY(QFile::exists(loaded.mid(3)));
}

void EditionScreensTest::brandFollowsPalette_data()
{
    QTest::addColumn<int>("theme");
    QTest::addColumn<QString>("image");
    // Resource paths are case-sensitive: the images lie under "/custom", the QML copies under
    // "/Custom".
    QTest::newRow("dark") << int(ZvtPalette::Dark) << QStringLiteral("qrc:/custom/img/sorvik-white.svg");
    QTest::newRow("light") << int(ZvtPalette::Light) << QStringLiteral("qrc:/custom/img/sorvik-black.svg");
}

void EditionScreensTest::brandFollowsPalette()
{
    QFETCH(int, theme);
    QFETCH(QString, image);
    // The setting takes 1 for dark and 0 for light. The next check does not wait, so the palette
    // has to change within this call.
    SettingsManager::instance()->appSettings()->indoorPalette()->setRawValue(theme == int(ZvtPalette::Dark) ? 1 : 0);
    QCOMPARE(int(ZvtPalette::globalTheme()), theme);
    // The plugin returns a path without scheme, such as "/custom/img/sorvik-white.svg"; "qrc:" is
    // put in front to match the URL the item uses. Dark pairs with the indoor image, light with
    // the outdoor one.
    QCOMPARE(QStringLiteral("qrc:") + (theme == int(ZvtPalette::Dark) ? ZvtCorePlugin::instance()->brandImageIndoor()
                                                                        : ZvtCorePlugin::instance()->brandImageOutdoor()),
             image);
    QVERIFY(QFile::exists(image.mid(3)));

    QQuickItem *logo = find(_window(), QStringLiteral("brandImage"));
    QVERIFY(logo);
    // The window's bindings and the image load may need the event loop, hence the retries. Ready
    // also shows that the file was decoded, not merely that its URL is right.
    QTRY_COMPARE(logo->property("source").toUrl().toString(), image);
    QTRY_COMPARE(logo->property("status").toInt(), 1); // Image.Ready
    QVERIFY(logo->isVisible() && logo->width() > 0);
    QQuickItem *name = find(_window(), QStringLiteral("brandName"));
    QVERIFY(name);
    QCOMPARE(name->property("text").toString(), QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion());
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    // The row's tag keeps the pictures apart, for example "EditionScreensTest-dark.png", written
    // to the working directory.
    QVERIFY(_window()->grabWindow().save(QStringLiteral("EditionScreensTest-%1.png").arg(tag)));
}

void EditionScreensTest::windowTitle()
{
    // The edition's title carries the version; the core's is the name alone.
    QCOMPARE(_window()->title(), QCoreApplication::applicationName() + QLatin1Char(' ') + QCoreApplication::applicationVersion());
    // With an empty version both sides above would still match, as the name plus a space.
    QVERIFY(!QCoreApplication::applicationVersion().isEmpty());
}

void EditionScreensTest::coreFilesStayPlain()
{
    // An engine without the edition's interceptor sees the core's own files.
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qml"));
    QQmlComponent title(&engine, QUrl(QStringLiteral("qrc:/qml/Zavolta/MainWindow/WindowTitle.qml")));
    // The caller owns the created object. Declared last, it is destroyed before its component and
    // engine.
    std::unique_ptr<QObject> object(title.create());
    QVERIFY2(object, qPrintable(title.errorString()));
    QCOMPARE(object->property("text").toString(), QCoreApplication::applicationName());
    // Both versions stay in the resources: the edition's copy stands beside the core file and does
    // not replace it.
    QVERIFY(QFile::exists(QStringLiteral(":/Custom/qml/Zavolta/MainWindow/WindowTitle.qml")));
    QVERIFY(QFile::exists(QStringLiteral(":/qml/Zavolta/Toolbar/BrandArea.qml")));
}

void EditionScreensTest::coreBrandImageFromAnyFolder_data()
{
    QTest::addColumn<QString>("folder");
    // Read as a URL, "brand#1/logo.png" would end at "brand" with the rest as fragment,
    // "why?/logo.png" would turn its tail into a query, and "100%25 brand" would decode to "100%
    // brand".
    QTest::newRow("plain") << QStringLiteral("brand");
    QTest::newRow("hash") << QStringLiteral("brand#1");
    QTest::newRow("percent") << QStringLiteral("100%25 brand");
    QTest::newRow("question") << QStringLiteral("why?");
}

void EditionScreensTest::coreBrandImageFromAnyFolder()
{
    // The core's brand area shows the user's image wherever it lies: a folder's "#", "%" or "?" is no URL's.
    QFETCH(QString, folder);
    QTemporaryDir home;
    QVERIFY(QDir(home.path()).mkpath(folder));
    const QString path = QDir(home.path()).filePath(folder + QStringLiteral("/logo.png"));
    // The unusual 48 by 24 size identifies this picture in the last check.
    QImage logo(48, 24, QImage::Format_ARGB32);
    logo.fill(Qt::red);
    QVERIFY(logo.save(path));
    Fact *indoor = SettingsManager::instance()->brandImageSettings()->userBrandImageIndoor();
    Fact *outdoor = SettingsManager::instance()->brandImageSettings()->userBrandImageOutdoor();
    // Runs on early returns from a failed check too, so the temporary path does not stay in the
    // settings.
    const auto restore = qScopeGuard([&]() {
        indoor->setRawValue(QString());
        outdoor->setRawValue(QString());
    });
    // Both are set, so the outcome does not depend on which palette an earlier case left active.
    indoor->setRawValue(path);
    outdoor->setRawValue(path);
    QQmlEngine engine;
    engine.addImportPath(QStringLiteral("qrc:/qml"));
    QQmlComponent brand(&engine, QUrl(QStringLiteral("qrc:/qml/Zavolta/Toolbar/BrandArea.qml")));
    std::unique_ptr<QObject> object(brand.create());
    QVERIFY2(object, qPrintable(brand.errorString()));
    auto *image = object->findChild<QObject *>(QStringLiteral("brandImage"));
    QVERIFY(image);
    // toLocalFile() leaves out query and fragment and decodes percent signs, so it equals the path
    // only if the special characters were encoded when the URL was built.
    QCOMPARE(image->property("source").toUrl().toLocalFile(), path);
    QTRY_COMPARE(image->property("status").toInt(), 1); // Image.Ready
    QCOMPARE(image->property("sourceSize").toSize(), QSize(48, 24));
}

ZVT_SCREEN_TEST_MAIN(EditionScreensTest)

#include "EditionScreensTest.moc"
