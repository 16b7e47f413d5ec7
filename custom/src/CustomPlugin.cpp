/*
 * Plugs the edition into the core: a factory registered during static initialisation leads the
 * core to one shared object, whose overrides then supply engine, window, pages, colours and
 * telemetry layouts. Colours and telemetry bars come from the constant tables at the top, looked
 * up by colour name or by settings group and vehicle. Vehicle events, settings pages and action
 * gates are passed on to the plug-ins through MrvPluginHooks. The engine, its URL interceptor and
 * the plug-in object share a lifetime rule: the interceptor has to leave the engine before it is
 * destroyed, both when a new engine is made and at cleanup.
 */
#include "CustomPlugin.h"

#include <algorithm>

#include "CustomOptions.h"
#include "CustomOverrideInterceptor.h"
#include "Fact.h"
#include "FactMetaData.h"
#include "FactValueGrid.h"
#include "InstrumentValueData.h"
#include "MrvPlanLibraryHooks.h"
#include "MrvPluginHooks.h"
#include "MrvSetupHooks.h"
#include "PluginsBase.h"
#include "PluginsFactory.h"
#include "PluginsRegistry.h"
#include "QmlComponentInfo.h"
#include "QmlObjectListModel.h"
#include "RemoteIDSettings.h"
#include "SettingsManager.h"
#include "Vehicle.h"
#include "WindowsWindowHelper.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QMutex>
#include <QtQml/QQmlApplicationEngine>
#include <QtQml/QQmlComponent>
#include <QtQml/QQmlContext>
#include <QtQuick/QQuickItem>
#include <QtQuick/QQuickWindow>

ZVT_LOGGING_CATEGORY(CustomPluginLog, "gcs.custom.customplugin")

namespace {

// The edition's colours; every other name keeps the core's.
struct EditionColor
{
    // Compared exactly, including case, with the name the palette asks for, so a misspelt entry
    // simply never applies.
    const char *name;
    // Eight-digit values carry the alpha first: "#66a3bfba" is the colour #a3bfba with alpha 0x66,
    // or 102 of 255.
    const char *values[4]; // light disabled, light enabled, dark disabled, dark enabled
};

// adjustPaletteColors takes the first entry with a matching name, so a second entry for the same
// name would have no effect.
const EditionColor kEditionColors[] = {
    {"window", {"#60807a", "#60807a", "#131a18", "#131a18"}},
    {"windowShadeLight", {"#a3bfba", "#a3bfba", "#131a18", "#131a18"}},
    {"windowShade", {"#66a3bfba", "#a3bfba", "#66263331", "#263331"}},
    {"windowShadeDark", {"#f2fffd", "#f2fffd", "#131a18", "#131a18"}},
    {"text", {"#80000000", "#000000", "#80ffffff", "#ffffff"}},
    {"warningText", {"#8c0000", "#8c0000", "#e03131", "#e03131"}},
    {"button", {"#cbe0bc", "#a3bfba", "#495057", "#60807a"}},
    {"buttonBorder", {"#BED2CE", "#d9d9d9", "#707070", "#adadb8"}},
    {"buttonText", {"#80000000", "#000000", "#B0ffffff", "#ffffff"}},
    {"buttonHighlight", {"#e4e4e4", "#36b39e", "#495057", "#36b39e"}},
    {"buttonHighlightText", {"#2c2c2c", "#212529", "#777c89", "#ffffff"}},
    {"primaryButton", {"#6636b39e", "#36b39e", "#6636b39e", "#36b39e"}},
    {"primaryButtonText", {"#80000000", "#000000", "#ffffff", "#ffffff"}},
    {"textField", {"#a3bfba", "#a3bfba", "#60807a", "#60807a"}},
    {"textFieldText", {"#80000000", "#000000", "#B0ffffff", "#ffffff"}},
    {"mapButton", {"#585858", "#212529", "#585858", "#000000"}},
    {"mapButtonHighlight", {"#585858", "#be781c", "#585858", "#07916d"}},
    {"mapIndicator", {"#585858", "#be781c", "#585858", "#9dda4f"}},
    {"mapIndicatorChild", {"#585858", "#766043", "#585858", "#527942"}},
    {"colorGreen", {"#009431", "#009431", "#0ca678", "#27bf89"}},
    {"colorYellow", {"#a2a200", "#a2a200", "#ffff00", "#ffff00"}},
    {"colorYellowGreen", {"#799f26", "#799f26", "#9dbe2f", "#9dbe2f"}},
    {"colorOrange", {"#ffaa00", "#ffaa00", "#f6921e", "#ffaa00"}},
    {"colorRed", {"#ed3939", "#ed3939", "#e03131", "#ed3939"}},
    {"colorGrey", {"#808080", "#808080", "#8b90a0", "#8b90a0"}},
    {"colorBlue", {"#1a72ff", "#1a72ff", "#228be6", "#228be6"}},
    {"alertBackground", {"#b45d48", "#fffb8f", "#d4b106", "#d4b106"}},
    {"alertBorder", {"#808080", "#808080", "#876800", "#876800"}},
    {"alertText", {"#fff9ed", "#212529", "#fff9ed", "#000000"}},
    {"missionItemEditor", {"#a3bfba", "#a3bfba", "#263331", "#263331"}},
    {"toolStripHoverColor", {"#60807a", "#9bb3ae", "#3d524e", "#3d524e"}},
    {"statusFailedText", {"#9d9d9d", "#000000", "#707070", "#ffffff"}},
    {"statusPassedText", {"#9d9d9d", "#000000", "#707070", "#ffffff"}},
    {"statusPendingText", {"#9d9d9d", "#000000", "#707070", "#ffffff"}},
    {"toolbarBackground", {"#60807a", "#60807a", "#131a18", "#131a18"}},
    {"groupBorder", {"#80000000", "#000000", "#80ffffff", "#ffffff"}},
    {"topToolbar", {"#a3bfba", "#a3bfba", "#131a18", "#131a18"}},
    {"topDropPanel", {"#f2fffd", "#f2fffd", "#131a18", "#131a18"}},
    {"toolbar", {"#a3bfba", "#a3bfba", "#263331", "#263331"}},
    {"bigPanel", {"#f2fffd", "#f2fffd", "#131a18", "#131a18"}},
    {"generalPanel", {"#f2fffd", "#f2fffd", "#263331", "#263331"}},
    {"interactionComponent", {"#4D60807A", "#9960807A", "#2560807A", "#60807A"}},
    {"specialTag", {"#ffaa00", "#ffaa00", "#ffaa00", "#ffaa00"}},
    {"panelBoard", {"#a3bfba", "#a3bfba", "#60807a", "#60807a"}},
    {"lightColor", {"#f2fffd", "#f2fffd", "#60807a", "#60807a"}},
    {"middleColor", {"#a3bfba", "#a3bfba", "#263331", "#263331"}},
    {"darkColor", {"#60807a", "#60807a", "#131a18", "#131a18"}},
    {"tabNormalstart", {"#36b39e", "#36b39e", "#36b39e", "#36b39e"}},
    {"tabHoverstart", {"#1936b39e", "#1936b39e", "#1936b39e", "#1936b39e"}},
    {"tabNormalstop", {"#36b39e", "#36b39e", "#36b39e", "#36b39e"}},
    {"tabHoverstop", {"#8836b39e", "#8836b39e", "#8836b39e", "#8836b39e"}},
    {"mainToolBarIcon", {"#66000000", "#000000", "#66ffffff", "#ffffff"}},
    {"mainToolBarHover", {"#66f2fffd", "#66f2fffd", "#6660807a", "#6660807a"}},
    {"mainToolBarSeleted", {"#f2fffd", "#f2fffd", "#60807a", "#60807a"}},
    {"toolBarIcon", {"#7d7d7d", "#000000", "#66ffffff", "#ffffff"}},
    {"toolBarHover", {"#66f2fffd", "#66f2fffd", "#6660807a", "#6660807a"}},
    {"toolBarSeleted", {"#f2fffd", "#f2fffd", "#60807a", "#60807a"}},
    {"progressBar", {"#dddddd", "#dddddd", "#dddddd", "#dddddd"}},
    {"progressBarFinished", {"#36b39e", "#36b39e", "#36b39e", "#36b39e"}},
    {"brandingPurple", {"#4a2c6d", "#60807a", "#4a2c6d", "#131a18"}},
    {"brandingBlue", {"#48d6ff", "#6045c5", "#48d6ff", "#6045c5"}},
    {"toolStripFGColor", {"#808080", "#f2fffd", "#808080", "#60807a"}},
    {"mapWidgetBorderLight", {"#a3bfba", "#a3bfba", "#60807a", "#60807a"}},
    {"mapWidgetBorderDark", {"#000000", "#212529", "#000000", "#000000"}},
    {"mapMissionTrajectory", {"#ffaa00", "#ffaa00", "#ffaa00", "#ffaa00"}},
    {"surveyPolygonInterior", {"#008000", "#008000", "#008000", "#008000"}},
    {"surveyPolygonTerrainCollision", {"#ff0000", "#ff0000", "#ff0000", "#ff0000"}},
};

// One cell of a default telemetry layout; a null text is the fact name.
struct TelemetryEntry
{
    // Group and fact together are passed to setFact, so both have to match names the vehicle's
    // facts really use.
    const char *group;
    const char *fact;
    bool showUnits;
    const char *text = nullptr;
};

using TelemetryEntries = QList<TelemetryEntry>;

// The order of the entries is the order of the cells, from top to bottom in the "Above" bar and
// from left to right in the "Right" bar.
const TelemetryEntries kLargeBarAirspeed = {{"Vehicle", "altitudeRelative", true}, {"Vehicle", "climbRate", true}, {"Vehicle", "airSpeed", true}};
const TelemetryEntries kLargeBarOther = {{"Vehicle", "altitudeRelative", true}, {"Vehicle", "climbRate", true}, {"Vehicle", "groundSpeed", true}};
const TelemetryEntries kLargeBarRover = {{"Vehicle", "groundSpeed", true}};

// Four entries give two columns of two rows. The two custom texts replace the fact names as
// labels.
const TelemetryEntries kBarRover = {{"Vehicle", "distanceToHome", true},
                                    {"Vehicle", "flightDistance", true, "Mileage"},
                                    {"Vehicle", "flightTime", false, "travelTime"},
                                    {"Vehicle", "throttlePct", true}};
// The only list laid out in four columns: seven entries need two rows, which leaves the last of
// the eight cells empty.
const TelemetryEntries kBarFixedWing = {{"Vehicle", "groundSpeed", true},    {"wind", "speed", true},
                                        {"Vehicle", "throttlePct", true},    {"efi", "rpm", false},
                                        {"Vehicle", "distanceToHome", true}, {"Vehicle", "flightDistance", true},
                                        {"Vehicle", "flightTime", false}};
const TelemetryEntries kBarVtolFirstPage = {{"Vehicle", "groundSpeed", true},
                                            {"wind", "speed", true},
                                            {"Vehicle", "flightDistance", true},
                                            {"Vehicle", "distanceToHome", true},
                                            {"Vehicle", "flightTime", false}};
// Cells are filled column by column, so with two rows the order rpm1, rpm3, rpm2, rpm4 puts rpm1
// beside rpm2 in the top row and rpm3 beside rpm4 below them. Sorting the list by number would
// change that picture.
const TelemetryEntries kBarVtolOtherPages = {{"rpm", "rpm1", false}, {"rpm", "rpm3", false}, {"rpm", "rpm2", false},
                                             {"rpm", "rpm4", false}, {"Vehicle", "throttlePct", true}, {"efi", "rpm", false}};
const TelemetryEntries kBarHelicopter = {{"Vehicle", "throttlePct", true},
                                         {"rpm", "rpm1", false},
                                         {"Vehicle", "distanceToHome", true},
                                         {"Vehicle", "flightDistance", true},
                                         {"Vehicle", "flightTime", false}};
// The same column-wise rpm order as in the VTOL list; five entries in three columns of two rows
// leave the last cell empty.
const TelemetryEntries kBarOtherPages = {{"rpm", "rpm1", false}, {"rpm", "rpm3", false}, {"rpm", "rpm2", false},
                                         {"rpm", "rpm4", false}, {"Vehicle", "throttlePct", true}};
const TelemetryEntries kBarFirstPage = {{"Vehicle", "distanceToHome", true}, {"Vehicle", "flightDistance", true}, {"Vehicle", "flightTime", false}};

// Compared with the grid's vehicleClass(), whereas kMavTypeHelicopter is compared with the
// vehicle's own vehicleType(). The two kinds of number must not be mixed.
constexpr int kVehicleClassFixedWing = 1;
constexpr int kVehicleClassAirship = 7;
constexpr int kVehicleClassRoverBoat = 10;
constexpr int kVehicleClassVTOL = 20;
constexpr int kMavTypeHelicopter = 4;

// Column comes first, then row. Both must lie inside the grid that buildEmptyGrid has just made,
// because the result is used without a null check.
InstrumentValueData *cellAt(FactValueGrid *grid, int column, int row)
{
    return grid->columns()->value<QmlObjectListModel *>(column)->value<InstrumentValueData *>(row);
}

void applyEntry(InstrumentValueData *cell, const TelemetryEntry &entry)
{
    const QString fact = QString::fromLatin1(entry.fact);
    // The fact is set before the text and the units, so the entry's own choices are applied last.
    cell->setFact(QString::fromLatin1(entry.group), fact);
    const QString text = entry.text ? QString::fromLatin1(entry.text) : fact;
    // An entry without a text falls back to the fact name and is skipped here, so the label stays
    // as setFact left it. "flightDistance" with "Mileage" does reach setText.
    if (!text.isEmpty() && text != fact) {
        cell->setText(text);
    }
    cell->setShowUnits(entry.showUnits);
}

// Columns of rows, every cell emptied.
void buildEmptyGrid(FactValueGrid *grid, int columns, int rows)
{
    // The first column is expected to bring the first row with it, which is why both loops below
    // start at 1. For 3 columns and 2 rows this means one column, one more row, then two more
    // columns. The grid has to be empty beforehand, or the indices used for clearing would not
    // cover it.
    grid->appendColumn();
    for (int i = 1; i < rows; i++) {
        grid->appendRow();
    }
    for (int i = 1; i < columns; i++) {
        grid->appendColumn();
    }
    for (int column = 0; column < columns; column++) {
        for (int row = 0; row < rows; row++) {
            // Clearing also matters for cells that get no entry later: they stay empty instead of
            // showing whatever a new cell holds.
            cellAt(grid, column, row)->clearFact();
        }
    }
}

// The page number after the last "_P" of a preset group; 0 without one or when it is not a number.
int presetPageNumber(const QString &group)
{
    // The last match is used, so a "_P" earlier in the name, for instance in a vehicle key, does
    // not hide the page suffix.
    const int index = group.lastIndexOf(QLatin1String("_P"));
    if (index < 0) {
        return 0;
    }
    bool ok = false;
    // Skips the two characters of "_P": a group ending in "_P2" gives page 2, while one ending in
    // "_Px" fails to convert and gives 0.
    const int page = group.mid(index + 2).toInt(&ok);
    return ok ? page : 0;
}

} // namespace

CustomPlugin::CustomPlugin()
    : ZvtCorePlugin(nullptr)
    , _options(new CustomOptions(this, this))
    , _planLibraryHooks(std::make_unique<MrvPlanLibraryHooks>())
    , _setupHooks(std::make_unique<MrvSetupHooks>())
{
    // Set before the connect below, so a change signal raised by this call does not reach
    // _advancedChanged; only later switches do.
    setShowAdvancedUI(true);
    connect(this, &ZvtCorePlugin::showAdvancedUIChanged, this, &CustomPlugin::_advancedChanged);
    // Plug-ins that others reach from the start on (the video forwarding's settings hook) are made now.
    createEarlyPlugins();
}

CustomPlugin::~CustomPlugin() = default;

// The core's plug-in is this edition's: registered before main runs.
static const bool s_factoryRegistered = []() {
    // Only the function is stored during static initialisation. The plug-in itself is built when
    // the function is first called, so its constructor does not run at this point.
    ZvtCorePlugin::setFactory([]() -> ZvtCorePlugin * { return CustomPlugin::instance(); });
    return true;
}();

CustomPlugin *CustomPlugin::instance()
{
    static QMutex mutex;
    static CustomPlugin *s_instance = nullptr;
    // The lock is held while the constructor runs, so two threads cannot both create the object.
    // The mutex is not recursive: code reached from the constructor must not call instance(), or
    // it would wait for itself.
    QMutexLocker locker(&mutex);
    if (!s_instance) {
        s_instance = new CustomPlugin();
    }
    return s_instance;
}

QQmlApplicationEngine *CustomPlugin::createQmlApplicationEngine(QObject *parent)
{
    // An earlier engine gives its interceptor back first.
    _removeInterceptor();
    // The core builds the engine first; the edition only adds to it, so the core's own setup stays
    // in place.
    QQmlApplicationEngine *engine = ZvtCorePlugin::createQmlApplicationEngine(parent);
    engine->addImportPath(QStringLiteral("qrc:/Custom/Widgets"));
    _interceptor = std::make_unique<CustomOverrideInterceptor>();
    // The engine does not take ownership of an interceptor. The unique_ptr keeps it alive, and
    // _removeInterceptor has to unregister it before it is deleted.
    engine->addUrlInterceptor(_interceptor.get());
    // Held in a QPointer, which turns null when the engine is destroyed elsewhere, so a later
    // removal does not touch a dead engine.
    _engine = engine;
    // The types are registered before the engine is handed back, so QML that the caller loads
    // through it can already use them.
    for (PluginsBase *plugin : PluginsRegistry::instance()->enabledPlugins()) {
        (void)plugin->registerQmlTypes(engine, QString(), 1, 0, QString());
    }
    return engine;
}

void CustomPlugin::init()
{
    createPlugins();
    (void)PluginsRegistry::instance()->initializePlugins();
}

ZvtOptions *CustomPlugin::options()
{
    return _options;
}

void CustomPlugin::_advancedChanged(bool advanced)
{
    // showFirmwareUpgrade() is computed from the advanced-UI switch and has no setter of its own,
    // so its change has to be announced from here for bindings to be updated.
    emit _options->showFirmwareUpgradeChanged(advanced);
}

void CustomPlugin::createRootWindow(QQmlApplicationEngine *qmlEngine)
{
    ZvtCorePlugin::createRootWindow(qmlEngine);
    // The list is empty when the root QML could not be loaded; there is then no window to dress.
    if (qmlEngine->rootObjects().isEmpty()) {
        return;
    }
    // Only the first root object is looked at, and one that is not a QQuickWindow gets neither the
    // frame helper nor the title bar.
    if (auto *window = qobject_cast<QQuickWindow *>(qmlEngine->rootObjects().constFirst())) {
        WindowsWindowHelper::install(window);
        _addTitleBar(window);
    }
}

// The edition's title bar above the window's tool bar, in the window's menu-bar place.
void CustomPlugin::_addTitleBar(QQuickWindow *window)
{
    QQmlEngine *engine = qmlEngine(window);
    const int menuBar = window->metaObject()->indexOfProperty("menuBar");
    // indexOfProperty returns -1 for a window type without a menu bar. A window whose menu bar is
    // already filled keeps it, so calling this twice does not add a second title bar.
    if (!engine || menuBar < 0 || window->property("menuBar").value<QQuickItem *>()) {
        return;
    }
    QQmlComponent component(engine, QUrl(QStringLiteral("qrc:/Custom/qml/Zavolta/MainWindow/MrvTitleBar.qml")));
    // The context is a child of the window because the title bar's bindings need it for as long as
    // the bar exists; a context on the stack would be gone when this method returns.
    auto *context = new QQmlContext(engine->rootContext(), window);
    // Has to be set before create(), so the title bar's QML finds titleBarWindow when its bindings
    // are first evaluated.
    context->setContextProperty(QStringLiteral("titleBarWindow"), window);
    auto *titleBar = qobject_cast<QQuickItem *>(component.create(context));
    // Reached when the QML fails to load or its root is not an item. The window then simply goes
    // on without a title bar.
    if (!titleBar) {
        qCWarning(CustomPluginLog) << "No title bar:" << component.errorString();
        return;
    }
    // create() leaves ownership with the caller, so the window is made the QObject parent and
    // deletes the bar with itself. The place on screen comes from the menuBar property instead.
    titleBar->setParent(window);
    window->setProperty("menuBar", QVariant::fromValue(titleBar));
    // The frame helper's caption band is the title bar's height.
    const auto publishHeight = [window, titleBar]() { window->setProperty("_zvtTitleBarHeight", titleBar->height()); };
    // Published once by hand, because heightChanged reports only changes that happen after the
    // connect.
    publishHeight();
    // The window is the context object, so the connection ends with it and the captured pointer is
    // not used afterwards.
    connect(titleBar, &QQuickItem::heightChanged, window, publishHeight);
}

QVariantList CustomPlugin::mrvtoolBarIndicators()
{
    // Filled on the first call and reused later, which fits the CONSTANT property: QML gets the
    // same list on each read.
    if (_toolBarIndicators.isEmpty()) {
        static const char *const kIndicators[] = {
            "qrc:/Custom/qml/Zavolta/MrvToolBars/01_AppSettingsIndicator.qml",
            "qrc:/Custom/qml/Zavolta/MrvToolBars/02_CommLinkIndicator.qml",
            "qrc:/Custom/qml/Zavolta/MrvToolBars/03_AnalyzeViewIndicator.qml",
            "qrc:/Custom/qml/Zavolta/MrvToolBars/04_VehicleSetupIndicator.qml",
            "qrc:/Custom/qml/Zavolta/MrvToolBars/05_PlanViewToolBarIndicator.qml",
        };
        for (const char *indicator : kIndicators) {
            _toolBarIndicators.append(QVariant::fromValue(QUrl::fromUserInput(QString::fromLatin1(indicator), QString())));
        }
    }
    return _toolBarIndicators;
}

void CustomPlugin::cleanup()
{
    PluginsRegistry::instance()->cleanupPlugins();
    _removeInterceptor();
}

void CustomPlugin::_removeInterceptor()
{
    // When the engine is already gone there is nothing to unregister, but the interceptor is still
    // deleted below. While the engine lives, unregistering has to come before the reset, or it
    // would keep a dangling pointer.
    if (_engine && _interceptor) {
        _engine->removeUrlInterceptor(_interceptor.get());
    }
    _interceptor.reset();
}

bool CustomPlugin::overrideSettingsGroupVisibility(const QString &name)
{
    // False for "BrandImage" alone; the core's own answer is not consulted for any group.
    return name != QLatin1String("BrandImage");
}

bool CustomPlugin::adjustSettingMetaData(const QString &settingsGroup, FactMetaData &metaData)
{
    // The core adjusts the metadata first, so the edition's defaults below override its values and
    // not the other way round.
    const bool visible = ZvtCorePlugin::adjustSettingMetaData(settingsGroup, metaData);
    // The two settings below are matched only when they come with an empty group name; a setting
    // of the same name in a named group keeps the core's result.
    if (settingsGroup.isEmpty()) {
        if (metaData.name() == QLatin1String("offlineEditingFirmwareClass")) {
            metaData.setRawDefaultValue(12);
            // Returns true whatever the core answered, so this setting stays visible even if the
            // core would hide it.
            return true;
        }
        if (metaData.name() == QLatin1String("offlineEditingVehicleClass")) {
            metaData.setRawDefaultValue(2);
            return true;
        }
    }
    return visible;
}

void CustomPlugin::vehicleRebooting(Vehicle *vehicle)
{
    MrvPluginHooks::vehicleRebooting(vehicle);
}

QVariantList CustomPlugin::settingsPages()
{
    // The pages are created once and then served from the list. While no plug-in supplies a page
    // the list stays empty, and the next call asks again.
    if (!_settingsPages.isEmpty()) {
        return _settingsPages;
    }
    // The plug-ins' pages, in their order: the limits, the operation management, the simulators, the MAVLink
    // forwarding and the About page.
    for (QmlComponentInfo *page : MrvPluginHooks::createSettingsPages(this)) {
        _settingsPages.append(QVariant::fromValue(page));
    }
    return _settingsPages;
}

void CustomPlugin::vehicleRebootRequired(Vehicle *vehicle, const QString &text)
{
    MrvPluginHooks::vehicleRebootRequired(vehicle, text);
}

void CustomPlugin::adjustPaletteColors(const QString &colorName, ZvtPalette::ColorSet &colors)
{
    for (const EditionColor &color : kEditionColors) {
        if (colorName == QLatin1String(color.name)) {
            for (int theme = 0; theme < ZvtPalette::cMaxTheme; theme++) {
                for (int group = 0; group < ZvtPalette::cMaxColorGroup; group++) {
                    // The four values are stored theme by theme. With two groups per theme, theme
                    // 1 and group 1 read index 1 * 2 + 1 = 3, the dark enabled colour. More themes
                    // or groups would need more values in each table row.
                    colors[theme][group] = QColor(QString::fromLatin1(color.values[theme * ZvtPalette::cMaxColorGroup + group]));
                }
            }
            // Names missing from the table fall through the loop, and their colours stay as they
            // were passed in.
            return;
        }
    }
}

void CustomPlugin::factValueGridCreateDefaultSettings(FactValueGrid *factValueGrid)
{
    const QString group = factValueGrid->settingsGroup();
    // "TelemetryLargeBarAbovePreset_..." also starts with "TelemetryLargeBarAbove", so this flag
    // keeps preset groups out of the empty user layouts below.
    const bool hasPreset = group.contains(QLatin1String("Preset"));

    if (group.startsWith(QLatin1String("TelemetryLargeBarAbove")) && !hasPreset) {
        factValueGrid->setFontSize(FactValueGrid::UnsetFontSize);
        // The user's own bar starts blank: one column of three cells here, three columns of one
        // cell for the "Right" bar.
        buildEmptyGrid(factValueGrid, 1, 3);
        return;
    }
    if (group.startsWith(QLatin1String("TelemetryLargeBarRight")) && !hasPreset) {
        factValueGrid->setFontSize(FactValueGrid::UnsetFontSize);
        buildEmptyGrid(factValueGrid, 3, 1);
        return;
    }

    const int vehicleClass = factValueGrid->vehicleClass();
    // A grid tied to one vehicle's card uses that vehicle, others use the active one. Either may
    // be null, in which case the helicopter test is false.
    Vehicle *vehicle = factValueGrid->specificVehicleForCard() ? factValueGrid->specificVehicleForCard() : factValueGrid->activeVehicle();
    const bool helicopter = vehicle && vehicle->vehicleType() == kMavTypeHelicopter;
    const bool roverBoat = vehicleClass == kVehicleClassRoverBoat;
    const bool fixedWing = vehicleClass == kVehicleClassFixedWing;
    const bool vtol = vehicleClass == kVehicleClassVTOL;

    const bool abovePreset = group.startsWith(QLatin1String("TelemetryLargeBarAbovePreset_"));
    if (abovePreset || group.startsWith(QLatin1String("TelemetryLargeBarRightPreset_"))) {
        factValueGrid->setFontSize(FactValueGrid::LargeFontSize);
        factValueGrid->setLabelType(1);
        // Rovers and boats get speed only. Fixed wing, VTOL and airship get air speed as the third
        // value, and all other classes get ground speed.
        const TelemetryEntries &entries =
            roverBoat ? kLargeBarRover : ((fixedWing || vtol || vehicleClass == kVehicleClassAirship) ? kLargeBarAirspeed : kLargeBarOther);
        const int count = int(entries.count());
        // The bar above is one column with a row per entry, the bar on the right one row with a
        // column per entry. Three entries therefore give 1 x 3 or 3 x 1.
        buildEmptyGrid(factValueGrid, abovePreset ? 1 : count, abovePreset ? count : 1);
        for (int i = 0; i < count; i++) {
            applyEntry(abovePreset ? cellAt(factValueGrid, 0, i) : cellAt(factValueGrid, i, 0), entries[i]);
        }
        return;
    }

    if (group.startsWith(QLatin1String("TelemetryBarPreset_"))) {
        const int page = presetPageNumber(group);
        factValueGrid->setFontSize(FactValueGrid::SmallFontSize);
        factValueGrid->setLabelType(1);
        const TelemetryEntries *entries = &kBarFirstPage;
        // The page number matters only for VTOL and for vehicles that match no other branch.
        // Rovers, fixed wing and helicopters show the same list on each page, so their tests come
        // before the general page test.
        if (roverBoat) {
            entries = &kBarRover;
        } else if (fixedWing) {
            entries = &kBarFixedWing;
        } else if (vtol && page == 0) {
            entries = &kBarVtolFirstPage;
        } else if (vtol) {
            entries = &kBarVtolOtherPages;
        } else if (helicopter) {
            entries = &kBarHelicopter;
        } else if (page != 0) {
            entries = &kBarOtherPages;
        }
        const int count = int(entries->count());
        // Four columns for fixed wing; otherwise three for more than four entries and two for four
        // or fewer.
        const int columns = fixedWing ? 4 : (count > 4 ? 3 : 2);
        // Rounds up so that each entry has a cell: 5 entries in 3 columns give (5 + 2) / 3 = 2
        // rows, 3 entries in 2 columns give (3 + 1) / 2 = 2.
        const int rows = qMax(1, (count + columns - 1) / columns);
        buildEmptyGrid(factValueGrid, columns, rows);
        for (int i = 0; i < count; i++) {
            // Fills downwards, then to the right: with two rows, entry 3 goes to column 1, row 1.
            applyEntry(cellAt(factValueGrid, i / rows, i % rows), entries->at(i));
        }
        return;
    }

    if (group.startsWith(QLatin1String("TelemetryBarUserSettings")) && !hasPreset) {
        factValueGrid->setFontSize(FactValueGrid::UnsetFontSize);
        buildEmptyGrid(factValueGrid, 3, 2);
        return;
    }

    // Reached by groups that none of the prefixes above matched; the core then chooses the layout.
    ZvtCorePlugin::factValueGridCreateDefaultSettings(factValueGrid);
}

QObject *CustomPlugin::canRemoteIDMonitor(Vehicle *vehicle)
{
    return MrvPluginHooks::canRemoteIDMonitor(vehicle);
}

// An action with a non-empty unjudged text is refused here only when there is no zone gate. With
// one, it goes on to the gates like any other action, and they decide.
bool CustomPlugin::isActionAllowed(Vehicle *vehicle, const VehicleGatedAction &action)
{
    // Every command that arms the vehicle or moves it somewhere new, whatever sent it, meets the plug-ins' gates in
    // their order: the zones and the height limit, then, for arming, the registration check. What cannot be read is
    // refused even where no zone gate tells why.
    if (!action.unjudged.isEmpty() && !MrvPluginHooks::hasActionGate(MrvPluginHooks::ZoneGate)) {
        ZvtAppServices::instance()->showAppMessage(tr("Command not sent: %1.").arg(action.unjudged));
        return false;
    }
    return MrvPluginHooks::isActionAllowed(vehicle, action);
}
