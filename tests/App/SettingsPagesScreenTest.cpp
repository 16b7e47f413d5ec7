// The settings view as an operator meets it, in the real window: the flight map's provider and type chosen
// from lists show tiles of a local tile server on the fly view, a stored type the station has not is named on
// screen, the page list scrolls to its last page at 1280x720, and a plug-in's page has its title.
#include "AppSettings.h"
#include "FlightMapSettings.h"
#include "MapProviderSettings.h"
#include "MapViewTestSupport.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "ZvtApplication.h"
#include "ZvtPalette.h"
#include "ZvtQuickMap.h"
#include "ZvtTestHttpServer.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

// Drives the settings view with clicks, wheel turns and typed text, then checks both the stored
// settings and what the window draws. The cases go through two helpers: one opens a page from the
// list by its title, the other picks an entry of a combo box, and both report success only once
// the control itself shows the new state. The station, its window, the settings and the tile
// server are shared by the whole run, so a map type or theme set in one case is still set in the
// next. Only the window's size and things left open are put right between cases.
class SettingsPagesScreenTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void mapChosenFromLists();
    void unknownMapTypeIsNamed();
    void pageListScrollsToLastPage_data();
    void pageListScrollsToLastPage();
    void pluginPageHasTitle();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    /// Opens the settings view's page of this title from the page list, scrolling the list as a user does.
    bool _openPage(const QString &title);
    /// Opens the combo box and clicks its entry of this text.
    bool _choose(QQuickItem *combo, const QString &text);
    QString _shot(const QString &name) const { return QDir(_shotDir).filePath(name + QStringLiteral(".png")); }

    // Listens from initTestCase until the test object is destroyed. It both serves the tiles and
    // records the requests that mapChosenFromLists looks at.
    ZvtTestHttpServer _tiles;
    QString _shotDir;
};

// Returns false as soon as a step fails and true only when the page's row reports itself
// highlighted. It starts from the view button each time, so it works from the fly view as well as
// from another settings page.
bool SettingsPagesScreenTest::_openPage(const QString &title)
{
    if (!click(_window(), find(_window(), QStringLiteral("viewButton_settings")))) {
        return false;
    }
    QQuickItem *list = nullptr;
    // The lambda assigns list on each poll, so the pointer is set when the wait succeeds. The same
    // pattern is used for the other lookups that wait.
    if (!QTest::qWaitFor([&] { return (list = findVisible(_window(), QStringLiteral("settingsPageList"))); },
                         ZvtTest::scaledMs(5000))) {
        return false;
    }
    const QString name = QStringLiteral("settingsPage_") + title;
    // May be null at first: a list view need not have created the rows far outside its visible
    // part.
    QQuickItem *row = find(_window(), name);
    // Rows beyond the list's ends: the wheel brings them in, as over the list.
    const auto below = [&] { return row && row->mapToItem(list, QPointF(0, row->height())).y() > list->height(); };
    // Both tests use the list's own coordinates. In a list 600 high, a row from 580 to 620 counts
    // as below, and one starting at -10 counts as above.
    const auto above = [&] { return row && row->mapToItem(list, QPointF(0, 0)).y() < 0; };
    // A missing row makes both lambdas false, so the wheel then turns down, towards rows not yet
    // created. The limit of 40 turns ends the search for a title that is not in the list.
    for (int turn = 0; turn < 40 && (!row || below() || above()); ++turn) {
        if (!turnWheel(_window(), scenePoint(list), above() ? 120 : -120)) {
            return false;
        }
        // Looked up again after each turn, because scrolling can create the row or destroy the one
        // found before.
        row = find(_window(), name);
    }
    if (!row || !click(_window(), row)) {
        return false;
    }
    return QTest::qWaitFor([&] { return row->property("highlighted").toBool(); }, ZvtTest::scaledMs(5000));
}

// Opens the popup, brings the entry into view, clicks it and waits until the combo box shows its
// text. A null combo gives false, so callers can pass the result of findVisible directly.
bool SettingsPagesScreenTest::_choose(QQuickItem *combo, const QString &text)
{
    if (!combo || !click(_window(), combo)) {
        return false;
    }
    // Read as a plain QObject because a Qt Quick popup is not an item itself; its contentItem
    // below is one.
    auto *popup = combo->property("popup").value<QObject *>();
    if (!popup || !QTest::qWaitFor([popup] { return popup->property("opened").toBool(); }, ZvtTest::scaledMs(5000))) {
        return false;
    }
    // A long list shows the entry first.
    int index = -1;
    // The index stays -1 when no entry has this text. Nothing is returned here for that: the
    // search below then finds no row and times out, which gives false.
    QMetaObject::invokeMethod(combo, "find", Q_RETURN_ARG(int, index), Q_ARG(QString, text));
    if (auto *view = popup->property("contentItem").value<QQuickItem *>()) {
        QMetaObject::invokeMethod(view, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 1));
    }
    QQuickItem *row = nullptr;
    const bool shown = QTest::qWaitFor([&] {
        // The text alone is not enough, as the page may show the same word elsewhere. The class,
        // the visibility and inPopup narrow it to an entry of an open popup.
        for (QQuickItem *item : items(_window(), QString())) {
            if (item->inherits("QQuickItemDelegate") && item->isVisible() && inPopup(item) && item->property("text").toString() == text) {
                row = item;
                return true;
            }
        }
        return false;
    }, ZvtTest::scaledMs(5000));
    return shown && click(_window(), row)
           && QTest::qWaitFor([&] { return combo->property("currentText").toString() == text; }, ZvtTest::scaledMs(5000));
}

void SettingsPagesScreenTest::initTestCase()
{
    QVERIFY(startStation(QSize(1280, 720)));
    QVERIFY(_tiles.listen());
    // Tiles of the server, at an address the operator then types in.
    MapViewTest::serveTiles(_tiles);
    // Clears any stored address, so that mapChosenFromLists first sees the page report the missing
    // one.
    MapProviderSettings::setValue(MapProviderSettings::CustomURL, QString());
    _shotDir = QDir::current().absoluteFilePath(QStringLiteral("SettingsPagesScreenTest-shots"));
    QVERIFY(QDir().mkpath(_shotDir));
}

// Runs after each test function and after each data row. The size is set back here because
// pageListScrollsToLastPage leaves the window at its row's size, up to 1600x1000.
void SettingsPagesScreenTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(_window());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
    _window()->resize(QSize(1280, 720));
}

// Follows one choice all the way: list entry, stored setting, typed address, request at the server
// and finally the colour of a drawn pixel. Each stage is awaited before the next, so a failure
// shows where the chain broke.
void SettingsPagesScreenTest::mapChosenFromLists()
{
    FlightMapSettings *settings = SettingsManager::instance()->flightMapSettings();
    QVERIFY(_openPage(QStringLiteral("Flight Map")));
    QQuickItem *providers = nullptr;
    QTRY_VERIFY((providers = findVisible(_window(), QStringLiteral("mapProviderCombo"))));
    QVERIFY(_choose(providers, QStringLiteral("CustomURL")));
    QTRY_COMPARE(settings->mapProvider()->rawValue().toString(), QStringLiteral("CustomURL"));
    // The provider's only type is taken with it, and its address field is offered.
    QTRY_COMPARE(settings->mapType()->rawValue().toString(), QStringLiteral("Custom"));
    QQuickItem *types = findVisible(_window(), QStringLiteral("mapTypeCombo"));
    QVERIFY(types);
    QCOMPARE(types->property("count").toInt(), 1);
    // Taken with find and kept, since the same item is checked first as shown and later as hidden.
    QQuickItem *problem = find(_window(), QStringLiteral("mapTypeProblem"));
    QVERIFY(problem);
    QTRY_VERIFY2(problem->isVisible() && problem->property("text").toString().contains(QStringLiteral("access settings")),
                 qPrintable(problem->property("text").toString()));

    QQuickItem *editor = findVisible(_window(), QStringLiteral("factEditor_customURL"));
    QVERIFY(editor);
    // The braces stay in the stored address and are filled in for each tile: zoom 3, column 4, row
    // 2 is asked for as /tile/3/4/2.png.
    const QString url = _tiles.base() + QStringLiteral("/tile/{z}/{x}/{y}.png");
    // The field is searched for inside this editor, because other fact editors have a child named
    // textField too.
    QVERIFY(typeInto(_window(), find(editor, QStringLiteral("textField")), url));
    QTRY_COMPARE(MapProviderSettings::value(MapProviderSettings::CustomURL), url);
    QTRY_VERIFY(!problem->isVisible());
    QVERIFY(_window()->grabWindow().save(_shot(QStringLiteral("flight-map-page"))));

    // The fly view draws the server's tiles.
    QVERIFY(click(_window(), find(_window(), QStringLiteral("viewButton_fly"))));
    QTRY_COMPARE(_window()->property("currentView").toString(), QStringLiteral("fly"));
    auto *map = qobject_cast<ZvtQuickMap *>(find(_window(), QStringLiteral("flightMap")));
    QVERIFY(map);
    // The map's type name is the provider and the type joined by a space, here "CustomURL" and
    // "Custom".
    QTRY_COMPARE(map->activeMapType().name(), QStringLiteral("CustomURL Custom"));
    QVERIFY(!findVisible(_window(), QStringLiteral("mapTypeUnavailable")));
    const QPointF point(map->width() * 0.3, map->height() * 0.3);
    const QPoint scene = map->mapToScene(point).toPoint();
    // Waits for a request before looking at colours, which tells a map that never asked the server
    // from one that asked but did not draw.
    QTRY_VERIFY_WITH_TIMEOUT(!MapViewTest::requestedTiles(_tiles).isEmpty(), ZvtTest::scaledMs(15000));
    // The window is grabbed anew on each poll, and the expected colour is computed again with it,
    // as tiles arrive and are drawn over several frames.
    QTRY_VERIFY2_WITH_TIMEOUT(MapViewTest::sameColor(_window()->grabWindow().pixelColor(scene), MapViewTest::expectedColor(map, point), 10),
                              qPrintable(_window()->grabWindow().pixelColor(scene).name()), ZvtTest::scaledMs(15000));
}

void SettingsPagesScreenTest::unknownMapTypeIsNamed()
{
    // A type kept from elsewhere that the catalogue lacks: named on the page and over the map.
    FlightMapSettings *settings = SettingsManager::instance()->flightMapSettings();
    // Written straight to the settings, since _choose can only pick entries that the lists offer.
    settings->mapProvider()->setRawValue(QStringLiteral("Bing"));
    settings->mapType()->setRawValue(QStringLiteral("Moon"));
    QVERIFY(click(_window(), find(_window(), QStringLiteral("viewButton_fly"))));
    QQuickItem *notice = nullptr;
    QTRY_VERIFY((notice = findVisible(_window(), QStringLiteral("mapTypeUnavailable"))));
    QVERIFY(waitForFrame(_window()));
    QVERIFY(_window()->grabWindow().save(_shot(QStringLiteral("map-type-unavailable"))));

    QVERIFY(_openPage(QStringLiteral("Flight Map")));
    QQuickItem *problem = nullptr;
    QTRY_VERIFY((problem = findVisible(_window(), QStringLiteral("mapTypeProblem"))));
    QVERIFY2(problem->property("text").toString().contains(QStringLiteral("\"Bing Moon\" cannot be shown")),
             qPrintable(problem->property("text").toString()));
    // A type of the list mends it.
    QVERIFY(_choose(findVisible(_window(), QStringLiteral("mapTypeCombo")), QStringLiteral("Road")));
    QTRY_COMPARE(settings->mapType()->rawValue().toString(), QStringLiteral("Road"));
    QTRY_VERIFY(!problem->isVisible());
    QVERIFY(click(_window(), find(_window(), QStringLiteral("viewButton_fly"))));
    QTRY_VERIFY(!findVisible(_window(), QStringLiteral("mapTypeUnavailable")));
    auto *map = qobject_cast<ZvtQuickMap *>(find(_window(), QStringLiteral("flightMap")));
    QTRY_COMPARE(map->activeMapType().name(), QStringLiteral("Bing Road"));
}

void SettingsPagesScreenTest::pageListScrollsToLastPage_data()
{
    QTest::addColumn<QSize>("size");
    QTest::addColumn<int>("theme");
    QTest::newRow("1280x720 light") << QSize(1280, 720) << int(ZvtPalette::Light);
    QTest::newRow("1280x720 dark") << QSize(1280, 720) << int(ZvtPalette::Dark);
    QTest::newRow("1600x1000 light") << QSize(1600, 1000) << int(ZvtPalette::Light);
    QTest::newRow("1600x1000 dark") << QSize(1600, 1000) << int(ZvtPalette::Dark);
}

// Checks the list's scroll bar against its real overflow, then reaches the last page by scrolling,
// and last looks at how a long path fits its field.
void SettingsPagesScreenTest::pageListScrollsToLastPage()
{
    QFETCH(QSize, size);
    QFETCH(int, theme);
    SettingsManager::instance()->appSettings()->indoorPalette()->setRawValue(theme == int(ZvtPalette::Dark) ? 1 : 0);
    _window()->resize(size);
    QTRY_COMPARE(_window()->size(), size);
    QVERIFY(click(_window(), find(_window(), QStringLiteral("viewButton_settings"))));
    QQuickItem *list = nullptr;
    QTRY_VERIFY((list = findVisible(_window(), QStringLiteral("settingsPageList"))));
    QVERIFY(waitForFrame(_window()));
    const QVariantList pages = list->property("model").toList();
    QVERIFY(!pages.isEmpty());
    // The title comes from the list's model, so the case still tests the last page when pages are
    // added or reordered.
    const QString last = pages.constLast().toMap().value(QStringLiteral("title")).toString();
    // Where the list runs below the fold, its bar is shown.
    QQuickItem *bar = find(_window(), QStringLiteral("settingsPageListScrollBar"));
    QVERIFY(bar);
    // The bar must be shown exactly when the rows need more height than the list has: 900 in a
    // list of 600 needs it, 500 does not. At 1600x1000 either result passes as long as the bar
    // agrees.
    const bool overflows = list->property("contentHeight").toDouble() > list->height();
    QCOMPARE(bar->isVisible() && bar->opacity() > 0, overflows);
    if (size.height() == 720) {
        QVERIFY2(overflows, "the list is expected to run below the fold at 1280x720");
    }
    // The row's tag becomes part of the file name, with spaces replaced: "1280x720 dark" is saved
    // as settings-list-1280x720-dark.png.
    QVERIFY(_window()->grabWindow().save(_shot(QStringLiteral("settings-list-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'))));
    QVERIFY2(_openPage(last), qPrintable(last));
    QQuickItem *row = find(_window(), QStringLiteral("settingsPage_") + last);
    // The row needs no null check, as _openPage has just clicked it. One pixel is allowed for
    // rounding: in a list 600 high, a lower edge at 601 passes and one at 602 fails.
    QVERIFY(row->mapToItem(list, QPointF(0, row->height())).y() <= list->height() + 1);
    // The General page's save path shows its end, in the field's width.
    QVERIFY(_openPage(QStringLiteral("General")));
    QQuickItem *path = nullptr;
    QTRY_VERIFY((path = findVisible(_window(), QStringLiteral("factEditor_savePath"))));
    QQuickItem *field = find(path, QStringLiteral("textField"));
    QVERIFY(field && field->isVisible());
    // The field has to start right of the page list and end within the window, so a long path
    // cannot widen it past either.
    QVERIFY(field->mapToScene(QPointF(0, 0)).x() >= list->mapToScene(QPointF(list->width(), 0)).x());
    QVERIFY(field->mapToScene(QPointF(field->width(), 0)).x() <= _window()->width());
    const QString text = field->property("text").toString();
    QVERIFY(!text.isEmpty());
    // A text field scrolls to keep its cursor in view, so a cursor after the last character means
    // the path's end is what shows.
    QCOMPARE(field->property("cursorPosition").toInt(), int(text.size()));
    QVERIFY(_window()->grabWindow().save(_shot(QStringLiteral("general-") + QString::fromLatin1(QTest::currentDataTag()).replace(' ', '-'))));
}

void SettingsPagesScreenTest::pluginPageHasTitle()
{
    QVERIFY(_openPage(QStringLiteral("Limit")));
    QQuickItem *title = nullptr;
    QTRY_VERIFY((title = findVisible(_window(), QStringLiteral("settingsPageTitle"))));
    QCOMPARE(title->property("text").toString(), QStringLiteral("Limit"));
    QVERIFY(waitForFrame(_window()));
    QVERIFY(_window()->grabWindow().save(_shot(QStringLiteral("limit-page"))));
    // A page that shows its own title gets no second one.
    QVERIFY(_openPage(QStringLiteral("Forwarding to Vehicle")));
    // Waits for the page's own content first; otherwise the missing title below could just mean
    // that the page had not loaded yet.
    QTRY_VERIFY(findVisible(_window(), QStringLiteral("mavlinkForwardingSettings")));
    QVERIFY(!findVisible(_window(), QStringLiteral("settingsPageTitle")));
}

ZVT_SCREEN_TEST_MAIN(SettingsPagesScreenTest)

#include "SettingsPagesScreenTest.moc"
