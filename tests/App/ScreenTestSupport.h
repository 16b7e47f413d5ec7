#pragma once

// Finding and pressing items of a real window in screen tests: by object name through the whole item tree
// (delegates, loaders and popups under the overlay included), with mouse events as a user gives them.
#include "AppSettings.h"
#include "AutoConnectSettings.h"
#include "Fact.h"
#include "LinkManager.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "SettingsManager.h"
#include "ZvtAppServices.h"
#include "ZvtApplication.h"
#include "ZvtFrameWait.h"
#include "ZvtLocalServices.h"
#include "ZvtTestSupport.h"
#include "ZvtUdpAutoConnect.h"

#include <QtCore/QDir>
#include <QtCore/QElapsedTimer>
#include <QtCore/QFileInfo>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QTemporaryDir>
#include <QtGui/QWheelEvent>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

#include <algorithm>
#include <cstring>

namespace ScreenTest {

/// Saves the window as it stands in the dark and the light palette at 1280x720 and 1600x1000, as
/// "<name>-<dark|light>-<w>x<h>.png" in the working directory, for a look at a changed screen; the palette and
/// the size are put back. False when a shot could not be saved.
inline bool saveLookShots(QQuickWindow *window, const QString &name)
{
    Fact *indoor = SettingsManager::instance()->appSettings()->indoorPalette();
    const QVariant palette = indoor->rawValue();
    const QSize size = window->size();
    bool saved = true;
    for (const int dark : {1, 0}) {
        indoor->setRawValue(dark);
        for (const QSize &shot : {QSize(1280, 720), QSize(1600, 1000)}) {
            window->resize(shot);
            QTest::qWait(200);
            saved = window->grabWindow().save(QStringLiteral("%1-%2-%3x%4.png").arg(name, dark ? QStringLiteral("dark") : QStringLiteral("light"))
                                                  .arg(shot.width()).arg(shot.height())) && saved;
        }
    }
    indoor->setRawValue(palette);
    window->resize(size);
    QTest::qWait(200);
    return saved;
}

/// Every item in the item tree below root, root included, for which the test holds.
template<typename Test>
QList<QQuickItem *> itemsWhere(QQuickItem *root, Test test)
{
    QList<QQuickItem *> found;
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if (test(item)) {
            found.append(item);
        }
        pending.append(item->childItems());
    }
    return found;
}

/// Every item of this object name in the item tree below root, root included.
inline QList<QQuickItem *> items(QQuickItem *root, const QString &name)
{
    return itemsWhere(root, [&name](const QQuickItem *item) { return item->objectName() == name; });
}

/// Every item of this object name in the window's item tree.
inline QList<QQuickItem *> items(QQuickWindow *window, const QString &name)
{
    return items(window->contentItem(), name);
}

template<typename T = QQuickItem>
T *find(QQuickWindow *window, const QString &name)
{
    const QList<QQuickItem *> found = items(window, name);
    return found.isEmpty() ? nullptr : qobject_cast<T *>(found.first());
}

/// The first item of this object name below root.
template<typename T = QQuickItem>
T *find(QQuickItem *root, const QString &name)
{
    const QList<QQuickItem *> found = root ? items(root, name) : QList<QQuickItem *>();
    return found.isEmpty() ? nullptr : qobject_cast<T *>(found.first());
}

/// The first item of this name that is on screen (visible, with a width).
inline QQuickItem *findVisible(QQuickWindow *window, const QString &name)
{
    for (QQuickItem *item : items(window, name)) {
        if (item->isVisible() && item->width() > 0) {
            return item;
        }
    }
    return nullptr;
}

/// The source of the icon a control (a button, a delegate) draws, once it has loaded and shows with a size; an
/// empty URL while it has none, or one that failed to load.
inline QUrl shownIconSource(QQuickItem *control)
{
    const QList<QQuickItem *> images = control ? itemsWhere(control, [](QQuickItem *item) {
        return item->inherits("QQuickIconImage") && item->isVisible() && item->width() > 0 && item->height() > 0
               && item->property("status").toInt() == 1; // Image.Ready
    }) : QList<QQuickItem *>();
    return images.isEmpty() ? QUrl() : images.first()->property("source").toUrl();
}

/// The scene position of a point given in fractions of the item's size.
inline QPoint scenePoint(const QQuickItem *item, double fx = 0.5, double fy = 0.5)
{
    return item->mapToScene(QPointF(item->width() * fx, item->height() * fy)).toPoint();
}

/// Waits until the window has drawn a frame begun after this call: its layouts have run, so items stand where a
/// user sees them. The first frame swapped may be one the render thread had already started (its items laid out
/// before the last change), so the wait asks for one more. A frame comes once the window's thread is free: a page
/// that works on it for half a second here (a chart plotted again) keeps it for several seconds on a loaded machine.
/// Each frame may take up to timeoutMs.
inline bool waitForFrame(QQuickWindow *window, int timeoutMs = ZvtTest::scaledMs(20000))
{
    for (int frame = 0; frame < 2; ++frame) {
        if (!ZvtTest::swapAfter(window, timeoutMs, [window] { window->update(); })) {
            return false;
        }
    }
    return true;
}

/// Whether the item stands in a popup, above everything of the window's own content.
inline bool inPopup(const QQuickItem *item)
{
    for (; item; item = item->parentItem()) {
        const char *className = item->metaObject()->className();
        if (std::strstr(className, "QQuickOverlay") || std::strstr(className, "QQuickPopupItem")) {
            return true;
        }
    }
    return false;
}

/// The first shown texts below root (three at most), for a failure message.
inline QString firstTexts(QQuickItem *root)
{
    QStringList texts;
    QList<QQuickItem *> pending{root};
    while (!pending.isEmpty() && texts.size() < 3) {
        QQuickItem *item = pending.takeFirst();
        const QString text = item->property("text").toString();
        if (item->isVisible() && !text.isEmpty()) {
            texts.append(text.left(80));
        }
        pending.append(item->childItems());
    }
    return texts.join(QLatin1String(" | "));
}

inline bool isPopupItem(const QQuickItem *item)
{
    return std::strstr(item->metaObject()->className(), "QQuickPopupItem") != nullptr;
}

inline bool isBanner(const QQuickItem *item)
{
    return item->objectName() == QLatin1String("banner") || item->objectName() == QLatin1String("criticalBanner");
}

/// A shown popup or banner as a failure message names it: its (popup's) object name and first texts.
inline QString describeOverlay(QQuickItem *item)
{
    const QString name = item->objectName().isEmpty() && item->parent() ? item->parent()->objectName() : item->objectName();
    return QStringLiteral("%1 \"%2\"").arg(name.isEmpty() ? QStringLiteral("popup") : name, firstTexts(item));
}

/// The shown popups' items (dialogs, menus, drawers, under the window's overlay) and the shown banners.
inline QList<QQuickItem *> shownOverlays(QQuickWindow *window)
{
    QList<QQuickItem *> shown;
    QList<QQuickItem *> pending{window->contentItem()};
    while (!pending.isEmpty()) {
        QQuickItem *item = pending.takeFirst();
        if ((isPopupItem(item) || isBanner(item)) && item->isVisible()) {
            shown.append(item);
            continue;
        }
        pending.append(item->childItems());
    }
    return shown;
}

/// What stands over the window's content, for a test's failure message: the shown popups with their first
/// texts, and the shown banners' texts.
inline QString describeOverlays(QQuickWindow *window)
{
    QStringList shown;
    for (QQuickItem *item : shownOverlays(window)) {
        shown.append(describeOverlay(item));
    }
    return shown.isEmpty() ? QStringLiteral("nothing over the content") : shown.join(QLatin1String("; "));
}

/// Closes the station's message banners that stand over the item's centre, as a user does before pressing what
/// they hide (a press on a banner only closes it); a banner that is the item or holds it stays, and a popup
/// stands above them.
inline bool clearBannersOver(QQuickWindow *window, QQuickItem *item)
{
    if (inPopup(item)) {
        return true;
    }
    // The waits below run events: a list that makes its rows anew meanwhile deletes the item.
    const QPointer<QQuickItem> shown(item);
    for (const QString &name : {QStringLiteral("banner"), QStringLiteral("criticalBanner")}) {
        if (!shown) {
            return false;
        }
        QQuickItem *banner = find(window, name);
        if (!banner || !banner->isVisible() || banner == item || banner->isAncestorOf(item)) {
            continue;
        }
        const QPoint point = scenePoint(item);
        const auto covers = [banner, point]() {
            return banner->isVisible() && banner->contains(banner->mapFromScene(point));
        };
        if (!covers()) {
            continue;
        }
        // A click takes the banner's message away; one that came meanwhile shows next and is taken away too.
        for (int message = 0; message < 5 && covers(); ++message) {
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, point);
            (void)QTest::qWaitFor([banner]() { return !banner->isVisible(); }, ZvtTest::scaledMs(1000));
        }
        if (covers() || !waitForFrame(window)) {
            return false;
        }
    }
    return true;
}

/// Clicks the centre of an item with the left button, once the window shows it where it stands; false when it
/// is not on screen.
inline bool click(QQuickWindow *window, QQuickItem *item)
{
    // The waits run events: a list that makes its rows anew meanwhile deletes the item, and the click fails.
    const QPointer<QQuickItem> shown(item);
    const auto showing = [&shown]() { return shown && shown->isVisible(); };
    const QString name = item ? item->objectName() : QString();
    const auto why = [&name, &shown](const char *reason) {
        ZvtTest::note(QStringLiteral("click on \"%1\": %2").arg(name, shown ? QLatin1String(reason) : QLatin1String("the item is gone")));
        return false;
    };
    if (!showing()) {
        return item ? why("the item is hidden") : false;
    }
    if (!waitForFrame(window)) {
        return why("the window drew no frame");
    }
    if (!showing()) {
        return why("the item hid before the click");
    }
    if (!clearBannersOver(window, shown)) {
        return why("a banner over it stayed");
    }
    if (!showing()) {
        return why("the item hid before the click");
    }
    QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, scenePoint(shown));
    return true;
}

/// Opens a combo box with a click and clicks its entry of that text, once its list has scrolled there; false
/// when the box or the entry does not show.
inline bool chooseInCombo(QQuickWindow *window, QQuickItem *combo, const QString &text)
{
    if (!combo || !click(window, combo)) {
        return false;
    }
    QQuickItem *entry = nullptr;
    int index = -1;
    QQuickItem *list = nullptr;
    // The popup opens, and its list is made, a frame or more after the click.
    const auto open = [&]() {
        QObject *popup = combo->property("popup").value<QObject *>();
        index = combo->property("model").toStringList().indexOf(text);
        list = popup && popup->property("opened").toBool() ? popup->property("contentItem").value<QQuickItem *>() : nullptr;
        return index >= 0 && list != nullptr;
    };
    const auto why = [&text, combo](const QString &reason) {
        ZvtTest::note(QStringLiteral("choosing \"%1\" in \"%2\": %3").arg(text, combo->objectName(), reason));
        return false;
    };
    bool opened = QTest::qWaitFor(open, ZvtTest::scaledMs(10000));
    QObject *shownPopup = combo->property("popup").value<QObject *>();
    if (!opened && index >= 0 && !(shownPopup && shownPopup->property("visible").toBool())) {
        // The click opened nothing (as a user sees it: the list never showed): the user clicks again.
        (void)why(QStringLiteral("the click opened no list; clicked again"));
        opened = click(window, combo) && QTest::qWaitFor(open, ZvtTest::scaledMs(10000));
    }
    if (!opened) {
        return why(index < 0 ? QStringLiteral("the list has no such entry: ") + combo->property("model").toStringList().join(QLatin1Char(','))
                             : QStringLiteral("its list did not open"));
    }
    if (!QMetaObject::invokeMethod(list, "positionViewAtIndex", Q_ARG(int, index), Q_ARG(int, 0))) {
        return why(QStringLiteral("its list could not scroll"));
    }
    const bool shown = QTest::qWaitFor([&]() {
        const QList<QQuickItem *> found = itemsWhere(list, [&text](QQuickItem *item) {
            return item->isVisible() && item->property("text").toString() == text && item->inherits("QQuickItemDelegate");
        });
        entry = found.isEmpty() ? nullptr : found.first();
        return entry != nullptr;
    }, ZvtTest::scaledMs(3000));
    if (!shown) {
        QObject *popup = combo->property("popup").value<QObject *>();
        return why(QStringLiteral("the entry did not show in its list of %1 rows (the list %2)")
                       .arg(list->property("count").toInt())
                       .arg(popup && popup->property("opened").toBool() ? QLatin1String("open") : QLatin1String("closed again")));
    }
    if (!waitForFrame(window)) {
        return why(QStringLiteral("the window drew no frame"));
    }
    QObject *popup = combo->property("popup").value<QObject *>();
    if (!popup || !popup->property("opened").toBool()) {
        return why(QStringLiteral("its list closed before the click (over the content: %1)").arg(describeOverlays(window)));
    }
    return click(window, entry);
}

/// Clicks a text field, replaces its text by typing, and ends with Return; false when it took no focus.
inline bool typeInto(QQuickWindow *window, QQuickItem *field, const QString &text)
{
    if (!click(window, field) || !QTest::qWaitFor([field]() { return field->hasActiveFocus(); }, 5000)) {
        return false;
    }
    QTest::keyClick(window, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(window, Qt::Key_Delete);
    for (const QChar c : text) {
        QTest::keyClick(window, c.toLatin1());
    }
    QTest::keyClick(window, Qt::Key_Return);
    return true;
}

/// Chooses a file, or for a folder dialog the folder, in an opened station file dialog (ZvtFileDialog) as a user
/// does: the dialog is taken to the folder (where the user walks with "Up" and the folder rows), the file's name is
/// typed with Return, or "Select" clicked; false when the dialog did not open or stayed.
inline bool shootSizesAndPalettes(QQuickWindow *window, const QString &tag);

inline bool chooseFile(QQuickWindow *window, QObject *fileDialog, const QString &path)
{
    const auto note = [](const QString &why) {
        ZvtTest::note(QStringLiteral("file dialog: ") + why);
        return false;
    };
    if (!fileDialog || !QTest::qWaitFor([fileDialog] { return fileDialog->property("opened").toBool(); }, ZvtTest::scaledMs(5000))) {
        return note(QStringLiteral("no opened dialog"));
    }
    const bool folders = fileDialog->property("fileMode").toInt() == fileDialog->property("selectFolder").toInt();
    const QFileInfo file(path);
    if (!fileDialog->setProperty("folder", folders ? file.absoluteFilePath() : file.absolutePath()) || !waitForFrame(window)) {
        return note(QStringLiteral("the folder was not shown"));
    }
    (void)shootSizesAndPalettes(window, fileDialog->objectName());
    if (folders) {
        if (!click(window, find(fileDialog->property("footer").value<QQuickItem *>(), QStringLiteral("fileDialogAccept")))) {
            return note(QStringLiteral("no accept button"));
        }
    } else if (!typeInto(window, find(fileDialog->property("contentItem").value<QQuickItem *>(), QStringLiteral("fileDialogName")),
                         file.fileName())) {
        return note(QStringLiteral("no name field"));
    }
    if (!QTest::qWaitFor([fileDialog] { return !fileDialog->property("visible").toBool(); }, ZvtTest::scaledMs(5000))) {
        auto *error = find(fileDialog->property("contentItem").value<QQuickItem *>(), QStringLiteral("fileDialogError"));
        return note(QStringLiteral("the dialog stayed: ") + (error ? error->property("text").toString() : QString()));
    }
    return true;
}

/// Accepts the edition's start-up disclaimer when it shows, as a user does; false when it stays.
inline bool acceptDisclaimer(QQuickWindow *window)
{
    QObject *accept = window->findChild<QObject *>(QStringLiteral("disclaimerAccept"));
    if (!accept) {
        return true;
    }
    (void)QMetaObject::invokeMethod(accept, "clicked");
    return QTest::qWaitFor([window]() { return !window->findChild<QObject *>(QStringLiteral("disclaimerDialog")); });
}

/// Accepts the disclaimer and closes the message dialogs on screen, as a user acknowledges them; false when the
/// window has no message dialog.
inline bool dismissMessages(QQuickWindow *window)
{
    if (!acceptDisclaimer(window)) {
        return false;
    }
    QObject *messages = window->findChild<QObject *>(QStringLiteral("messageDialog"));
    while (messages && messages->property("visible").toBool()) {
        if (!QMetaObject::invokeMethod(messages, "accept")) {
            return false;
        }
        QTest::qWait(300);
    }
    return messages != nullptr;
}

/// One notch of the mouse wheel at a point of the window, as a user turns it. Each notch has a later time stamp
/// than the one before: a list drops a notch that comes at no time after the last. False when no frame followed.
inline bool turnWheel(QQuickWindow *window, const QPointF &at, int delta)
{
    static QElapsedTimer clock;
    static qint64 last = 0;
    if (!clock.isValid()) {
        clock.start();
    }
    last = qMax(last + 20, clock.elapsed() + 1000);
    QWheelEvent wheel(at, window->mapToGlobal(at), QPoint(), QPoint(0, delta), Qt::NoButton, Qt::NoModifier,
                      Qt::NoScrollPhase, false);
    wheel.setTimestamp(ulong(last));
    QCoreApplication::sendEvent(window, &wheel);
    return waitForFrame(window);
}

/// Scrolls the list or page that holds the item with the mouse wheel, as a user does, until the item shows whole;
/// a message shown meanwhile is acknowledged first. False when it does not come into view.
inline bool scrollIntoView(QQuickWindow *window, QQuickItem *item)
{
    // A message the station showed meanwhile (a vehicle's missing parameters) is acknowledged first.
    QObject *messages = window->findChild<QObject *>(QStringLiteral("messageDialog"));
    if (messages && messages->property("visible").toBool() && !dismissMessages(window)) {
        return false;
    }
    QQuickItem *flickable = item->parentItem();
    while (flickable && !flickable->inherits("QQuickFlickable")) {
        flickable = flickable->parentItem();
    }
    const auto shown = [&]() {
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QRectF view = flickable ? flickable->mapRectToScene(QRectF(0, 0, flickable->width(), flickable->height()))
                                      : QRectF(QPointF(0, 0), window->size());
        return view.contains(rect) && QRectF(QPointF(0, 0), window->size()).contains(rect);
    };
    // The mouse wheel over the list or page, as a user scrolls it, until the item stands in it.
    for (int turn = 0; flickable && turn < 100 && !shown(); ++turn) {
        const QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
        const QPointF centre = flickable->mapToScene(QPointF(flickable->width() / 2, flickable->height() / 2));
        const int delta = rect.center().y() > centre.y() ? -120 : 120;
        if (!turnWheel(window, centre, delta)) {
            return false;
        }
    }
    return shown();
}

/// Waits until two frames show the item at the same place (a drawer that slides in has stopped).
inline bool waitStill(QQuickWindow *window, QQuickItem *item)
{
    // A drawer slides in: the item stands where it is pressed once two frames show it at the same place.
    QPointF last(-1e9, -1e9);
    return QTest::qWaitFor([&]() {
        if (!waitForFrame(window)) {
            return false;
        }
        const QPointF now = item->mapToScene(QPointF(0, 0));
        const bool still = now == last;
        last = now;
        return still;
    }, ZvtTest::scaledMs(5000));
}

/// Clicks the shown item of this name once it stands still, scrolled into its list or page first.
inline bool clickVisible(QQuickWindow *window, const QString &name)
{
    QQuickItem *item = nullptr;
    return QTest::qWaitFor([&]() { return (item = findVisible(window, name)); }, ZvtTest::scaledMs(5000))
           && waitStill(window, item) && scrollIntoView(window, item) && click(window, item);
}

/// Wheels the list of this object name, as a user does, down to its end and then up to its start, until it has
/// made the entry of this name (a list makes the entries near its view only); false when no entry comes.
inline bool wheelListTo(QQuickWindow *window, const QString &listName, const QString &entryName)
{
    QQuickItem *list = findVisible(window, listName);
    if (!list) {
        return false;
    }
    const QPointF centre = list->mapToScene(QPointF(list->width() / 2, list->height() / 2));
    for (const int delta : {-120, 120}) {
        const char *end = delta < 0 ? "atYEnd" : "atYBeginning";
        for (int turn = 0; turn < 100 && !findVisible(window, entryName) && !list->property(end).toBool(); ++turn) {
            if (!turnWheel(window, centre, delta)) {
                return false;
            }
        }
    }
    return findVisible(window, entryName) != nullptr;
}

/// Opens the settings page of this title through the toolbar and the page list, as a user does.
inline bool openSettingsPage(QQuickWindow *window, const QString &title)
{
    const auto why = [&title](const char *reason) {
        ZvtTest::note(QStringLiteral("opening the settings page \"%1\": %2").arg(title, QLatin1String(reason)));
        return false;
    };
    if (!clickVisible(window, QStringLiteral("viewButton_settings"))) {
        return why("the settings button could not be clicked");
    }
    // The view changes at the click; a pop-up that opened just then takes the click instead: the user, seeing
    // the view unchanged, clicks again once it is gone.
    const auto onSettings = [window]() { return window->property("currentView").toString() == QLatin1String("settings"); };
    if (!QTest::qWaitFor(onSettings, ZvtTest::scaledMs(5000))) {
        QStringList shown;
        for (QQuickItem *item : shownOverlays(window)) {
            shown << (item->parent() ? item->parent()->objectName() : QString()) + QLatin1Char('/') + item->objectName();
        }
        (void)why(qPrintable(QStringLiteral("the click left the view at \"%1\" (over it: %2); clicked again")
                                 .arg(window->property("currentView").toString(), shown.join(QLatin1String(", ")))));
        if (!dismissMessages(window) || !clickVisible(window, QStringLiteral("viewButton_settings"))
            || !QTest::qWaitFor(onSettings, ZvtTest::scaledMs(5000))) {
            return why("the settings view did not come");
        }
    }
    // The settings view is made when it is first shown: its page list comes a while after the click (with its
    // pages' QML compiled for the first time in a fresh tree, and the machine busy, many seconds).
    if (!QTest::qWaitFor([window]() { return findVisible(window, QStringLiteral("settingsPageList")) != nullptr; },
                         ZvtTest::scaledMs(40000))) {
        QQuickItem *list = find(window, QStringLiteral("settingsPageList"));
        const QString shown = list ? QStringLiteral("%1, %2 px wide").arg(list->isVisible() ? QLatin1String("shown") : QLatin1String("hidden"))
                                         .arg(list->width())
                                   : QStringLiteral("not made");
        return why(qPrintable(QStringLiteral("the settings view's page list did not show (the view \"%1\", the list %2, over it: %3)")
                                  .arg(window->property("currentView").toString(), shown, describeOverlays(window))));
    }
    if (!findVisible(window, QStringLiteral("settingsPage_") + title)
        && !wheelListTo(window, QStringLiteral("settingsPageList"), QStringLiteral("settingsPage_") + title)) {
        return why("the page is not in the list");
    }
    if (!clickVisible(window, QStringLiteral("settingsPage_") + title)) {
        return why("its entry could not be clicked");
    }
    if (!QTest::qWaitFor([window, &title]() {
            QQuickItem *page = findVisible(window, QStringLiteral("settingsPage_") + title);
            return page && page->property("highlighted").toBool();
        }, ZvtTest::scaledMs(5000))) {
        return why("its entry was not chosen");
    }
    return true;
}

/// The shown popup (a dialog or panel) of this object name, or null.
inline QObject *shownPopup(QQuickWindow *window, const QString &name)
{
    for (QQuickItem *item : shownOverlays(window)) {
        if (isPopupItem(item) && item->parent() && item->parent()->objectName() == name) {
            return item->parent();
        }
    }
    return nullptr;
}

/// Clicks the button of this text in the shown dialog of this object name, as a user answers it, and waits until
/// the dialog has closed (a message dialog may open again with the next message); false when no such dialog or
/// button showed, or the dialog stayed.
inline bool answerDialog(QQuickWindow *window, const QString &dialogName, const QString &button)
{
    QObject *dialog = nullptr;
    if (!QTest::qWaitFor([&]() { return (dialog = shownPopup(window, dialogName)) && dialog->property("opened").toBool(); },
                         ZvtTest::scaledMs(5000))) {
        return false;
    }
    auto *footer = dialog->property("footer").value<QQuickItem *>();
    const auto isButton = [&button](const QQuickItem *item) {
        return item->isVisible() && item->property("text").toString() == button;
    };
    const QList<QQuickItem *> buttons = footer ? itemsWhere(footer, isButton) : QList<QQuickItem *>();
    QSignalSpy closed(dialog, SIGNAL(closed()));
    return !buttons.isEmpty() && click(window, buttons.first()) && (!closed.isEmpty() || closed.wait(ZvtTest::scaledMs(5000)));
}

/// Waits until the message dialog shows a message with this text and acknowledges it with OK, as a user does;
/// false when no such message showed.
inline bool acknowledgeMessage(QQuickWindow *window, const QString &text)
{
    QObject *shown = window->findChild<QObject *>(QStringLiteral("messageText"));
    return shown
           && QTest::qWaitFor([&]() {
                  return shownPopup(window, QStringLiteral("messageDialog")) && shown->property("text").toString().contains(text);
              }, ZvtTest::scaledMs(5000))
           && answerDialog(window, QStringLiteral("messageDialog"), QStringLiteral("OK"));
}

/// Clicks beside the shown popup of this object name, on the toolbar's connection label (which takes no click), as
/// a user closes a panel by pressing outside it, and waits until the popup has closed; false when it was not
/// shown or stayed.
inline bool closeByPressOutside(QQuickWindow *window, const QString &name)
{
    const QPointer<QObject> popup = shownPopup(window, name);
    return popup && click(window, findVisible(window, QStringLiteral("connectionState")))
           && QTest::qWaitFor([&popup]() { return !popup || !popup->property("visible").toBool(); }, ZvtTest::scaledMs(5000));
}

/// The part of the item that shows in the scene: cut by every clipping item above it.
inline QRectF shownRect(const QQuickItem *item)
{
    QRectF rect = item->mapRectToScene(QRectF(0, 0, item->width(), item->height()));
    for (const QQuickItem *parent = item->parentItem(); parent; parent = parent->parentItem()) {
        if (parent->clip()) {
            rect &= parent->mapRectToScene(QRectF(0, 0, parent->width(), parent->height()));
        }
    }
    return rect;
}

/// Where the main toolbar's shown items end on the right, in scene pixels (past the window's width when cut off).
inline qreal toolbarEnd(QQuickWindow *window)
{
    QQuickItem *toolbar = findVisible(window, QStringLiteral("mainToolBar"));
    qreal right = 0;
    const auto shown = [](const QQuickItem *i) { return i->isVisible() && i->width() > 0 && i->opacity() > 0; };
    for (const QQuickItem *item : toolbar ? itemsWhere(toolbar, shown) : QList<QQuickItem *>()) {
        right = qMax(right, shownRect(item).right());
    }
    return right;
}

/// Whether the item is a banner or a tool tip's popup: both go by themselves, and the vehicle may bring a banner
/// at any time.
inline bool isPassing(const QQuickItem *item)
{
    return isBanner(item) || (isPopupItem(item) && item->parent() && item->parent()->inherits("QQuickToolTip"));
}

/// Closes what a test case left over the window, as its cleanup does: every shown popup (a dialog, panel, menu or
/// drawer; the message dialog's queue one after another), every shown platform dialog, then the tool tips and
/// the message banners (a banner by a click, as a user closes it), waiting until each is gone. Returns what
/// stood there besides tips and banners, empty when nothing did; the tips and banners go into a note.
inline QString closeLeftOvers(QQuickWindow *window)
{
    QStringList closed;
    // A closed message dialog shows the next queued message: rounds until nothing stands, a few at most.
    for (int round = 0; round < 20; ++round) {
        QList<QPointer<QObject>> closing;
        for (QQuickItem *item : shownOverlays(window)) {
            if (!isPassing(item)) {
                closed.append(describeOverlay(item));
                closing.append(item);
                (void)QMetaObject::invokeMethod(item->parent(), "close");
            }
        }
        for (QObject *dialog : window->findChildren<QObject *>()) {
            if (dialog->inherits("QQuickAbstractDialog") && dialog->property("visible").toBool()) {
                closed.append(QStringLiteral("%1 (%2)").arg(dialog->objectName(), QLatin1String(dialog->metaObject()->className())));
                closing.append(dialog);
                (void)QMetaObject::invokeMethod(dialog, "close");
            }
        }
        if (closing.isEmpty()) {
            break;
        }
        const auto gone = [&closing]() {
            return std::all_of(closing.cbegin(), closing.cend(),
                               [](const QPointer<QObject> &o) { return !o || !o->property("visible").toBool(); });
        };
        if (!QTest::qWaitFor(gone, ZvtTest::scaledMs(5000))) {
            closed.append(QStringLiteral("(still open after close)"));
            break;
        }
    }
    QStringList passed;
    for (QQuickItem *item : shownOverlays(window)) {
        if (!isPassing(item)) {
            continue;
        }
        passed.append(describeOverlay(item));
        if (isBanner(item)) {
            QTest::mouseClick(window, Qt::LeftButton, Qt::NoModifier, scenePoint(item));
        } else {
            (void)QMetaObject::invokeMethod(item->parent(), "close");
        }
        if (!QTest::qWaitFor([item]() { return !item->isVisible(); }, ZvtTest::scaledMs(5000))) {
            passed.append(QStringLiteral("(still shown)"));
        }
    }
    if (!passed.isEmpty()) {
        ZvtTest::note(QStringLiteral("%1: closed the banners and tips left shown: %2")
                          .arg(QLatin1String(QTest::currentTestFunction()), passed.join(QLatin1String("; "))));
    }
    return closed.join(QLatin1String("; "));
}

/// Whether the station about to start in this process opens the UDP auto-connect link (ZvtUdpAutoConnect.h);
/// before zvtApp()->init(). The screen tests' main asks for none.
inline void useUdpAutoConnect(ZvtTest::UdpAutoConnect udp)
{
    ZvtTest::useUdpAutoConnect(ZvtAppServices::settingsFilePath(), udp);
}

/// Whether a link of the station is its UDP auto-connect link.
inline bool hasUdpAutoConnectLink()
{
    const QList<SharedLinkInterfacePtr> links = LinkManager::instance()->links();
    return std::any_of(links.cbegin(), links.cend(), [](const SharedLinkInterfacePtr &link) {
        const SharedLinkConfigurationPtr config = link->linkConfiguration();
        return config && config->name() == QLatin1String(LinkManager::udpAutoConnectLinkName);
    });
}

/// Starts the station in a shown window of this size and acknowledges the disclaimer and the start-up messages
/// (no desktop secret store here) as a user would; the window, or null when there is none. The station opens
/// the UDP auto-connect link only when the test asks for it (a test of that link).
inline QQuickWindow *startStation(const QSize &size = QSize(1280, 800), ZvtTest::UdpAutoConnect udp = ZvtTest::UdpAutoConnect::Off)
{
    useUdpAutoConnect(udp);
    zvtApp()->init();
    const bool udpWanted = udp == ZvtTest::UdpAutoConnect::On;
    if (SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->rawValue().toBool() != udpWanted) {
        qWarning() << "The station did not take the UDP auto-connect setting" << udpWanted;
        return nullptr;
    }
    QQuickWindow *window = zvtApp()->mainWindow();
    if (!window) {
        return nullptr;
    }
    window->resize(size);
    if (!QTest::qWaitForWindowExposed(window)) {
        return nullptr;
    }
    QTest::qWait(1000);
    if (!udpWanted && hasUdpAutoConnectLink()) {
        qWarning() << "The station opened the UDP auto-connect link";
        return nullptr;
    }
    return dismissMessages(window) ? window : nullptr;
}

/// Takes the station off the UDP auto-connect port and closes its links: several stations on this machine share that
/// port, and what another test's vehicle sends there can reach this one. False when a link or a vehicle stayed.
inline bool closeStationLinks()
{
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    LinkManager *links = LinkManager::instance();
    for (const SharedLinkInterfacePtr &link : links->links()) {
        if (const SharedLinkConfigurationPtr config = link->linkConfiguration()) {
            links->removeConfiguration(config.get());
        }
    }
    return QTest::qWaitFor([links]() { return links->links().isEmpty() && MultiVehicleManager::instance()->vehicles()->count() == 0; },
                           ZvtTest::scaledMs(5000));
}

/// For a look by eye, when ZVT_SHOT_DIR names a folder: the window at 1280x720 and 1600x1000 in the light and
/// the dark palette, as "<tag>-<width>-<palette>.png"; the size and palette are put back. False when a shot failed.
inline bool shootSizesAndPalettes(QQuickWindow *window, const QString &tag)
{
    const QString dir = qEnvironmentVariable("ZVT_SHOT_DIR");
    if (dir.isEmpty()) {
        return true;
    }
    Fact *indoor = SettingsManager::instance()->appSettings()->indoorPalette();
    const QVariant keptPalette = indoor->rawValue();
    const QSize keptSize = window->size();
    bool saved = true;
    for (const QSize &size : {QSize(1280, 720), QSize(1600, 1000)}) {
        window->resize(size);
        for (int dark : {0, 1}) {
            indoor->setRawValue(dark);
            QTest::qWait(300);
            saved = waitForFrame(window) && saved
                    && window->grabWindow().save(QDir(dir).filePath(
                        QStringLiteral("%1-%2-%3.png").arg(tag).arg(size.width()).arg(dark ? "dark" : "light")));
        }
    }
    indoor->setRawValue(keptPalette);
    window->resize(keptSize);
    return waitForFrame(window) && saved;
}

} // namespace ScreenTest

// The main function of a screen test: a fresh home, the station's application object (its window stays after
// a close) without the UDP auto-connect link, the outside hosts on this machine and the test run.
#define ZVT_SCREEN_TEST_MAIN(TestClass)                                                                            \
    int main(int argc, char *argv[])                                                                               \
    {                                                                                                              \
        QTemporaryDir home;                                                                                        \
        ZvtTest::useHome(home.path());                                                                             \
        ZvtApplication app(argc, argv, false);                                                                     \
        ZvtTest::useLogRules();                                                                                    \
        app.setQuitOnLastWindowClosed(false);                                                                      \
        ScreenTest::useUdpAutoConnect(ZvtTest::UdpAutoConnect::Off);                                               \
        const ZvtLocalServices services;                                                                           \
        TestClass test;                                                                                            \
        const int result = ZvtTest::exec(&test, argc, argv);                                                       \
        app.shutdown();                                                                                            \
        return result;                                                                                             \
    }
