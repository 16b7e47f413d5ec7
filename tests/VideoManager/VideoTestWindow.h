#pragma once

#include <QtQml/QQmlComponent>
#include <QtQml/QQmlEngine>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickView>
#include <QtTest/QTest>

#include <memory>

// A real window holding the QML item the video sink draws into; the sink needs Qt Quick on OpenGL
// (LIBGL_ALWAYS_SOFTWARE=1 and QQuickWindow::setGraphicsApi before the application is made).
namespace VideoTest {

class VideoWindow
{
public:
    /// Shows the window; the video item, or nullptr when it did not come up.
    QQuickItem *show(int width, int height)
    {
        _view = std::make_unique<QQuickView>();
        _view->setColor(Qt::black);
        _view->setSource(QUrl(QStringLiteral("data:text/plain,")));
        QQmlComponent component(_view->engine());
        component.setData(QStringLiteral("import QtQuick\nimport org.freedesktop.gstreamer.Qt6GLVideoItem\n"
                                         "Rectangle { width: %1; height: %2; color: \"black\"\n"
                                         "  GstGLQt6VideoItem { objectName: \"video\"; anchors.fill: parent } }\n")
                              .arg(width)
                              .arg(height)
                              .toUtf8(),
                          QUrl());
        auto *root = qobject_cast<QQuickItem *>(component.create());
        if (!root) {
            qWarning() << component.errorString();
            return nullptr;
        }
        root->setParentItem(_view->contentItem());
        root->setParent(_view.get());
        _view->resize(width, height);
        _view->show();
        if (!QTest::qWaitForWindowExposed(_view.get())) {
            return nullptr;
        }
        return root->findChild<QQuickItem *>(QStringLiteral("video"));
    }

    QQuickView *view() const { return _view.get(); }

private:
    std::unique_ptr<QQuickView> _view;
};

} // namespace VideoTest
