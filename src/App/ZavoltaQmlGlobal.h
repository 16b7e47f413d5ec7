/*
 * Declares the object through which QML reads C++ state and calls C++ functions. Properties
 * without a change signal are marked CONSTANT, so bindings read them once; the flight-map and
 * main-window properties can be written and have signals. The manager pointers are borrowed, while
 * the palette, the unit conversion and the save timer belong to the object. A map change travels
 * from its setter through its signal to _flightMapChanged(), which starts the timer that ends in
 * _saveFlightMap().
 */
#pragma once

#include "AltitudeMode.h"
#include "QmlUnitsConversion.h"

#include <QtCore/QObject>
#include <QtCore/QPointF>
#include <QtCore/QTimer>
#include <QtPositioning/QGeoCoordinate>

// Forward declarations spare includers the headers of these classes. The code moc generates needs
// the full types for pointer properties and gets them from the Q_MOC_INCLUDE lines in the class.
class ADSBVehicleManager;
class FactGroup;
class LinkManager;
class MissionCommandTree;
class MultiVehicleManager;
class VideoManager;
class QQmlEngine;
class QJSEngine;
class SettingsManager;
class ZvtCorePlugin;
class ZvtMapEngineManager;
class ZvtPalette;
class ZvtPositionManager;

// The QML singleton "Zavolta": every screen reaches the process-wide managers through it, and it keeps the
// flight-map view, the main-window geometry, free-form QML settings and the logging switches.
class ZavoltaQmlGlobal : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("ADSBVehicleManager.h")
    Q_MOC_INCLUDE("FactGroup.h")
    Q_MOC_INCLUDE("LinkManager.h")
    Q_MOC_INCLUDE("MissionCommandTree.h")
    Q_MOC_INCLUDE("MultiVehicleManager.h")
    Q_MOC_INCLUDE("VideoManager.h")
    Q_MOC_INCLUDE("SettingsManager.h")
    Q_MOC_INCLUDE("ZvtCorePlugin.h")
    Q_MOC_INCLUDE("ZvtMapEngineManager.h")
    Q_MOC_INCLUDE("ZvtPalette.h")
    Q_MOC_INCLUDE("ZvtPositionManager.h")

    Q_PROPERTY(QString appName READ appName CONSTANT)
    Q_PROPERTY(LinkManager *linkManager READ linkManager CONSTANT)
    Q_PROPERTY(MultiVehicleManager *multiVehicleManager READ multiVehicleManager CONSTANT)
    Q_PROPERTY(VideoManager *videoManager READ videoManager CONSTANT)
    Q_PROPERTY(ZvtMapEngineManager *mapEngineManager READ mapEngineManager CONSTANT)
    Q_PROPERTY(ZvtPositionManager *zvtPositionManger READ zvtPositionManger CONSTANT)
    Q_PROPERTY(SettingsManager *settingsManager READ settingsManager CONSTANT)
    Q_PROPERTY(ADSBVehicleManager *adsbVehicleManager READ adsbVehicleManager CONSTANT)
    Q_PROPERTY(ZvtCorePlugin *corePlugin READ corePlugin CONSTANT)
    Q_PROPERTY(MissionCommandTree *missionCommandTree READ missionCommandTree CONSTANT)
    Q_PROPERTY(FactGroup *gpsRtk READ gpsRtkFactGroup CONSTANT)
    Q_PROPERTY(ZvtPalette *globalPalette MEMBER _globalPalette CONSTANT)
    Q_PROPERTY(QmlUnitsConversion *unitsConversion READ unitsConversion CONSTANT)
    Q_PROPERTY(bool singleFirmwareSupport READ singleFirmwareSupport CONSTANT)
    Q_PROPERTY(bool singleVehicleSupport READ singleVehicleSupport CONSTANT)
    Q_PROPERTY(bool px4ProFirmwareSupported READ px4ProFirmwareSupported CONSTANT)
    Q_PROPERTY(int apmFirmwareSupported READ apmFirmwareSupported CONSTANT)
    Q_PROPERTY(QGeoCoordinate flightMapPosition READ flightMapPosition WRITE setFlightMapPosition NOTIFY flightMapPositionChanged)
    Q_PROPERTY(double flightMapZoom READ flightMapZoom WRITE setFlightMapZoom NOTIFY flightMapZoomChanged)
    /// The flight map's zoom when none is stored (the whole world).
    Q_PROPERTY(double defaultFlightMapZoom READ defaultFlightMapZoom CONSTANT)
    Q_PROPERTY(double flightMapInitialZoom MEMBER _flightMapInitialZoom CONSTANT)
    Q_PROPERTY(QString parameterFileExtension READ parameterFileExtension CONSTANT)
    Q_PROPERTY(QString missionFileExtension READ missionFileExtension CONSTANT)
    Q_PROPERTY(QString telemetryFileExtension READ telemetryFileExtension CONSTANT)
    Q_PROPERTY(QString zvtVersion READ zvtVersion CONSTANT)
    Q_PROPERTY(double zOrderTopMost READ zOrderTopMost CONSTANT)
    Q_PROPERTY(double zOrderWidgets READ zOrderWidgets CONSTANT)
    Q_PROPERTY(double zOrderMapItems READ zOrderMapItems CONSTANT)
    Q_PROPERTY(double zOrderVehicles READ zOrderVehicles CONSTANT)
    Q_PROPERTY(double zOrderWaypointIndicators READ zOrderWaypointIndicators CONSTANT)
    Q_PROPERTY(double zOrderTrajectoryLines READ zOrderTrajectoryLines CONSTANT)
    Q_PROPERTY(double zOrderWaypointLines READ zOrderWaypointLines CONSTANT)
    Q_PROPERTY(bool hasAPMSupport READ hasAPMSupport CONSTANT)
    Q_PROPERTY(bool hasMAVLinkInspector READ hasMAVLinkInspector CONSTANT)
    Q_PROPERTY(int mainWindowX READ mainWindowX WRITE setMainWindowX NOTIFY mainWindowStateChanged)
    Q_PROPERTY(int mainWindowY READ mainWindowY WRITE setMainWindowY NOTIFY mainWindowStateChanged)
    Q_PROPERTY(int mainWindowWidth READ mainWindowWidth WRITE setMainWindowWidth NOTIFY mainWindowStateChanged)
    Q_PROPERTY(int mainWindowHeight READ mainWindowHeight WRITE setMainWindowHeight NOTIFY mainWindowStateChanged)
    Q_PROPERTY(int mainWindowVisibility READ mainWindowVisibility WRITE setMainWindowVisibility NOTIFY mainWindowStateChanged)
    Q_PROPERTY(QString elevationProviderName READ elevationProviderName CONSTANT)
    Q_PROPERTY(QString elevationProviderNotice READ elevationProviderName CONSTANT)

public:
    // The values the plan items use.
    enum AltMode {
        // The values are taken from AltitudeMode, so a number passed between the two enums keeps
        // its meaning. A mode added there needs an entry here, and a case in the two text methods
        // if it is to have a text.
        AltitudeModeMixed = AltitudeMode::AltitudeModeMixed,
        AltitudeModeRelative = AltitudeMode::AltitudeModeRelative,
        AltitudeModeAbsolute = AltitudeMode::AltitudeModeAbsolute,
        AltitudeModeCalcAboveTerrain = AltitudeMode::AltitudeModeCalcAboveTerrain,
        AltitudeModeTerrainFrame = AltitudeMode::AltitudeModeTerrainFrame,
        AltitudeModeNone = AltitudeMode::AltitudeModeNone,
    };
    // Lets QML write the names, as in Zavolta.AltitudeModeRelative, and pass them to the invokable
    // methods below.
    Q_ENUM(AltMode)

    explicit ZavoltaQmlGlobal(QObject *parent = nullptr);
    /// Writes a flight-map change still waiting for its save.
    ~ZavoltaQmlGlobal() override;

    /// Registers the general-purpose QML classes and the two singletons; called once before any QML loads.
    static void registerQmlTypes();

    // The group names are part of the stored settings: renaming one hides what users have saved in
    // that group.
    static constexpr const char *flightMapPositionGroup = "FlightMapPosition";
    static constexpr const char *mainWindowStateGroup = "MainWindowState";
    static constexpr const char *globalSettingsGroup = "ZvtQml";
    // Counted in milliseconds from the first unsaved change, so a crash loses about the last
    // second of map movement at most.
    static constexpr int flightMapSaveDelayMs = 1000;

    // The keys are picked by the QML callers and share one group, so two screens that use the same
    // key see each other's value.
    Q_INVOKABLE void saveGlobalSetting(const QString &key, const QString &value);
    Q_INVOKABLE QString loadGlobalSetting(const QString &key, const QString &defaultValue);
    Q_INVOKABLE void saveBoolGlobalSetting(const QString &key, bool value);
    Q_INVOKABLE bool loadBoolGlobalSetting(const QString &key, bool defaultValue);
    Q_INVOKABLE void deleteAllSettingsNextBoot();
    Q_INVOKABLE void clearDeleteAllSettingsNextBoot();

    // This station has no simulated links: these do nothing.
    Q_INVOKABLE void startPX4MockLink(bool /*sendStatusText*/) {}
    // The functions exist so that QML calling them still runs; a call to a function that is
    // missing would raise a TypeError and end the calling script.
    Q_INVOKABLE void startGenericMockLink(bool /*sendStatusText*/) {}
    Q_INVOKABLE void startAPMArduCopterMockLink(bool /*sendStatusText*/) {}
    Q_INVOKABLE void startAPMArduPlaneMockLink(bool /*sendStatusText*/) {}
    Q_INVOKABLE void startAPMArduSubMockLink(bool /*sendStatusText*/) {}
    Q_INVOKABLE void startAPMArduRoverMockLink(bool /*sendStatusText*/) {}
    Q_INVOKABLE void stopOneMockLink() {}

    Q_INVOKABLE QStringList loggingCategories() const;
    Q_INVOKABLE void setCategoryLoggingOn(const QString &category, bool enable);
    Q_INVOKABLE bool categoryLoggingOn(const QString &category) const;
    Q_INVOKABLE void updateLoggingFilterRules();

    /// True when the segments cross at a point other than an end point of the first one.
    Q_INVOKABLE bool linesIntersect(QPointF xLine1, QPointF yLine1, QPointF xLine2, QPointF yLine2) const;

    // The argument is a plain QObject because QML hands its window over as one. The type is tested
    // inside, and false means that nothing was stored.
    Q_INVOKABLE bool saveMainWindowState(QObject *windowObject);
    // False means that the window was left untouched, so the caller can apply a default geometry.
    Q_INVOKABLE bool restoreMainWindowState(QObject *windowObject);
    /// Shrinks a windowed window to its screen's available area and moves it inside; false when it is not a
    /// window, not windowed, or has no screen.
    Q_INVOKABLE bool fitWindowToScreen(QObject *windowObject) const;

    Q_INVOKABLE QString altitudeModeExtraUnits(AltMode altMode) const;
    Q_INVOKABLE QString altitudeModeShortDescription(AltMode altMode) const;

    QString appName() const;
    // Borrowed pointers. QML reads them through properties and does not take ownership, whereas an
    // object without a parent returned by an invokable method may be deleted by the script engine.
    LinkManager *linkManager() const { return _linkManager; }
    MultiVehicleManager *multiVehicleManager() const { return _multiVehicleManager; }
    VideoManager *videoManager() const { return _videoManager; }
    ZvtMapEngineManager *mapEngineManager() const { return _mapEngineManager; }
    ZvtPositionManager *zvtPositionManger() const { return _zvtPositionManager; }
    SettingsManager *settingsManager() const { return _settingsManager; }
    ADSBVehicleManager *adsbVehicleManager() const { return _adsbVehicleManager; }
    ZvtCorePlugin *corePlugin() const { return _corePlugin; }
    MissionCommandTree *missionCommandTree() const { return _missionCommandTree; }
    // Null when there was no GPSManager at the time of construction, so QML has to test it before
    // use.
    FactGroup *gpsRtkFactGroup() const { return _gpsRtkFactGroup; }
    // Points into this object and is valid no longer than the object is. It is not const because
    // it gives out a changeable pointer to a member.
    QmlUnitsConversion *unitsConversion() { return &_unitsConversion; }

    bool singleFirmwareSupport() const;
    bool singleVehicleSupport() const;
    bool px4ProFirmwareSupported() const;
    int apmFirmwareSupported() const;

    // Returns the static value, so this getter and lastFlightMapPosition() agree at any time.
    QGeoCoordinate flightMapPosition() const { return s_flightMapPosition; }
    /// The same position for code without the QML global object.
    static QGeoCoordinate lastFlightMapPosition() { return s_flightMapPosition; }
    double flightMapZoom() const { return s_flightMapZoom; }
    // Being constexpr, it can initialise s_flightMapZoom at compile time, with no dependence on
    // the order in which static objects are made.
    static constexpr double defaultFlightMapZoom() { return 2.0; }
    void setFlightMapPosition(const QGeoCoordinate &coordinate);
    void setFlightMapZoom(double zoom);

    // The file extensions have no leading dot; code that builds a file name or a filter adds it.
    QString parameterFileExtension() const { return QStringLiteral("params"); }
    QString missionFileExtension() const { return QStringLiteral("mission"); }
    QString telemetryFileExtension() const { return QStringLiteral("tlog"); }
    QString zvtVersion() const;

    // Higher values are drawn over lower ones, but Qt Quick compares z among siblings only. On the
    // map, waypoint lines (47) lie under trajectory lines (48), then come vehicles (49), then map
    // items and waypoint indicators (50 both). Items with the same value are drawn in the order in
    // which they are declared.
    static constexpr double zOrderTopMost() { return 1000; }
    static constexpr double zOrderWidgets() { return 100; }
    static constexpr double zOrderMapItems() { return 50; }
    static constexpr double zOrderVehicles() { return 49; }
    static constexpr double zOrderWaypointIndicators() { return 50; }
    static constexpr double zOrderTrajectoryLines() { return 48; }
    static constexpr double zOrderWaypointLines() { return 47; }
    static constexpr bool hasAPMSupport() { return true; }
    static constexpr bool hasMAVLinkInspector() { return true; }

    // These give the cached values; the live window is not asked. After saveMainWindowState() on a
    // windowed window they describe the frame, borders included.
    int mainWindowX() const { return _windowX; }
    int mainWindowY() const { return _windowY; }
    int mainWindowWidth() const { return _windowWidth; }
    int mainWindowHeight() const { return _windowHeight; }
    int mainWindowVisibility() const { return _windowVisibility; }
    void setMainWindowX(int x);
    void setMainWindowY(int y);
    void setMainWindowWidth(int width);
    void setMainWindowHeight(int height);
    void setMainWindowVisibility(int visibility);

    QString elevationProviderName() const;

    /// True while a flight-map change waits for its save.
    bool flightMapSavePending() const { return _flightMapSaveTimer.isActive(); }

signals:
    // Sent when the position differs from the stored one, and after it was stored.
    void flightMapPositionChanged(const QGeoCoordinate &flightMapPosition);
    void flightMapZoomChanged(double flightMapZoom);
    // One signal serves the five window properties, so a binding on any of them is evaluated again
    // when one changes.
    void mainWindowStateChanged();

private slots:
    // Takes no argument, so signals with different argument types can both be connected to it.
    void _flightMapChanged();
    void _saveFlightMap();

private:
    // The reference lets one function serve the five setters. The key has to be the one the
    // constructor reads for that field, or the value would come back in the wrong place.
    void _setMainWindowValue(int &member, int value, const char *key);
    void _writeMainWindowState(const QStringList &keys);

    // Members are initialised in the order of their declaration, so this order is also the one in
    // which the constructor asks for the manager instances.
    ZvtMapEngineManager *_mapEngineManager = nullptr;
    ADSBVehicleManager *_adsbVehicleManager = nullptr;
    ZvtPositionManager *_zvtPositionManager = nullptr;
    MissionCommandTree *_missionCommandTree = nullptr;
    LinkManager *_linkManager = nullptr;
    MultiVehicleManager *_multiVehicleManager = nullptr;
    VideoManager *_videoManager = nullptr;
    SettingsManager *_settingsManager = nullptr;
    ZvtCorePlugin *_corePlugin = nullptr;
    // Made by the constructor as a child of this object, so it is deleted along with it, unlike
    // the managers around it.
    ZvtPalette *_globalPalette = nullptr;
    FactGroup *_gpsRtkFactGroup = nullptr;
    // Given to QML as it stands, without a setter. It is separate from the default zoom of 2,
    // which is the fallback for the stored view.
    double _flightMapInitialZoom = 17.0;
    QmlUnitsConversion _unitsConversion;
    // Doubles as the mark for unsaved changes: while it is active, the settings are behind the
    // static values, and the destructor has to write.
    QTimer _flightMapSaveTimer;
    int _windowX = 0;
    int _windowY = 0;
    int _windowWidth = 0;
    int _windowHeight = 0;
    // Holds a QWindow::Visibility as a plain number, the form in which it is stored.
    int _windowVisibility = 0;

    // Static, so the view outlives the QML object and can be read without one. Until the first
    // object is constructed it holds the start values rather than the saved ones.
    static QGeoCoordinate s_flightMapPosition;
    static double s_flightMapZoom;
};
