#pragma once

// The edition's setup pages in the station's window against one simulated ArduPilot vehicle at a time: the
// vehicle connected with its options, a page opened from the setup view, and the QML warnings of the pages
// collected so that a test fails on them.

#include "AutoConnectSettings.h"
#include "LinkManager.h"
#include "ParameterManager.h"
#include "ScreenTestSupport.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "VehicleTestSupport.h"
#include "ZvtApplication.h"
#include "ZvtSimVehicle.h"
#include "ZvtTestSupport.h"

#include <QtCore/QMutex>

#include <algorithm>
#include <QtCore/QStringList>
#include <QtQuick/QQuickWindow>
#include <QtTest/QtTest>

namespace SetupPageSupport {

inline QStringList &pageWarnings()
{
    static QStringList warnings;
    return warnings;
}

inline QtMessageHandler &previousHandler()
{
    static QtMessageHandler handler = nullptr;
    return handler;
}

/// Keeps the warnings that name the edition's setup pages, its copies of core pages or its widgets.
inline void collectPageWarnings(QtMsgType type, const QMessageLogContext &context, const QString &message)
{
    if (type >= QtWarningMsg
        && (message.contains(QLatin1String("qrc:/Plugins/TuningSettingsManager/"))
            || message.contains(QLatin1String("qrc:/Plugins/SafetySettingsManager/"))
            || message.contains(QLatin1String("qrc:/Plugins/ServoSettingsManager/"))
            || message.contains(QLatin1String("qrc:/Plugins/MotorTestManager/"))
            || message.contains(QLatin1String("qrc:/Custom/qml/Zavolta/AutoPilotPlugins/"))
            || message.contains(QLatin1String("qrc:/Custom/qml/Zavolta/FlightMap/"))
            || message.contains(QLatin1String("Custom/Widgets")))) {
        static QMutex lock;
        const QMutexLocker locker(&lock);
        pageWarnings().append(message);
    }
    if (previousHandler()) {
        previousHandler()(type, context, message);
    }
}

inline void installWarningCollector()
{
    previousHandler() = qInstallMessageHandler(collectPageWarnings);
}

/// The station's window with no link of its own.
inline bool startStation()
{
    if (!ScreenTest::startStation()) {
        return false;
    }
    SettingsManager::instance()->autoConnectSettings()->autoConnectUDP()->setRawValue(false);
    for (const SharedLinkInterfacePtr &link : LinkManager::instance()->links()) {
        if (const SharedLinkConfigurationPtr config = link->linkConfiguration()) {
            LinkManager::instance()->removeConfiguration(config.get());
        }
    }
    return VehicleTest::waitForNoVehicles();
}

inline QQuickWindow *window()
{
    return zvtApp()->mainWindow();
}

/// One simulated ArduPilot vehicle (system id 1) with these options after the first ones.
struct Connection
{
    ZvtSimVehicle *sim = nullptr;
    SharedLinkConfigurationPtr config;
    Vehicle *vehicle = nullptr;
    QStringList options;

    bool connect(const QStringList &vehicleOptions)
    {
        if (sim && options == vehicleOptions) {
            return true;
        }
        if (!close()) {
            return false;
        }
        sim = new ZvtSimVehicle();
        QStringList all{"--autopilot", "ardupilot", "--rate", "0"};
        all << vehicleOptions;
        config = VehicleTest::connectSimVehicle(*sim, all);
        if (!config || !(vehicle = VehicleTest::waitForVehicle(1, ZvtTest::scaledMs(10000)))) {
            return false;
        }
        Vehicle *v = vehicle;
        if (!QTest::qWaitFor([v] { return v->parameterManager()->parametersReady(); }, ZvtTest::scaledMs(30000))) {
            return false;
        }
        options = vehicleOptions;
        (void)ScreenTest::dismissMessages(window());
        return true;
    }

    bool close()
    {
        options.clear();
        vehicle = nullptr;
        return VehicleTest::closeSimVehicle(config, sim, 1);
    }
};

/// What the setup view shows, for a note on a page that did not open: its buttons (the checked one marked), its
/// prerequisite or locked note, the loader's state and what stands over the window.
inline QString describeSetupView()
{
    using namespace ScreenTest;
    QStringList buttons;
    const auto setupButton = [](const QQuickItem *item) {
        return item->isVisible() && item->objectName().startsWith(QLatin1String("setupButton_"));
    };
    for (const QQuickItem *shown : itemsWhere(window()->contentItem(), setupButton)) {
        buttons.append(shown->objectName().mid(12) + (shown->property("checked").toBool() ? QStringLiteral("*") : QString()));
    }
    QString text = QStringLiteral("setup view %1 with [%2]")
                       .arg(findVisible(window(), QStringLiteral("setupView")) ? QStringLiteral("shown") : QStringLiteral("hidden"),
                            buttons.join(QLatin1String(", ")));
    for (const QString &name : {QStringLiteral("setupPrerequisite"), QStringLiteral("setupLockedNote")}) {
        if (QQuickItem *note = findVisible(window(), name)) {
            text += QStringLiteral("; %1 \"%2\"").arg(name, note->property("text").toString());
        }
    }
    if (QQuickItem *loader = find(window(), QStringLiteral("setupPageLoader"))) {
        text += QStringLiteral("; loader status %1, source %2")
                    .arg(loader->property("status").toInt())
                    .arg(loader->property("source").toString());
    }
    return text + QStringLiteral("; ") + describeOverlays(window());
}

/// Opens the setup page of this button and returns its item of this object name, once it shows.
inline QQuickItem *openPage(const QString &page, const QString &pageItem)
{
    using namespace ScreenTest;
    const QString button = QStringLiteral("setupButton_") + page;
    // Past the test's message limit too: what the window showed instead.
    const auto fail = [&](const QString &what) -> QQuickItem * {
        ZvtTest::note(QStringLiteral("openPage(%1): %2; %3").arg(page, what, describeSetupView()));
        return nullptr;
    };
    if (!click(window(), findVisible(window(), QStringLiteral("viewButton_setup")))) {
        return fail(QStringLiteral("the setup view button could not be pressed"));
    }
    // From the summary, so that the page is made anew.
    QQuickItem *summary = nullptr;
    if (QTest::qWaitFor([&] { return (summary = findVisible(window(), QStringLiteral("setupButton_summary"))) != nullptr; },
                        ZvtTest::scaledMs(5000))) {
        (void)click(window(), summary);
    }
    QQuickItem *item = nullptr;
    if (!QTest::qWaitFor([&] { return (item = findVisible(window(), button)) != nullptr; }, ZvtTest::scaledMs(5000))) {
        return fail(QStringLiteral("no such button"));
    }
    if (!click(window(), item)) {
        return fail(QStringLiteral("its button could not be pressed"));
    }
    item = nullptr;
    if (!QTest::qWaitFor([&] { return (item = findVisible(window(), pageItem)) != nullptr; }, ZvtTest::scaledMs(5000))) {
        return fail(QStringLiteral("pressed, no ") + pageItem);
    }
    return item;
}

/// The first item of this name below root that is on screen.
inline QQuickItem *visibleIn(QQuickItem *root, const QString &name)
{
    for (QQuickItem *item : ScreenTest::items(root, name)) {
        if (item->isVisible() && item->width() > 0) {
            return item;
        }
    }
    return nullptr;
}

/// Scrolls the views around the item so that it stands in their upper third (a page longer than the window).
inline void scrollIntoView(QQuickItem *item)
{
    for (QQuickItem *view = item ? item->parentItem() : nullptr; view; view = view->parentItem()) {
        const QVariant contentY = view->property("contentY");
        const QVariant contentHeight = view->property("contentHeight");
        if (!contentY.isValid() || !contentHeight.isValid()) {
            continue;
        }
        const double y = item->mapToItem(view, QPointF(0, 0)).y();
        const double wanted = contentY.toDouble() + y - view->height() / 3;
        const double most = std::max(0.0, contentHeight.toDouble() - view->height());
        (void)view->setProperty("contentY", std::clamp(wanted, 0.0, most));
    }
}

/// Clicks the item after scrolling it into the window.
inline bool clickScrolled(QQuickItem *item)
{
    scrollIntoView(item);
    return ScreenTest::click(window(), item);
}

/// Types into the field after scrolling it into the window.
inline bool typeScrolled(QQuickItem *field, const QString &text)
{
    scrollIntoView(field);
    return ScreenTest::typeInto(window(), field, text);
}

/// The parameter's value on the station, once the vehicle has confirmed a write.
inline QVariant parameter(Vehicle *vehicle, const QString &name)
{
    return vehicle->parameterManager()->getParameter(-1, name)->rawValue();
}

/// The PARAM_SET (name, value) the simulated vehicle received from record index `from` on.
inline QList<QPair<QString, double>> paramSets(const ZvtSimVehicle &sim, int from)
{
    QList<QPair<QString, double>> sets;
    const QList<ZvtSimVehicle::Message> &all = sim.received();
    for (qsizetype i = from; i < all.size(); ++i) {
        if (all[i].name == QLatin1String("PARAM_SET")) {
            sets.append({all[i].text("param_id"), all[i].number("param_value")});
        }
    }
    return sets;
}

} // namespace SetupPageSupport
