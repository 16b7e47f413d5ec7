/*
 * Keeps the state behind the QML singleton "Zavolta" and registers it together with other QML
 * types. The constructor takes the manager pointers and loads the flight-map view and the
 * main-window geometry from the settings. Changes go back by two routes: a map setter emits a
 * signal that starts a one-shot timer, whose end writes the view, while a window setter writes its
 * value at once. Map position and zoom are static, so instances share them. Saving a windowed main
 * window stores its outer frame, and restoring it takes the frame margins off again.
 */
#include "ZavoltaQmlGlobal.h"

#include "ADSBVehicleManager.h"
#include "EditPositionDialogController.h"
#include "FactGroup.h"
#include "FactValueGrid.h"
#include "FirmwarePluginManager.h"
#include "FlightMapSettings.h"
#include "GPSManager.h"
#include "GPSRTKFactGroup.h"
#include "GPSRtk.h"
#include "HorizontalFactValueGrid.h"
#include "InstrumentValueData.h"
#include "LinkManager.h"
#include "MissionCommandTree.h"
#include "MavlinkAction.h"
#include "MavlinkActionManager.h"
#include "MultiVehicleManager.h"
#include "ParameterEditorController.h"
#include "PlanKmlDocument.h"
#include "VideoManager.h"
#include "QmlObjectListModel.h"
#include "RCChannelMonitorController.h"
#include "RCToParamDialogController.h"
#include "ScreenToolsController.h"
#include "SettingsManager.h"
#include "TerrainProfile.h"
#include "ToolStripAction.h"
#include "ToolStripActionList.h"
#include "ZvtFlyViewActions.h"
#include "ZvtApplication.h"
#include "ZvtCorePlugin.h"
#include "ZvtFileDialogController.h"
#include "ZvtGeoBoundingCube.h"
#include "ZvtLoggingCategory.h"
#include "ZvtMapCircle.h"
#include "ZvtMapEngineManager.h"
#include "ZvtMapPolygon.h"
#include "ZvtMapPalette.h"
#include "ZvtMapQmlModule.h"
#include "ZvtPalette.h"
#include "ZvtPositionManager.h"
#include "ZvtSettingsScope.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QLineF>
#include <QtCore/QSettings>
#include <QtCore/QSysInfo>
#include <QtGui/QGuiApplication>
#include <QtGui/QScreen>
#include <QtGui/QWindow>
#include <QtQml/QQmlEngine>

ZVT_LOGGING_CATEGORY(ZavoltaQmlGlobalLog, "zvt.zavoltaqmlglobal")

QGeoCoordinate ZavoltaQmlGlobal::s_flightMapPosition(0, 0);
// This zoom and the position above are also the fallbacks the constructor passes when it reads the
// settings, so with nothing stored the map starts at 0, 0 with zoom 2.
double ZavoltaQmlGlobal::s_flightMapZoom = ZavoltaQmlGlobal::defaultFlightMapZoom();

namespace {

// These texts are the names the values are stored under. Changing one leaves the value saved under
// the old name unread, and the fallback is used instead.
constexpr const char *kLatitudeKey = "Latitude";
constexpr const char *kLongitudeKey = "Longitude";
constexpr const char *kZoomKey = "FlightMapZoom";
// The window keys also select the field to write in _writeMainWindowState(), so a new key needs a
// branch there as well.
constexpr const char *kXKey = "x";
constexpr const char *kYKey = "y";
constexpr const char *kWidthKey = "width";
constexpr const char *kHeightKey = "height";
constexpr const char *kVisibilityKey = "visibility";

} // namespace

// The stored values are put straight into the fields, past the setters, and before the save slots
// are connected, so loading does not start a save of what was just read.
ZavoltaQmlGlobal::ZavoltaQmlGlobal(QObject *parent)
    : QObject(parent)
    , _mapEngineManager(ZvtMapEngineManager::instance())
    , _adsbVehicleManager(ADSBVehicleManager::instance())
    , _zvtPositionManager(ZvtPositionManager::instance())
    , _missionCommandTree(MissionCommandTree::instance())
    , _linkManager(LinkManager::instance())
    , _multiVehicleManager(MultiVehicleManager::instance())
    , _videoManager(VideoManager::instance())
    , _settingsManager(SettingsManager::instance())
    , _corePlugin(ZvtCorePlugin::instance())
    , _globalPalette(new ZvtPalette(this))
    , _gpsRtkFactGroup(GPSManager::instance() ? GPSManager::instance()->rtkSession()->statusFactGroup() : nullptr)
{
    {
        // Each fallback is the current static value, not a fixed number: an object made later in
        // the same run, with nothing stored yet, keeps the view that is in use.
        const ZvtSettingsScope settings{QLatin1String(flightMapPositionGroup)};
        s_flightMapPosition.setLatitude(settings->value(QLatin1String(kLatitudeKey), s_flightMapPosition.latitude()).toDouble());
        s_flightMapPosition.setLongitude(settings->value(QLatin1String(kLongitudeKey), s_flightMapPosition.longitude()).toDouble());
        s_flightMapZoom = settings->value(QLatin1String(kZoomKey), s_flightMapZoom).toDouble();
    }

    // Single shot, because _flightMapChanged() takes an inactive timer to mean that no save is
    // waiting.
    _flightMapSaveTimer.setSingleShot(true);
    _flightMapSaveTimer.setInterval(flightMapSaveDelayMs);
    connect(&_flightMapSaveTimer, &QTimer::timeout, this, &ZavoltaQmlGlobal::_saveFlightMap);
    connect(this, &ZavoltaQmlGlobal::flightMapPositionChanged, this, &ZavoltaQmlGlobal::_flightMapChanged);
    connect(this, &ZavoltaQmlGlobal::flightMapZoomChanged, this, &ZavoltaQmlGlobal::_flightMapChanged);

    {
        // A size of 0 stands for "nothing stored": restoreMainWindowState() refuses it and leaves
        // the window as it is.
        const ZvtSettingsScope settings{QLatin1String(mainWindowStateGroup)};
        _windowX = settings->value(QLatin1String(kXKey), 0).toInt();
        _windowY = settings->value(QLatin1String(kYKey), 0).toInt();
        _windowWidth = settings->value(QLatin1String(kWidthKey), 0).toInt();
        _windowHeight = settings->value(QLatin1String(kHeightKey), 0).toInt();
        _windowVisibility = settings->value(QLatin1String(kVisibilityKey), 0).toInt();
    }
    emit mainWindowStateChanged();
}

// The object made by the singleton callback belongs to the QML engine, so this runs when the
// engine is deleted, and the settings must still be usable at that time.
ZavoltaQmlGlobal::~ZavoltaQmlGlobal()
{
    // A change made just before exit is not lost.
    if (_flightMapSaveTimer.isActive()) {
        _flightMapSaveTimer.stop();
        _saveFlightMap();
    }
}

void ZavoltaQmlGlobal::registerQmlTypes()
{
    // QML reports this text when it tries to create one of the uncreatable types. Those are
    // registered so that QML can name them, while their objects come from C++.
    const QString reason = QStringLiteral("Reference only");
    ZvtMapQmlModule::registerTypes();
    qmlRegisterUncreatableType<ZvtMapPolygon>("Zavolta.FlightMap", 1, 0, "ZvtMapPolygon", reason);
    qmlRegisterUncreatableType<QmlObjectListModel>("Zavolta", 1, 0, "QmlObjectListModel", reason);
    qmlRegisterType<ZvtMapCircle>("Zavolta.FlightMap", 1, 0, "ZvtMapCircle");
    qmlRegisterType<ZvtPalette>("Zavolta.Palette", 1, 0, "ZvtPalette");
    qmlRegisterType<ZvtMapPalette>("Zavolta.Palette", 1, 0, "ZvtMapPalette");
    // The plan KML export takes its colours from the palette of the current theme.
    PlanKmlDocument::setColorLookup([](const QString &colorName) {
        // The colour name is used as a property name of the palette. A name that is no property
        // gives an empty variant and so an invalid QColor, which the caller has to expect.
        ZvtPalette palette;
        return palette.property(colorName.toLatin1().constData()).value<QColor>();
    });
    qmlRegisterUncreatableType<ZvtGeoBoundingCube>("Zavolta.FlightMap", 1, 0, "ZvtGeoBoundingCube", reason);
    qmlRegisterUncreatableType<FactValueGrid>("Zavolta.Templates", 1, 0, "FactValueGrid", reason);
    qmlRegisterType<HorizontalFactValueGrid>("Zavolta.Templates", 1, 0, "HorizontalFactValueGrid");
    qmlRegisterUncreatableType<InstrumentValueData>("Zavolta", 1, 0, "InstrumentValueData", reason);
    qmlRegisterType<ScreenToolsController>("Zavolta.Controllers", 1, 0, "ScreenToolsController");
    qmlRegisterType<EditPositionDialogController>("Zavolta.Controllers", 1, 0, "EditPositionDialogController");
    qmlRegisterType<ZvtFileDialogController>("Zavolta.Controllers", 1, 0, "ZvtFileDialogController");
    qmlRegisterType<MavlinkAction>("Zavolta.Controllers", 1, 0, "MavlinkAction");
    qmlRegisterType<MavlinkActionManager>("Zavolta.Controllers", 1, 0, "MavlinkActionManager");
    qmlRegisterType<ParameterEditorController>("Zavolta.Controllers", 1, 0, "ParameterEditorController");
    qmlRegisterType<RCChannelMonitorController>("Zavolta.Controllers", 1, 0, "RCChannelMonitorController");
    qmlRegisterType<RCToParamDialogController>("Zavolta.Controllers", 1, 0, "RCToParamDialogController");
    qmlRegisterType<TerrainProfile>("Zavolta.Controls", 1, 0, "TerrainProfile");
    qmlRegisterType<ToolStripAction>("Zavolta.Controls", 1, 0, "ToolStripAction");
    qmlRegisterType<ToolStripActionList>("Zavolta.Controls", 1, 0, "ToolStripActionList");
    // This registers an object that exists already, unlike the callbacks below: the engine does
    // not own it, and it has to outlive the engine.
    qmlRegisterSingletonInstance("Zavolta.Controls", 1, 0, "FlyViewActions", ZvtFlyViewActions::instance());
    qmlRegisterSingletonType<ScreenToolsController>("Zavolta.ScreenToolsController", 1, 0, "ScreenToolsController",
                                                    [](QQmlEngine *, QJSEngine *) -> QObject * {
                                                        // Made without a parent when QML first uses the
                                                        // singleton. The engine takes ownership and deletes
                                                        // it.
                                                        return new ScreenToolsController();
                                                    });
    qmlRegisterSingletonType<ZavoltaQmlGlobal>("Zavolta", 1, 0, "Zavolta", [](QQmlEngine *, QJSEngine *) -> QObject * {
        // An engine gets one object from this callback. A second engine would get its own, which
        // shares the static map view but holds its own copy of the window geometry.
        return new ZavoltaQmlGlobal();
    });
}

// ---------------------------------------------------------------------------------------------
// Free-form settings and settings reset

void ZavoltaQmlGlobal::saveGlobalSetting(const QString &key, const QString &value)
{
    // Text and bool settings share this group, so the same key used with both kinds of save
    // overwrites one value with the other.
    const ZvtSettingsScope settings{QLatin1String(globalSettingsGroup)};
    settings->setValue(key, value);
}

QString ZavoltaQmlGlobal::loadGlobalSetting(const QString &key, const QString &defaultValue)
{
    // A missing key gives the default back without storing it, so a later change of the default
    // reaches users who have not saved a value.
    const ZvtSettingsScope settings{QLatin1String(globalSettingsGroup)};
    return settings->value(key, defaultValue).toString();
}

void ZavoltaQmlGlobal::saveBoolGlobalSetting(const QString &key, bool value)
{
    const ZvtSettingsScope settings{QLatin1String(globalSettingsGroup)};
    settings->setValue(key, value);
}

bool ZavoltaQmlGlobal::loadBoolGlobalSetting(const QString &key, bool defaultValue)
{
    const ZvtSettingsScope settings{QLatin1String(globalSettingsGroup)};
    // An INI file gives a bool back as text. toBool() takes an empty text, "0" and "false" as
    // false and other text as true, so "no" written by saveGlobalSetting() would load as true.
    return settings->value(key, defaultValue).toBool();
}

// Leaves just a mark in the settings. The clearing is done by the ZvtApplication constructor at
// the next start, so the request can be withdrawn until then.
void ZavoltaQmlGlobal::deleteAllSettingsNextBoot()
{
    ZvtApplication::deleteAllSettingsNextBoot();
}

void ZavoltaQmlGlobal::clearDeleteAllSettingsNextBoot()
{
    ZvtApplication::clearDeleteAllSettingsNextBoot();
}

// ---------------------------------------------------------------------------------------------
// Logging switches

QStringList ZavoltaQmlGlobal::loggingCategories() const
{
    return ZvtLoggingCategoryRegister::instance()->registeredCategories();
}

void ZavoltaQmlGlobal::setCategoryLoggingOn(const QString &category, bool enable)
{
    ZvtLoggingCategoryRegister::instance()->setCategoryLoggingOn(category, enable);
}

bool ZavoltaQmlGlobal::categoryLoggingOn(const QString &category) const
{
    return ZvtLoggingCategoryRegister::instance()->categoryLoggingOn(category);
}

void ZavoltaQmlGlobal::updateLoggingFilterRules()
{
    ZvtLoggingCategoryRegister::instance()->setFilterRulesFromSettings(QString());
}

// ---------------------------------------------------------------------------------------------
// Firmware support

bool ZavoltaQmlGlobal::singleFirmwareSupport() const
{
    return FirmwarePluginManager::instance()->supportedFirmwareClasses().count() == 1;
}

bool ZavoltaQmlGlobal::singleVehicleSupport() const
{
    // This test has to come first: first() below needs a list that is not empty, and here a count
    // of exactly one gets through. With two firmware classes the answer is false without looking
    // at vehicles.
    if (!singleFirmwareSupport()) {
        return false;
    }
    FirmwarePluginManager *manager = FirmwarePluginManager::instance();
    return manager->supportedVehicleClasses(manager->supportedFirmwareClasses().first()).count() == 1;
}

bool ZavoltaQmlGlobal::px4ProFirmwareSupported() const
{
    return FirmwarePluginManager::instance()->supportedFirmwareClasses().contains(12);
}

// Gives 1 or 0 rather than a bool because the property is declared as int.
int ZavoltaQmlGlobal::apmFirmwareSupported() const
{
    return FirmwarePluginManager::instance()->supportedFirmwareClasses().contains(3) ? 1 : 0;
}

// ---------------------------------------------------------------------------------------------
// Flight map

void ZavoltaQmlGlobal::setFlightMapPosition(const QGeoCoordinate &coordinate)
{
    // Setting the same position again ends here without a signal. That stops a loop in which the
    // map writes the position, the signal updates the map, and the map writes it once more.
    if (coordinate == s_flightMapPosition) {
        return;
    }
    // Latitude and longitude are kept and an altitude is dropped, while the signal below passes
    // the coordinate as it was given.
    s_flightMapPosition.setLatitude(coordinate.latitude());
    s_flightMapPosition.setLongitude(coordinate.longitude());
    emit flightMapPositionChanged(coordinate);
}

void ZavoltaQmlGlobal::setFlightMapZoom(double zoom)
{
    // NaN never compares equal, so it always counts as a change.
    if (zoom == s_flightMapZoom) {
        return;
    }
    // Stored before the signal goes out, so a slot or binding that reads the property back sees
    // the new zoom.
    s_flightMapZoom = zoom;
    emit flightMapZoomChanged(zoom);
}

void ZavoltaQmlGlobal::_flightMapChanged()
{
    // A burst of changes is saved once, after its first change.
    if (!_flightMapSaveTimer.isActive()) {
        // The running timer is not restarted, or a map in steady motion would put its save off for
        // as long as it moves. Changes at 0, 300 and 900 ms lead to one write at 1000 ms with the
        // values of 900 ms; a change at 1200 ms starts a new wait that ends at 2200 ms.
        _flightMapSaveTimer.start();
    }
}

void ZavoltaQmlGlobal::_saveFlightMap()
{
    // Reads the static values at the time of writing, not those of the change that started the
    // timer, so the newest view is what gets stored.
    const ZvtSettingsScope settings{QLatin1String(flightMapPositionGroup)};
    settings->setValue(QLatin1String(kLatitudeKey), s_flightMapPosition.latitude());
    settings->setValue(QLatin1String(kLongitudeKey), s_flightMapPosition.longitude());
    settings->setValue(QLatin1String(kZoomKey), s_flightMapZoom);
}

// ---------------------------------------------------------------------------------------------
// Main window

void ZavoltaQmlGlobal::_setMainWindowValue(int &member, int value, const char *key)
{
    // member refers to one of the _window fields. Comparing with that cached value saves a
    // settings write when QML sets what is already there.
    if (member == value) {
        return;
    }
    member = value;
    const ZvtSettingsScope settings{QLatin1String(mainWindowStateGroup)};
    settings->setValue(QLatin1String(key), value);
}

void ZavoltaQmlGlobal::setMainWindowX(int x)
{
    _setMainWindowValue(_windowX, x, kXKey);
}

void ZavoltaQmlGlobal::setMainWindowY(int y)
{
    _setMainWindowValue(_windowY, y, kYKey);
}

void ZavoltaQmlGlobal::setMainWindowWidth(int width)
{
    _setMainWindowValue(_windowWidth, width, kWidthKey);
}

void ZavoltaQmlGlobal::setMainWindowHeight(int height)
{
    _setMainWindowValue(_windowHeight, height, kHeightKey);
}

void ZavoltaQmlGlobal::setMainWindowVisibility(int visibility)
{
    _setMainWindowValue(_windowVisibility, visibility, kVisibilityKey);
}

// Writes just the fields named by keys, so a caller can store the visibility and leave the stored
// geometry untouched. A key that matches no branch is skipped.
void ZavoltaQmlGlobal::_writeMainWindowState(const QStringList &keys)
{
    const ZvtSettingsScope settings{QLatin1String(mainWindowStateGroup)};
    for (const QString &key : keys) {
        if (key == QLatin1String(kXKey)) {
            settings->setValue(key, _windowX);
        } else if (key == QLatin1String(kYKey)) {
            settings->setValue(key, _windowY);
        } else if (key == QLatin1String(kWidthKey)) {
            settings->setValue(key, _windowWidth);
        } else if (key == QLatin1String(kHeightKey)) {
            settings->setValue(key, _windowHeight);
        } else if (key == QLatin1String(kVisibilityKey)) {
            settings->setValue(key, _windowVisibility);
        }
    }
}

bool ZavoltaQmlGlobal::saveMainWindowState(QObject *windowObject)
{
    auto *window = qobject_cast<QWindow *>(windowObject);
    // Covers a null argument as well as an object that is no window. Cached and stored state stay
    // as they were.
    if (!window) {
        return false;
    }
    switch (window->visibility()) {
    case QWindow::Windowed: {
        // The frame includes title bar and borders, so the position is the outer corner.
        // restoreMainWindowState() relies on this when it takes the margins off.
        const QRect frame = window->frameGeometry();
        _windowX = frame.x();
        _windowY = frame.y();
        _windowWidth = frame.width();
        _windowHeight = frame.height();
        _windowVisibility = QWindow::Windowed;
        _writeMainWindowState({QLatin1String(kXKey), QLatin1String(kYKey), QLatin1String(kWidthKey),
                               QLatin1String(kHeightKey), QLatin1String(kVisibilityKey)});
        emit mainWindowStateChanged();
        return true;
    }
    case QWindow::Maximized:
    case QWindow::FullScreen:
        // Position and size are left alone here: they still describe the last windowed state,
        // which would be lost if the size of the whole screen were stored over it.
        _windowVisibility = window->visibility();
        _writeMainWindowState({QLatin1String(kVisibilityKey)});
        emit mainWindowStateChanged();
        return true;
    // A hidden or minimised window ends here, so that neither state is what the next start
    // restores.
    default:
        return false;
    }
}

bool ZavoltaQmlGlobal::restoreMainWindowState(QObject *windowObject)
{
    auto *window = qobject_cast<QWindow *>(windowObject);
    // Without a positive width and height there is no stored geometry to go by, and the caller's
    // own default stays in force.
    if (!window || _windowWidth <= 0 || _windowHeight <= 0) {
        return false;
    }
    if (_windowVisibility == QWindow::Windowed) {
        QRect frame(_windowX, _windowY, _windowWidth, _windowHeight);
        bool onScreen = false;
        for (const QScreen *screen : QGuiApplication::screens()) {
            // One shared pixel is enough to keep the saved place. The test is there for a screen
            // that has since been unplugged or moved.
            if (screen->geometry().intersects(frame)) {
                onScreen = true;
                break;
            }
        }
        if (!onScreen) {
            if (const QScreen *primary = QGuiApplication::primaryScreen()) {
                const QRect screenRect = primary->geometry();
                // Centres the frame on the primary screen, whose origin need not be 0, 0. A saved
                // 800 by 600 frame at x 2500 misses a single 1920 by 1080 screen, so it moves to x
                // (1920 - 800) / 2 = 560 and y (1080 - 600) / 2 = 240.
                frame.moveTo(screenRect.x() + (screenRect.width() - _windowWidth) / 2,
                             screenRect.y() + (screenRect.height() - _windowHeight) / 2);
            } else {
                frame.moveTo(0, 0);
            }
        }
        const QMargins margins = window->frameMargins();
        // resize() takes the inner size, while the stored one includes the frame. A stored 816 by
        // 639 with margins of 8 left, right and below and 31 above gives 800 by 600. Without this
        // the window would grow by its frame at each restart. The minimum of 1 keeps the size
        // valid when the margins exceed it.
        window->resize(qMax(1, _windowWidth - margins.left() - margins.right()),
                       qMax(1, _windowHeight - margins.top() - margins.bottom()));
        window->setFramePosition(frame.topLeft());
        window->setVisibility(QWindow::Windowed);
    } else {
        window->resize(_windowWidth, _windowHeight);
        window->setFramePosition(QPoint(_windowX, _windowY));
        window->setVisibility(static_cast<QWindow::Visibility>(_windowVisibility));
    }
    return true;
}

bool ZavoltaQmlGlobal::fitWindowToScreen(QObject *windowObject) const
{
    auto *window = qobject_cast<QWindow *>(windowObject);
    if (!window || window->visibility() == QWindow::Maximized || window->visibility() == QWindow::FullScreen) {
        return false;
    }
    // A window without a screen of its own is measured against the primary one. With no screen at
    // all there is nothing to fit to.
    const QScreen *screen = window->screen() ? window->screen() : QGuiApplication::primaryScreen();
    if (!screen) {
        return false;
    }
    const QRect available = screen->availableGeometry();
    const QMargins margins = window->frameMargins();
    // Room for the content once the frame is taken off. With 1920 by 1040 available and margins of
    // 8, 31, 8 and 8 it is 1904 by 1001, so a 2000 by 900 window becomes 1904 by 900 with a frame
    // of 1920 by 939.
    const QSize room = available.size().shrunkBy(margins);
    const QSize size = window->size().boundedTo(room).expandedTo(QSize(1, 1));
    if (size != window->size()) {
        window->resize(size);
    }
    const QSize frame = size.grownBy(margins);
    const QPoint at = window->framePosition();
    // The far limit is built from left plus width because QRect::right() is one pixel less. The
    // size was cut first, so the far limit is not below the near one wherever the screen has room
    // for the frame and a pixel. In the example above x can be only 0 and y runs from 0 to 101.
    const QPoint inside(qBound(available.left(), at.x(), available.left() + available.width() - frame.width()),
                        qBound(available.top(), at.y(), available.top() + available.height() - frame.height()));
    // A window that already fits is neither resized nor moved, which spares it needless geometry
    // events.
    if (inside != at) {
        window->setFramePosition(inside);
    }
    qCDebug(ZavoltaQmlGlobalLog) << "window fitted to" << available << "at" << inside << size;
    return true;
}

// ---------------------------------------------------------------------------------------------
// Helpers for the screens

bool ZavoltaQmlGlobal::linesIntersect(QPointF xLine1, QPointF yLine1, QPointF xLine2, QPointF yLine2) const
{
    // Despite their names, the first two arguments are the two end points of the first line and
    // the last two those of the second.
    QPointF intersectPoint;
    const QLineF first(xLine1, yLine1);
    const QLineF second(xLine2, yLine2);
    // Bounded means that the crossing lies on both segments, not on their extensions; parallel
    // lines give none. (0,0)-(10,10) and (0,10)-(10,0) cross at (5,5) and count. If the second
    // line starts at (10,10), they share an end of the first and do not count. A second line that
    // ends in the middle of the first does.
    return first.intersects(second, &intersectPoint) == QLineF::BoundedIntersection && intersectPoint != xLine1
           && intersectPoint != yLine1;
}

QString ZavoltaQmlGlobal::altitudeModeExtraUnits(AltMode altMode) const
{
    switch (altMode) {
    case AltitudeModeAbsolute:
        return tr("(AMSL)");
    case AltitudeModeCalcAboveTerrain:
        return tr("(CalcT)");
    case AltitudeModeTerrainFrame:
        return tr("(TerrF)");
    // Several modes at once have no single suffix, so a caller has to settle this case before it
    // asks. Relative and none reach the default and get no suffix.
    case AltitudeModeMixed:
        qCWarning(ZavoltaQmlGlobalLog) << "Internal Error: ZavoltaQmlGlobal::altitudeModeExtraUnits called with altMode == AltitudeModeMixed";
        return QString();
    default:
        return QString();
    }
}

QString ZavoltaQmlGlobal::altitudeModeShortDescription(AltMode altMode) const
{
    // Here the mixed mode has a text of its own, unlike in altitudeModeExtraUnits(). A mode
    // without a case gives an empty text.
    switch (altMode) {
    case AltitudeModeMixed:
        return tr("Mixed Modes");
    case AltitudeModeRelative:
        return tr("Relative To Launch");
    case AltitudeModeAbsolute:
        return tr("AMSL");
    case AltitudeModeCalcAboveTerrain:
        return tr("Calc Above Terrain");
    case AltitudeModeTerrainFrame:
        return tr("Terrain Frame");
    default:
        return QString();
    }
}

QString ZavoltaQmlGlobal::appName() const
{
    return QCoreApplication::applicationName();
}

QString ZavoltaQmlGlobal::zvtVersion() const
{
    QString version = QCoreApplication::applicationVersion();
    const QString abi = QSysInfo::buildAbi();
    // The build ABI tells what the program was built for, not what the system is.
    // "x86_64-little_endian-lp64" contains no "32" but "64", so v1.1.1 becomes "v1.1.1 64 bit". An
    // ABI with neither leaves the version bare.
    if (abi.contains(QLatin1String("32"))) {
        version += QLatin1Char(' ') + tr("32 bit");
    } else if (abi.contains(QLatin1String("64"))) {
        version += QLatin1Char(' ') + tr("64 bit");
    }
    return version;
}

QString ZavoltaQmlGlobal::elevationProviderName() const
{
    // Both steps may give null, and the name is then empty.
    FlightMapSettings *settings = _settingsManager ? _settingsManager->flightMapSettings() : nullptr;
    return settings ? settings->elevationMapProvider()->rawValue().toString() : QString();
}
