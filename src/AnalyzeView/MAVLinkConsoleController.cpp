/*
 * Shell output arrives in _receiveData, is cut at line feeds, has its escape sequences applied by
 * _processEscapes and is then written into the model's rows by _writeLine. These methods share a
 * cursor (_cursorRow, _cursorColumn) and a home row, where -1 means that none is marked. Input
 * goes the other way: sendCommand records the history and hands the bytes to _sendShellData, which
 * cuts them into SERIAL_CONTROL messages. _setActiveVehicle ties both directions to one vehicle
 * and starts an empty screen for it.
 */
#include "MAVLinkConsoleController.h"

#include "LinkInterface.h"
#include "MAVLinkLib.h"
#include "MAVLinkProtocol.h"
#include "MultiVehicleManager.h"
#include "Vehicle.h"
#include "VehicleLinkManager.h"
#include "ZvtLoggingCategory.h"

#include <QtGui/QClipboard>
#include <QtGui/QGuiApplication>

ZVT_LOGGING_CATEGORY(MAVLinkConsoleControllerLog, "zvt.analyzeview.mavlinkconsolecontroller")

namespace {

constexpr uint8_t kShellDevice = SERIAL_CONTROL_DEV_SHELL;
constexpr uint8_t kCommandFlags = SERIAL_CONTROL_FLAG_RESPOND | SERIAL_CONTROL_FLAG_EXCLUSIVE | SERIAL_CONTROL_FLAG_MULTI;
// The data field of a SERIAL_CONTROL message holds 70 bytes, so longer input has to be split.
constexpr int kChunk = 70;
constexpr char kEsc = 27;

// One hook serves all controllers. As a function-local static it is constructed at its first use,
// so it can be set before any controller exists.
MAVLinkConsoleController::PaletteColors &paletteHook()
{
    static MAVLinkConsoleController::PaletteColors hook;
    return hook;
}

} // namespace

void MAVLinkConsoleController::setPaletteColorsHook(const PaletteColors &hook)
{
    paletteHook() = hook;
}

MAVLinkConsoleController::MAVLinkConsoleController(QObject *parent)
    : QStringListModel(parent)
{
    qCDebug(MAVLinkConsoleControllerLog) << this;
    MultiVehicleManager *manager = MultiVehicleManager::instance();
    connect(manager, &MultiVehicleManager::activeVehicleChanged, this, &MAVLinkConsoleController::_setActiveVehicle);
    // The signal reports only later changes, so a vehicle that is already active is taken over
    // here.
    _setActiveVehicle(manager->activeVehicle());
}

MAVLinkConsoleController::~MAVLinkConsoleController()
{
    // An empty message with flags 0 ends the session on the vehicle's side.
    if (_vehicle) {
        _sendShellData(QByteArray(), true);
    }
    qCDebug(MAVLinkConsoleControllerLog) << "destroyed" << this;
}

void MAVLinkConsoleController::_setActiveVehicle(Vehicle *vehicle)
{
    // The old vehicle is cut off first, so its late output cannot land on the new vehicle's
    // screen. With no new vehicle the last screen stays readable.
    for (const QMetaObject::Connection &connection : std::as_const(_connections)) {
        disconnect(connection);
    }
    _connections.clear();
    _vehicle = vehicle;
    if (!_vehicle) {
        return;
    }
    _pending.clear();
    setStringList(QStringList());
    _cursorRow = 0;
    _cursorColumn = 0;
    _homeRow = -1;
    _connections << connect(_vehicle, &Vehicle::mavlinkSerialControl, this, &MAVLinkConsoleController::_receiveData);
}

void MAVLinkConsoleController::_sendShellData(QByteArray data, bool close)
{
    if (!_vehicle) {
        qCWarning(MAVLinkConsoleControllerLog) << "Internal error";
        return;
    }
    const SharedLinkInterfacePtr link = _vehicle->vehicleLinkManager()->primaryLink();
    if (!link) {
        return;
    }
    // The body runs once even for empty data, which the closing message relies on. 150 bytes go
    // out as 70, 70 and 10.
    do {
        const QByteArray chunk = data.left(kChunk);
        // Packing copies the whole array whatever the count says, so the unused tail is zeroed.
        uint8_t bytes[kChunk] = {};
        memcpy(bytes, chunk.constData(), size_t(chunk.size()));
        mavlink_message_t message;
        mavlink_msg_serial_control_pack_chan(uint8_t(MAVLinkProtocol::getSystemId()), MAV_COMP_ID_MISSIONPLANNER,
                                             link->mavlinkChannel(), &message, kShellDevice,
                                             close ? 0 : kCommandFlags, 0, 0, uint8_t(chunk.size()), bytes,
                                             uint8_t(_vehicle->id()), uint8_t(_vehicle->defaultComponentId()));
        (void)_vehicle->sendMessageOnLinkThreadSafe(link.get(), message);
        data.remove(0, chunk.size());
    } while (!data.isEmpty());
}

void MAVLinkConsoleController::sendCommand(const QString &command)
{
    // The lines are split only for the history; the shell gets the text in one piece. Sending ls,
    // ls and ps on three lines stores ls once and then ps, as a repeat of the newest entry is
    // skipped.
    const QStringList parts = command.split('\n');
    for (const QString &part : parts) {
        if (part.isEmpty()) {
            continue;
        }
        if (_history.isEmpty() || _history.last() != part) {
            if (_history.size() >= maxHistory) {
                _history.removeFirst();
            }
            _history.append(part);
        }
        // One past the newest entry, so the next historyUp returns the line just sent.
        _historyIndex = int(_history.size());
    }
    QByteArray data = (command + '\n').toLocal8Bit();
    // The data ends at the first zero byte; what follows it, the added line feed included, is not
    // sent.
    const int zero = int(data.indexOf('\0'));
    if (zero >= 0) {
        data.truncate(zero);
    }
    _sendShellData(data, false);
    // The next home sequence then marks the row where the reply starts instead of jumping back to
    // an older one.
    _homeRow = -1;
}

QString MAVLinkConsoleController::historyUp(const QString &current)
{
    if (_historyIndex > 0) {
        return _history.at(--_historyIndex);
    }
    return current;
}

QString MAVLinkConsoleController::historyDown(const QString &current)
{
    if (_historyIndex < _history.size()) {
        ++_historyIndex;
        // Stepping past the newest entry gives an empty input line; a further step down leaves the
        // current text alone.
        return _historyIndex == _history.size() ? QString() : _history.at(_historyIndex);
    }
    return current;
}

QString MAVLinkConsoleController::handleClipboard(const QString &command_pre)
{
    const QString text = command_pre + QGuiApplication::clipboard()->text();
    const qsizetype lastLineFeed = text.lastIndexOf('\n');
    if (lastLineFeed < 0) {
        return text;
    }
    // Complete lines are sent at once and the rest returns to the input field: pasting a, b and c
    // on three lines sends a and b and returns c.
    sendCommand(text.left(lastLineFeed));
    return text.mid(lastLineFeed + 1);
}

void MAVLinkConsoleController::_receiveData(uint8_t device, uint8_t flags, uint16_t timeout, uint32_t baudrate,
                                            const QByteArray &data)
{
    Q_UNUSED(flags);
    Q_UNUSED(timeout);
    Q_UNUSED(baudrate);
    if (device != kShellDevice) {
        return;
    }
    // A message can end anywhere, even inside an escape sequence, so bytes are collected here
    // until they can be interpreted.
    _pending += data;
    while (!_pending.isEmpty()) {
        const qsizetype lineFeed = _pending.indexOf('\n');
        const bool complete = lineFeed >= 0;
        QByteArray line = complete ? _pending.left(lineFeed) : _pending;
        // A sequence is awaited only at the end of the output so far, and only up to a bound.
        if (!_processEscapes(line, complete || _pending.size() > maxPendingBytes)) {
            return;
        }
        _writeLine(line);
        if (complete) {
            _cursorRow++;
            _cursorColumn = 0;
            _ensureRow(_cursorRow);
        }
        _pending.remove(0, complete ? lineFeed + 1 : _pending.size());
    }
}

// Applies the escape sequences of a line before its text is written; false when the line ends inside a
// sequence that more output may complete. With `final` such a tail stays as text.
bool MAVLinkConsoleController::_processEscapes(QByteArray &line, bool final)
{
    qsizetype i = 0;
    while ((i = line.indexOf(kEsc, i)) >= 0) {
        if (i + 2 >= line.size() || line.at(i + 1) != '[') {
            // Only a tail that is a lone escape character, or one followed by the bracket, can
            // still grow into a known sequence.
            if (!final && i + 2 >= line.size() && (i + 1 >= line.size() || line.at(i + 1) == '[')) {
                return false;
            }
            i++;
            continue;
        }
        const char selector = line.at(i + 2);
        if (selector == '2') {
            if (i + 3 >= line.size()) {
                if (!final) {
                    return false;
                }
                i++;
                continue;
            }
            if (line.at(i + 3) == 'J' && _homeRow >= 0 && _homeRow < rowCount()) {
                const int last = rowCount() - 1;
                {
                    // The per-row signals are held back, and one dataChanged for the whole range
                    // follows.
                    const QSignalBlocker blocker(this);
                    for (int row = _homeRow; row <= last; row++) {
                        setData(index(row), QString(), Qt::EditRole);
                    }
                }
                emit dataChanged(index(_homeRow), index(last), {Qt::DisplayRole, Qt::EditRole});
            }
            line.remove(i, 4);
        } else if (selector == 'H') {
            // The first home sequence marks the current row as the top of the screen; later ones
            // move the cursor back to it, so a program that redraws itself overwrites its own
            // rows.
            if (_homeRow < 0) {
                _homeRow = _cursorRow;
            } else {
                _cursorRow = _homeRow;
                _cursorColumn = 0;
            }
            line.remove(i, 3);
        } else if (selector == 'K') {
            if (_cursorRow < rowCount()) {
                const QModelIndex row = index(_cursorRow);
                const QString text = data(row, Qt::EditRole).toString();
                // The i bytes before the sequence are not written yet, so the cut lies where they
                // will end. At column 0, two characters before the sequence shorten a stored hello
                // to he, which those two then overwrite.
                const qsizetype cut = i + _cursorColumn;
                if (cut < text.size()) {
                    setData(row, text.left(cut), Qt::EditRole);
                }
            }
            line.remove(i, 3);
        } else {
            // Steps over an unknown sequence, which stays as text; without this the search would
            // find it again for ever.
            i++;
        }
    }
    return true;
}

void MAVLinkConsoleController::_ensureRow(int row)
{
    if (row >= rowCount()) {
        insertRows(rowCount(), row - rowCount() + 1);
    }
}

void MAVLinkConsoleController::_writeLine(const QByteArray &bytes)
{
    _ensureRow(_cursorRow);
    // The oldest rows go first, and both row numbers move with the text: at 501 rows one is
    // removed and a cursor at 500 becomes 499. A home row that was removed becomes -1.
    const int surplus = rowCount() - maxRows;
    if (surplus > 0) {
        removeRows(0, surplus);
        _cursorRow -= surplus;
        _homeRow = _homeRow - surplus < 0 ? -1 : _homeRow - surplus;
    }
    const QModelIndex row = index(_cursorRow);
    QString text = data(row, Qt::EditRole).toString();
    // Replacing needs a start inside the string, so a short row is padded with spaces up to the
    // cursor.
    if (_cursorColumn > text.size()) {
        text += QString(_cursorColumn - text.size(), ' ');
    }
    // Overwrites in place as a terminal does; older text beyond the new text remains until it is
    // erased.
    text.replace(_cursorColumn, bytes.size(), QString::fromUtf8(bytes));
    setData(row, text, Qt::EditRole);
    _cursorColumn += int(bytes.size());
}

QString MAVLinkConsoleController::_rowHtml(const QString &row, const QColor &orange, const QColor &red) const
{
    // Escaping comes first, or it would also escape the entities and font tags added below and
    // show them as text.
    QString html = row.toHtmlEscaped();
    html.replace(' ', QStringLiteral("&nbsp;"));
    html.replace('\t', QStringLiteral("&nbsp;&nbsp;&nbsp;&nbsp;"));
    const auto tag = [&html](const QString &word, const QColor &color) {
        html.replace(0, word.size(), QStringLiteral("<font color=\"%1\">%2</font>").arg(color.name(), word));
    };
    if (html.startsWith(QStringLiteral("WARN"))) {
        tag(QStringLiteral("WARN"), orange);
    } else if (html.startsWith(QStringLiteral("ERROR"))) {
        tag(QStringLiteral("ERROR"), red);
    }
    return html;
}

QString MAVLinkConsoleController::text() const
{
    // These colours stay in use when no hook is set.
    QColor orange(0xff, 0x99, 0x00);
    QColor red(0xff, 0x00, 0x00);
    if (paletteHook()) {
        paletteHook()(orange, red);
    }
    QStringList rows;
    for (const QString &row : stringList()) {
        rows.append(_rowHtml(row, orange, red));
    }
    return rows.join(QStringLiteral("<br>"));
}
