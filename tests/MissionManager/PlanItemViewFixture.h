#pragma once

#include "MapViewTestSupport.h"
#include "PlanItemTestSupport.h"
#include "ZvtMapQmlModule.h"
#include "ZvtTestHttpServer.h"

#include <QtCore/QRegularExpression>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtQuickControls2/QQuickStyle>
#include <QtTest/QtTest>

#include <memory>

// A pattern item's map visual and editor in a real window: the local tile server, a plan on an offline vehicle,
// the item made on it and a view that knows the item by a context name.
template <typename Item>
class PlanItemViewFixture
{
public:
    /// Once a test program: the Basic style, the map's QML types and the tile server; false when it does not listen.
    bool startTiles()
    {
        QQuickStyle::setStyle(QStringLiteral("Basic"));
        ZvtMapQmlModule::registerTypes();
        if (!server.listen()) {
            return false;
        }
        MapViewTest::serveTiles(server);
        return true;
    }

    /// Before each case: a QML warning fails it; a new plan for a vehicle of type, the item and an empty view.
    void open(const QString &contextName, MAV_TYPE type = MAV_TYPE_QUADROTOR)
    {
        QTest::failOnWarning(QRegularExpression(QStringLiteral("qrc:/qml/")));
        plan = std::make_unique<TestPlan>(type);
        item = std::make_unique<Item>(plan->controller.get(), false, QString());
        view = new QQuickView();
        view->rootContext()->setContextProperty(contextName, item.get());
    }

    /// After each case: the view, the item, then the plan.
    void close()
    {
        delete view;
        view = nullptr;
        item.reset();
        plan.reset();
    }

    /// Shows the editor QML (loaded as url) in the view at size; null, with the component's errors in error, when
    /// it does not load.
    std::unique_ptr<QObject> showEditor(const QByteArray &qml, const QUrl &url, const QSize &size, QString &error)
    {
        view->setContent(QUrl(), nullptr, nullptr);
        view->setResizeMode(QQuickView::SizeRootObjectToView);
        QQmlComponent component(view->engine());
        component.setData(qml, url);
        std::unique_ptr<QObject> root(component.create(view->rootContext()));
        if (!root) {
            error = component.errorString();
            return root;
        }
        qobject_cast<QQuickItem *>(root.get())->setParentItem(view->contentItem());
        view->resize(size);
        view->show();
        return root;
    }

    ZvtTestHttpServer server;
    std::unique_ptr<TestPlan> plan;
    std::unique_ptr<Item> item;
    QQuickView *view = nullptr;
};
