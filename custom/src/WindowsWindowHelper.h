#pragma once

#include <QtCore/QObject>
#include <QtCore/QPoint>
#include <QtCore/QPointF>
#include <QtCore/QSize>

class QVariant;
class QWindow;

// Gives the frameless main window the behaviour of a native frame: dragging by the title band, resizing from
// every edge and corner. On this platform the window's own presses start the system move or resize; a press on
// a control in the caption band (a button, a mouse area) stays the control's.
class WindowsWindowHelper : public QObject
{
    Q_OBJECT

public:
    /// Hit-test codes of the frame.
    enum HitTest {
        Client = 1,
        Caption = 2,
        Left = 10,
        Right = 11,
        Top = 12,
        TopLeft = 13,
        TopRight = 14,
        Bottom = 15,
        BottomLeft = 16,
        BottomRight = 17,
    };
    Q_ENUM(HitTest)

    explicit WindowsWindowHelper(QWindow *window);

    /// Makes the window frameless with a frame helper as its child; nothing for null or a window without a
    /// native handle.
    static void install(QWindow *window);
    /// The frame part under a client point (device pixels) of a client area of that size: corner squares,
    /// then edges (not when maximised), then the caption band left of the buttons' 4.5 band heights, else client.
    static int hitTest(QPoint point, QSize client, int border, int titleBarHeight, bool maximised);
    /// The caption band's height in device pixels for the window's "_zvtTitleBarHeight" (device-independent)
    /// at the DPI; the current height when the value is missing or not positive.
    static int scaledTitleBarHeight(const QVariant &titleBarHeight, int dpi, int currentHeight);

    int resizeBorder() const { return _resizeBorder; }
    int titleBarHeight() const { return _titleBarHeight; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int _dpi() const;
    void _updateMetrics();
    void _updateTitleBarHeight();
    /// Whether an item of the window under the point (window coordinates) takes a left press itself.
    bool _controlAt(const QPointF &position) const;

    QWindow *_window;
    int _resizeBorder = 8;
    int _titleBarHeight = 40;
};
