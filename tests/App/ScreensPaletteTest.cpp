// The station's palette on the real window's controls: in the dark and the light theme the toolbar's view
// buttons, the settings page list and the fact editors take the palette's colours (a checked view button the
// highlight), so neither theme leaves the controls' own light defaults on a dark window.
#include "AppSettings.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "ZvtApplication.h"
#include "ZvtPalette.h"
#include "ZvtTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QTemporaryDir>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

using namespace ScreenTest;

class ScreensPaletteTest : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanup();
    void controlsTakeThePalette_data();
    void controlsTakeThePalette();

private:
    QQuickWindow *_window() const { return zvtApp()->mainWindow(); }
    /// The colour drawn just inside the left edge of an item, at mid height: a control's background.
    static QColor _background(const QImage &shot, QQuickItem *item);
    static bool _near(const QColor &a, const QColor &b) {
        return std::abs(a.red() - b.red()) <= 6 && std::abs(a.green() - b.green()) <= 6 && std::abs(a.blue() - b.blue()) <= 6;
    }
};

QColor ScreensPaletteTest::_background(const QImage &shot, QQuickItem *item)
{
    const QPointF point = item->mapToScene(QPointF(3, item->height() / 2));
    return shot.pixelColor(point.toPoint());
}

void ScreensPaletteTest::initTestCase()
{
    QVERIFY(startStation());
}

void ScreensPaletteTest::cleanup()
{
    const QString left = ScreenTest::closeLeftOvers(zvtApp()->mainWindow());
    QVERIFY2(left.isEmpty(), qPrintable(QStringLiteral("left open by the case: ") + left));
}

void ScreensPaletteTest::controlsTakeThePalette_data()
{
    QTest::addColumn<int>("theme");
    QTest::newRow("dark") << int(ZvtPalette::Dark);
    QTest::newRow("light") << int(ZvtPalette::Light);
}

void ScreensPaletteTest::controlsTakeThePalette()
{
    QFETCH(int, theme);
    SettingsManager::instance()->appSettings()->indoorPalette()->setRawValue(theme == int(ZvtPalette::Dark) ? 1 : 0);
    QCOMPARE(int(ZvtPalette::globalTheme()), theme);
    ZvtPalette palette;
    QVERIFY(_window()->setProperty("currentView", QStringLiteral("fly")));

    QQuickItem *fly = find(_window(), QStringLiteral("viewButton_fly"));
    QQuickItem *settings = find(_window(), QStringLiteral("viewButton_settings"));
    QVERIFY(fly && settings);
    QTRY_VERIFY(fly->property("checked").toBool());
    // The button's text colour as the control resolves it, and the drawn backgrounds.
    QTRY_COMPARE(settings->property("palette").value<QObject *>()->property("buttonText").value<QColor>(), palette.buttonText());
    QImage shot;
    QTRY_VERIFY(_near(_background(shot = _window()->grabWindow(), settings), palette.button()));
    QVERIFY2(_near(_background(shot, fly), palette.buttonHighlight()), qPrintable(_background(shot, fly).name()));
    const QString tag = QString::fromLatin1(QTest::currentDataTag());
    QVERIFY(shot.save(QStringLiteral("ScreensPaletteTest-fly-%1.png").arg(tag)));

    // The settings view: the page list's delegates and the fact editors' fields.
    QVERIFY(click(_window(), settings));
    QQuickItem *page = nullptr;
    QTRY_VERIFY((page = findVisible(_window(), QStringLiteral("settingsPage_Fly View"))));
    QVERIFY(click(_window(), page));
    QQuickItem *editor = nullptr;
    QTRY_VERIFY((editor = findVisible(_window(), QStringLiteral("factEditor_maxGoToLocationDistance"))));
    auto *field = editor->findChild<QQuickItem *>(QStringLiteral("textField"));
    QVERIFY(field);
    QTest::qWait(300);
    shot = _window()->grabWindow();
    QVERIFY2(_near(shot.pixelColor(field->mapToScene(QPointF(field->width() / 2, 3)).toPoint()), palette.windowShade()),
             qPrintable(shot.pixelColor(field->mapToScene(QPointF(field->width() / 2, 3)).toPoint()).name()));
    QCOMPARE(field->property("color").value<QColor>(), palette.text());
    QVERIFY(_near(_background(shot, page), palette.buttonHighlight()));
    QVERIFY(shot.save(QStringLiteral("ScreensPaletteTest-settings-%1.png").arg(tag)));
    QVERIFY(click(_window(), fly));
}

ZVT_SCREEN_TEST_MAIN(ScreensPaletteTest)

#include "ScreensPaletteTest.moc"
