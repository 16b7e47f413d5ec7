/*
 * Lets a frameless window be moved and resized by the mouse. An event filter on the window turns
 * each left press into device pixels, sorts it into a resize edge, the caption or the client area,
 * and hands edges and caption to the system's own resize or move. The title bar height comes from
 * a property on the window and the border from the screen's scale, both kept in device pixels so
 * that they can be compared with the press.
 */
#include "WindowsWindowHelper.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QVariant>
#include <QtGui/QMouseEvent>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

#include <algorithm>
#include <cmath>

ZVT_LOGGING_CATEGORY(WindowsWindowHelperLog, "gcs.custom.windowswindowhelper")

namespace {

constexpr int kDefaultDpi = 96;
// The resize band at the default DPI, in device pixels.
constexpr int kResizeBorderAtDefaultDpi = 8;

int roundHalfAway(double value)
{
    return int(std::round(value));
}

// Caption and Client fall to the default and give no edges, which the event filter reads as "no
// resize".
Qt::Edges edgesOf(int hit)
{
    switch (hit) {
    case WindowsWindowHelper::Left: return Qt::LeftEdge;
    case WindowsWindowHelper::Right: return Qt::RightEdge;
    case WindowsWindowHelper::Top: return Qt::TopEdge;
    case WindowsWindowHelper::Bottom: return Qt::BottomEdge;
    case WindowsWindowHelper::TopLeft: return Qt::TopEdge | Qt::LeftEdge;
    case WindowsWindowHelper::TopRight: return Qt::TopEdge | Qt::RightEdge;
    case WindowsWindowHelper::BottomLeft: return Qt::BottomEdge | Qt::LeftEdge;
    case WindowsWindowHelper::BottomRight: return Qt::BottomEdge | Qt::RightEdge;
    default: return {};
    }
}

// Whether the item or one of its children, shown and enabled, takes a left press at the scene point.
bool takesPress(QQuickItem *item, const QPointF &scenePoint)
{
    // A hidden or disabled item rules out its whole subtree.
    if (!item->isVisible() || !item->isEnabled()) {
        return false;
    }
    const bool inside = item->contains(item->mapFromScene(scenePoint));
    // Only a clipping item ends the search here; without clipping, a child may be shown outside
    // its parent's bounds and still take the press.
    if (!inside && item->clip()) {
        return false;
    }
    if (inside && item->acceptedMouseButtons().testFlag(Qt::LeftButton)) {
        return true;
    }
    const QList<QQuickItem *> children = item->childItems();
    return std::any_of(children.cbegin(), children.cend(), [&scenePoint](QQuickItem *child) { return takesPress(child, scenePoint); });
}

} // namespace

// The window is also the QObject parent, so the helper is destroyed with it and _window needs no
// separate guard.
WindowsWindowHelper::WindowsWindowHelper(QWindow *window)
    : QObject(window)
    , _window(window)
{
    if (!_window) {
        return;
    }
    _updateMetrics();
    connect(_window, &QWindow::screenChanged, this, &WindowsWindowHelper::_updateMetrics);
    _window->installEventFilter(this);
}

void WindowsWindowHelper::install(QWindow *window)
{
    // winId() also creates the native window if there is none yet.
    if (!window || window->winId() == 0) {
        return;
    }
    // The helper is a direct child of its window, so finding one means a repeated call must not
    // add a second filter.
    if (window->findChild<WindowsWindowHelper *>(QString(), Qt::FindDirectChildrenOnly)) {
        return;
    }
    (void)new WindowsWindowHelper(window);
    window->setFlags(window->flags() | Qt::FramelessWindowHint);
    qCDebug(WindowsWindowHelperLog) << "Frame helper installed on" << window->objectName();
}

// Takes device pixels throughout. Corners are tested before edges, since a corner point satisfies
// both edge tests. With a width of 800 and a border of 8, x = 7 is left and x = 793 is right,
// while 8 and 792 are neither. A maximised window has no resize band, so its top rows count as
// caption.
int WindowsWindowHelper::hitTest(QPoint point, QSize client, int border, int titleBarHeight, bool maximised)
{
    const int x = point.x();
    const int y = point.y();
    const int w = client.width();
    const int h = client.height();
    if (!maximised) {
        const bool top = y < border;
        const bool bottom = y > h - border;
        const bool left = x < border;
        const bool right = x > w - border;
        if (top && left) return TopLeft;
        if (top && right) return TopRight;
        if (bottom && left) return BottomLeft;
        if (bottom && right) return BottomRight;
        if (top) return Top;
        if (bottom) return Bottom;
        if (left) return Left;
        if (right) return Right;
    }
    // The right end of the title bar, 4.5 times its height, stays client area. With a width of 800
    // and a height of 32 that is 144 pixels, so the caption ends at x = 656.
    if (y < titleBarHeight && x <= w - int(4.5 * titleBarHeight)) {
        return Caption;
    }
    return Client;
}

// Scales a height given at 96 DPI: 32 at 144 DPI gives 48. A missing, non-numeric or non-positive
// value keeps the current height, which is already scaled and so is returned untouched.
int WindowsWindowHelper::scaledTitleBarHeight(const QVariant &titleBarHeight, int dpi, int currentHeight)
{
    bool ok = false;
    const double value = titleBarHeight.toDouble(&ok);
    if (!titleBarHeight.isValid() || !ok) {
        return currentHeight;
    }
    const int height = roundHalfAway(value);
    if (height <= 0) {
        return currentHeight;
    }
    return qMax(1, roundHalfAway(double(height) * dpi / kDefaultDpi));
}

int WindowsWindowHelper::_dpi() const
{
    // A ratio of 1.5 gives 144.
    const qreal ratio = _window->devicePixelRatio();
    return ratio > 0 ? roundHalfAway(ratio * kDefaultDpi) : kDefaultDpi;
}

void WindowsWindowHelper::_updateTitleBarHeight()
{
    _titleBarHeight = scaledTitleBarHeight(_window->property("_zvtTitleBarHeight"), _dpi(), _titleBarHeight);
}

void WindowsWindowHelper::_updateMetrics()
{
    _updateTitleBarHeight();
    _resizeBorder = qMax(1, roundHalfAway(double(kResizeBorderAtDefaultDpi) * _dpi() / kDefaultDpi));
}

bool WindowsWindowHelper::_controlAt(const QPointF &position) const
{
    auto *quickWindow = qobject_cast<QQuickWindow *>(_window);
    return quickWindow && takesPress(quickWindow->contentItem(), position);
}

bool WindowsWindowHelper::eventFilter(QObject *watched, QEvent *event)
{
    if (watched != _window || event->type() != QEvent::MouseButtonPress) {
        return false;
    }
    auto *mouse = static_cast<QMouseEvent *>(event);
    if (mouse->button() != Qt::LeftButton) {
        return false;
    }
    // Read again on each press, so a changed property counts from the next click without a
    // notification.
    _updateTitleBarHeight();
    const qreal ratio = _window->devicePixelRatio();
    // Mouse position and window size arrive in device-independent pixels; both are multiplied by
    // the ratio to match the border and title bar height.
    const QPoint point = (mouse->position() * ratio).toPoint();
    const QSize client = _window->size() * ratio;
    const Qt::WindowStates states = _window->windowStates();
    const bool maximised = states.testFlag(Qt::WindowMaximized) || states.testFlag(Qt::WindowFullScreen);
    const int hit = hitTest(point, client, _resizeBorder, _titleBarHeight, maximised);
    if (hit == Caption) {
        // Takes the unscaled position, as Quick items use device-independent coordinates. A
        // control under the pointer keeps its click; otherwise the press is swallowed only if the
        // system move really started.
        return !_controlAt(mouse->position()) && _window->startSystemMove();
    }
    const Qt::Edges edges = edgesOf(hit);
    // Controls aren't consulted here, so inside the resize band resizing wins over an item below.
    // If the system refuses, false lets the press go on to the window.
    return edges != Qt::Edges() && _window->startSystemResize(edges);
}
