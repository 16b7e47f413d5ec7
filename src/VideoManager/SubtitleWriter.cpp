/*
 * Turns the facts shown in the telemetry bar into timed ASS dialogue lines.
 * startCapturingTelemetry() fixes the picture size, collects the facts, writes the header and
 * starts the timer; each tick then appends seven lines for the next second, until
 * stopCapturingTelemetry() closes the file. The subtitle clock lives in _lastEndTime and starts at
 * zero for each capture, independent of the wall clock. Between a start and a change of active
 * vehicle the list of facts stays the same and only their values are read anew.
 */
#include "SubtitleWriter.h"

#include "Fact.h"
#include "FactValueGrid.h"
#include "InstrumentValueData.h"
#include "MultiVehicleManager.h"
#include "QmlObjectListModel.h"
#include "FlyViewSettings.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "ZvtLoggingCategory.h"
#include "ZvtTimerScale.h"

#include <QtCore/QDateTime>
#include <QtCore/QFileInfo>
#include <QtCore/QLocale>
#include <QtCore/QStringList>
#include <QtCore/QTextStream>

#include <cmath>

ZVT_LOGGING_CATEGORY(SubtitleWriterLog, "zvt.videomanager.subtitlewriter")

namespace {

constexpr int kCaptureIntervalMs = 1000;

QString subtitleTime(const QTime &time)
{
    // Three millisecond digits are printed and the last two cut off, so 0:01:05.000 becomes
    // 0:01:05.0.
    QString text = time.toString(QStringLiteral("H:mm:ss.zzz"));
    text.chop(2);
    return text;
}

} // namespace

SubtitleWriter::SubtitleWriter(QObject *parent)
    : QObject(parent)
{
    (void)connect(&_timer, &QTimer::timeout, this, &SubtitleWriter::_captureTelemetry);
    if (MultiVehicleManager *vehicles = MultiVehicleManager::instance()) {
        (void)connect(vehicles, &MultiVehicleManager::activeVehicleChanged, this, [this]() {
            // A capture collects its facts when it starts, so a vehicle change matters only while
            // the timer runs.
            if (_timer.isActive()) {
                _collectFacts();
            }
        });
    }
}

void SubtitleWriter::startCapturingTelemetry(const QString &videoFile, QSize size)
{
    _size = size;
    _collectFacts();

    _lastEndTime = QTime(0, 0);

    const QFileInfo videoInfo(videoFile);
    // completeBaseName() cuts only the last suffix, which matters because recording names contain
    // dots: "a_10.20.30.mkv" gives "a_10.20.30.ass", where baseName() would give "a_10.ass".
    const QString path = QStringLiteral("%1/%2.ass").arg(videoInfo.path(), videoInfo.completeBaseName());
    qCDebug(SubtitleWriterLog) << "Writing overlay to file:" << path;
    // QFile must not get a new name while it is open, so a file left from an earlier capture is
    // closed first.
    _file.close();
    _file.setFileName(path);
    if (!_file.open(QIODevice::ReadWrite | QIODevice::Truncate)) {
        qCWarning(SubtitleWriterLog) << "Unable to write subtitle data to file" << path << _file.errorString();
        return;
    }

    // PlayResX and PlayResY make picture pixels the units of the script, which the positions in
    // _captureTelemetry() rely on. The font grows with the width: 1920 * 12 / 640 gives 36.
    // Alignment 1 in the style anchors a text at its bottom-left corner unless the line overrides
    // it.
    const QStringList header = {
        QStringLiteral("[Script Info]"),
        QStringLiteral("Title: Zavolta Subtitle Telemetry file"),
        QStringLiteral("ScriptType: v4.00+"),
        QStringLiteral("WrapStyle: 0"),
        QStringLiteral("ScaledBorderAndShadow: yes"),
        QStringLiteral("YCbCr Matrix: TV.601"),
        QStringLiteral("PlayResX: %1").arg(_size.width()),
        QStringLiteral("PlayResY: %1").arg(_size.height()),
        QString(),
        QStringLiteral("[V4+ Styles]"),
        QStringLiteral("Format: Name, Fontname, Fontsize, PrimaryColour, SecondaryColour, OutlineColour, BackColour, "
                       "Bold, Italic, Underline, StrikeOut, ScaleX, ScaleY, Spacing, Angle, BorderStyle, Outline, "
                       "Shadow, Alignment, MarginL, MarginR, MarginV, Encoding"),
        QStringLiteral("Style: Default,Monospace,%1,&H00FFFFFF,&H000000FF,&H00000000,&H00000000,0,0,0,0,100,100,0,0,"
                       "1,2,2,1,10,10,10,1")
            .arg(_size.width() * 12 / 640),
        QString(),
        QStringLiteral("[Events]"),
        QStringLiteral("Format: Layer, Start, End, Style, Name, MarginL, MarginR, MarginV, Effect, Text"),
    };
    QTextStream stream(&_file);
    for (const QString &line : header) {
        stream << line << '\n';
    }
    stream.flush();

    _timer.start(ZvtTimerScale::ms(kCaptureIntervalMs));
}

// Builds the group name from the page number, clamped to the pages that exist. With presets on and
// two pages of the operator's own, vehicle 1 has pages 0 to 3: page 1 gives
// "TelemetryBarPreset_1_P1", page 2 gives "TelemetryBarUserSettings_1" and page 3 gives
// "TelemetryBarUserSettings_1_P1".
QString SubtitleWriter::_shownBarGroup(int vehicleId)
{
    // As the telemetry bar pages: the preset pages first while presets are on, then the operator's own pages.
    const QString userBase = QStringLiteral("TelemetryBarUserSettings");
    const QString vehicleKey = QString::number(vehicleId);
    FlyViewSettings *settings = SettingsManager::instance()->flyViewSettings();
    const bool presets = settings->telemetryPresetEnabled()->rawValue().toBool();
    const int presetPages = presets ? 2 : 0;
    const int stored = FactValueGrid::vehicleCustomPageCount(userBase, vehicleKey, settings->telemetryPageCount()->rawValue().toInt());
    // With presets off at least one page of the operator's own must remain, or there would be no
    // page to show.
    const int customPages = qMax(presets ? 0 : 1, stored);
    const int pages = qMax(1, presetPages + customPages);
    const int page = qBound(0, settings->telemetryCurrentPage()->rawValue().toInt(), pages - 1);
    if (page < presetPages) {
        return QStringLiteral("TelemetryBarPreset_%1_P%2").arg(vehicleKey).arg(page);
    }
    const int custom = page - presetPages;
    return custom > 0 ? QStringLiteral("%1_%2_P%3").arg(userBase, vehicleKey).arg(custom)
                      : QStringLiteral("%1_%2").arg(userBase, vehicleKey);
}

void SubtitleWriter::_collectFacts()
{
    _facts.clear();
    Vehicle *vehicle = MultiVehicleManager::instance() ? MultiVehicleManager::instance()->activeVehicle() : nullptr;
    if (!vehicle) {
        return;
    }
    // The cells of the telemetry bar's shown page, column by column, as the user laid them out.
    auto *grid = new FactValueGrid();
    // The call to componentComplete() stands in for the QML engine, which makes it after the
    // properties are set; the group therefore has to be set first.
    grid->setProperty("settingsGroup", _shownBarGroup(vehicle->id()));
    grid->componentComplete();
    QmlObjectListModel *columns = grid->columns();
    for (int column = 0; columns && column < columns->count(); ++column) {
        auto *cells = qobject_cast<QmlObjectListModel *>(columns->get(column));
        for (int row = 0; cells && row < cells->count(); ++row) {
            auto *cell = qobject_cast<InstrumentValueData *>(cells->get(row));
            if (cell && cell->fact()) {
                _facts.append(cell->fact());
            }
        }
    }
    // The grid served only to read the layout. The facts are held as QPointer, so one destroyed
    // later reads as null and is skipped at the next tick.
    grid->deleteLater();
}

void SubtitleWriter::_captureTelemetry()
{
    // The clock follows the video even through seconds without a vehicle (their values stay empty).
    const QTime start = _lastEndTime;
    const QTime end = start.addMSecs(kCaptureIntervalMs);
    _lastEndTime = end;

    QStringList values;
    QStringList labels;
    if (!MultiVehicleManager::instance()->activeVehicle()) {
        qCWarning(SubtitleWriterLog) << "Attempting to capture fact data with no active vehicle!";
    } else {
        for (const QPointer<Fact> &fact : std::as_const(_facts)) {
            if (!fact) {
                continue;
            }
            values << QStringLiteral("%2 %3").arg(fact->cookedValueString(), fact->cookedUnits());
            labels << QStringLiteral("%1:").arg(fact->shortDescription());
        }
    }

    // Rounding up fills the columns from the left: 7 values make 3 rows, split 3, 3 and 1. Labels
    // and values are cut with the same indexes, so they stay side by side.
    const int rows = int(std::ceil(float(values.size()) / 3.0f));
    // A picture 1920 wide gives a column width of 505: the first labels end at x 445 and their
    // values begin at x 455.
    const int columnWidth = int(float(_size.width() + 100) * 0.25f);
    const int y = _size.height() - 30;
    const QString startText = subtitleTime(start);
    const QString endText = subtitleTime(end);

    QTextStream stream(&_file);
    for (int column = 1; column <= 3; ++column) {
        const qsizetype from = qsizetype(column - 1) * rows;
        const QStringList columnLabels = labels.mid(from, rows);
        const QStringList columnValues = values.mid(from, rows);
        // The two numbers are filled in first and the three texts in one call, so a percent sign
        // followed by a digit in a label is not taken for a placeholder. \an3 anchors the labels
        // at their bottom-right corner, so they end just before the values.
        stream << QStringLiteral("Dialogue: 0,%3,%4,Default,,0,0,0,,{\\an3\\pos(%1,%2)}%5")
                      .arg(column * columnWidth - 60)
                      .arg(y)
                      .arg(startText, endText, columnLabels.join(QStringLiteral("\\N")))
               << '\n';
        stream << QStringLiteral("Dialogue: 0,%3,%4,Default,,0,0,0,,{\\pos(%1,%2)}%5")
                      .arg(column * columnWidth - 50)
                      .arg(y)
                      .arg(startText, endText, columnValues.join(QStringLiteral("\\N")))
               << '\n';
    }
    stream << QStringLiteral("Dialogue: 0,%1,%2,Default,,0,0,0,,{\\pos(10,35)}%3")
                  .arg(startText, endText, QDateTime::currentDateTime().toString(QLocale::system().dateFormat(QLocale::ShortFormat)))
           << '\n';
}

void SubtitleWriter::stopCapturingTelemetry()
{
    qCDebug(SubtitleWriterLog) << "Stopping writing";
    _timer.stop();
    _file.close();
}
