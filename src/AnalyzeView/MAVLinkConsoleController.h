#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QStringListModel>
#include <QtGui/QColor>

#include <functional>

class Vehicle;

// A terminal on the active vehicle's shell over SERIAL_CONTROL: one row per line, the shell's screen escapes
// (home, erase line, clear screen), the last 500 lines, a history of the last 100 commands, and the screen as
// rich text with WARN and ERROR tagged in colour.
class MAVLinkConsoleController : public QStringListModel
{
    Q_OBJECT
    Q_MOC_INCLUDE("Vehicle.h")
    Q_PROPERTY(QString text READ text)

public:
    explicit MAVLinkConsoleController(QObject *parent = nullptr);
    ~MAVLinkConsoleController() override;

    Q_INVOKABLE void sendCommand(const QString &command);
    Q_INVOKABLE QString historyUp(const QString &current);
    Q_INVOKABLE QString historyDown(const QString &current);
    Q_INVOKABLE QString handleClipboard(const QString &command_pre);

    QString text() const;

    /// The warning and error colours of the current theme, answered by the layer that owns the palette.
    using PaletteColors = std::function<void(QColor &orange, QColor &red)>;
    static void setPaletteColorsHook(const PaletteColors &hook);

    static constexpr int maxRows = 500;
    static constexpr int maxHistory = 100;
    /// Output held back for an unfinished escape sequence beyond this is shown as text.
    static constexpr int maxPendingBytes = 64 * 1024;

private slots:
    void _setActiveVehicle(Vehicle *vehicle);
    void _receiveData(uint8_t device, uint8_t flags, uint16_t timeout, uint32_t baudrate, const QByteArray &data);

private:
    void _sendShellData(QByteArray data, bool close);
    bool _processEscapes(QByteArray &line, bool final);
    void _writeLine(const QByteArray &bytes);
    void _ensureRow(int row);
    QString _rowHtml(const QString &row, const QColor &orange, const QColor &red) const;

    int _homeRow = -1;
    int _cursorRow = 0;
    int _cursorColumn = 0;
    QByteArray _pending;
    QList<QMetaObject::Connection> _connections;
    QStringList _history;
    int _historyIndex = 0;
    QPointer<Vehicle> _vehicle;
};
