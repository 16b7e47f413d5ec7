/*
 * Holds the process-wide colour table, the current theme and the list of live palettes. The first
 * palette constructed fills the table from the constant rows, letting a hook adjust each colour
 * set first. Reads pick a value by theme, by the palette's own colour group and by name. Changes
 * to the theme or to a colour are announced through every live palette, because they all read the
 * same table. Nothing is locked, so palettes and theme changes belong on one thread.
 */
#include "ZvtPalette.h"

#include "Fact.h"
#include "ZvtControlsHooks.h"

#include <QtCore/QDebug>
#include <QtCore/QList>

namespace {

// One table row: the key under which a colour is looked up, and its values as text that QColor can
// parse, such as "#rrggbb", "#aarrggbb" or a colour name.
struct ColorRow
{
    const char *name;
    const char *values[4]; // light disabled, light enabled, dark disabled, dark enabled
};

const ColorRow kColorRows[] = {
    {"window", {"#ffffff", "#ffffff", "#222222", "#222222"}},
    {"windowShadeLight", {"#909090", "#828282", "#707070", "#626262"}},
    {"windowShade", {"#d9d9d9", "#d9d9d9", "#333333", "#333333"}},
    {"windowShadeDark", {"#bdbdbd", "#bdbdbd", "#282828", "#282828"}},
    {"text", {"#9d9d9d", "#000000", "#707070", "#ffffff"}},
    {"warningText", {"#cc0808", "#cc0808", "#f85761", "#f85761"}},
    {"button", {"#ffffff", "#ffffff", "#707070", "#626270"}},
    {"buttonBorder", {"#ffffff", "#d9d9d9", "#707070", "#adadb8"}},
    {"buttonText", {"#9d9d9d", "#000000", "#A6A6A6", "#ffffff"}},
    {"buttonHighlight", {"#e4e4e4", "#946120", "#3a3a3a", "#fff291"}},
    {"buttonHighlightText", {"#2c2c2c", "#ffffff", "#2c2c2c", "#000000"}},
    {"primaryButton", {"#585858", "#8cb3be", "#585858", "#8cb3be"}},
    {"primaryButtonText", {"#2c2c2c", "#000000", "#2c2c2c", "#000000"}},
    {"textField", {"#ffffff", "#ffffff", "#707070", "#ffffff"}},
    {"textFieldText", {"#808080", "#000000", "#000000", "#000000"}},
    {"mapButton", {"#585858", "#000000", "#585858", "#000000"}},
    {"mapButtonHighlight", {"#585858", "#be781c", "#585858", "#be781c"}},
    {"mapIndicator", {"#585858", "#be781c", "#585858", "#be781c"}},
    {"mapIndicatorChild", {"#585858", "#766043", "#585858", "#766043"}},
    {"colorGreen", {"#008f2d", "#008f2d", "#00e04b", "#00e04b"}},
    {"colorYellow", {"#a2a200", "#a2a200", "#ffff00", "#ffff00"}},
    {"colorYellowGreen", {"#799f26", "#799f26", "#9dbe2f", "#9dbe2f"}},
    {"colorOrange", {"#bf7539", "#bf7539", "#de8500", "#de8500"}},
    {"colorRed", {"#b52b2b", "#b52b2b", "#f32836", "#f32836"}},
    {"colorGrey", {"#808080", "#808080", "#bfbfbf", "#bfbfbf"}},
    {"colorBlue", {"#1a72ff", "#1a72ff", "#536dff", "#536dff"}},
    {"alertBackground", {"#eecc44", "#eecc44", "#eecc44", "#eecc44"}},
    {"alertBorder", {"#808080", "#808080", "#808080", "#808080"}},
    {"alertText", {"#000000", "#000000", "#000000", "#000000"}},
    {"missionItemEditor", {"#585858", "#dbfef8", "#585858", "#585d83"}},
    {"toolStripHoverColor", {"#585858", "#9D9D9D", "#585858", "#585d83"}},
    {"statusFailedText", {"#9d9d9d", "#000000", "#707070", "#ffffff"}},
    {"statusPassedText", {"#9d9d9d", "#000000", "#707070", "#ffffff"}},
    {"statusPendingText", {"#9d9d9d", "#000000", "#707070", "#ffffff"}},
    {"toolbarBackground", {"#ffffff", "#ffffff", "#222222", "#222222"}},
    {"groupBorder", {"#bbbbbb", "#bbbbbb", "#707070", "#707070"}},
    {"topToolbar", {"#60807A", "#60807A", "#131A18", "#131A18"}},
    {"topDropPanel", {"#F2FFFD", "#F2FFFD", "#131A18", "#131A18"}},
    {"toolbar", {"#A3BFBA", "#A3BFBA", "#263331", "#263331"}},
    {"bigPanel", {"#F2FFFD", "#F2FFFD", "#131A18", "#131A18"}},
    {"generalPanel", {"#F2FFFD", "#F2FFFD", "#263331", "#263331"}},
    {"interactionComponent", {"#60807A", "#60807A", "#60807A", "#60807A"}},
    {"specialTag", {"#FFAA00", "#FFAA00", "#FFAA00", "#FFAA00"}},
    {"panelBoard", {"#A3BFBA", "#A3BFBA", "#60807A", "#60807A"}},
    {"lightColor", {"#F2FFFD", "#F2FFFD", "#60807A", "#60807A"}},
    {"middleColor", {"#A3BFBA", "#A3BFBA", "#263331", "#263331"}},
    {"darkColor", {"#60807A", "#60807A", "#131A18", "#131A18"}},
    {"tabNormalstart", {"#36b39e", "#36b39e", "#36b39e", "#36b39e"}},
    {"tabHoverstart", {"#1a36b39e", "#1a36b39e", "#1a36b39e", "#1a36b39e"}},
    {"tabNormalstop", {"#36b39e", "#36b39e", "#36b39e", "#36b39e"}},
    {"tabHoverstop", {"#8036b39e", "#8036b39e", "#8036b39e", "#8036b39e"}},
    {"mainToolBarIcon", {"#000000", "#000000", "#FFFFFF", "#FFFFFF"}},
    {"mainToolBarHover", {"#9bb3ae", "#9bb3ae", "#3d524e", "#3d524e"}},
    {"mainToolBarSeleted", {"#f2fffd", "#f2fffd", "#60807a", "#60807a"}},
    {"toolBarIcon", {"#000000", "#000000", "#FFFFFF", "#FFFFFF"}},
    {"toolBarHover", {"#60807A", "#60807A", "#131A18", "#131A18"}},
    {"toolBarSeleted", {"#60807A", "#60807A", "#131A18", "#131A18"}},
    {"progressBar", {"#FFFFFF", "#FFFFFF", "#FFFFFF", "#FFFFFF"}},
    {"progressBarFinished", {"#36B39E", "#36B39E", "#36B39E", "#36B39E"}},
    {"brandingPurple", {"#4A2C6D", "#4A2C6D", "#4A2C6D", "#4A2C6D"}},
    {"brandingBlue", {"#48D6FF", "#6045c5", "#48D6FF", "#6045c5"}},
    {"toolStripFGColor", {"#707070", "#ffffff", "#707070", "#ffffff"}},
    {"mapWidgetBorderLight", {"#ffffff", "#ffffff", "#ffffff", "#ffffff"}},
    {"mapWidgetBorderDark", {"#000000", "#000000", "#000000", "#000000"}},
    {"mapMissionTrajectory", {"#be781c", "#be781c", "#be781c", "#be781c"}},
    {"surveyPolygonInterior", {"green", "green", "green", "green"}},
    {"surveyPolygonTerrainCollision", {"red", "red", "red", "red"}},
};

// Dark applies until a theme is set or a theme setting is bound.
ZvtPalette::Theme s_theme = ZvtPalette::Dark;
// Indexed [theme][colour group][name]. It stays empty until the first palette is constructed and
// then lives as long as the process, even when no palette is left.
QMap<int, QMap<int, QMap<QString, QColor>>> s_colorTable;
QStringList s_colorNames;
// Pointers that are not owned: each palette adds itself on construction and removes itself on
// destruction.
QList<ZvtPalette *> s_livePalettes;

} // namespace

ZvtPalette::ZvtPalette(QObject *parent)
    : QObject(parent)
{
    // The table must exist before the palette can be read. The emptiness test makes the build run
    // once, so the colour names are not appended twice.
    if (s_colorTable.isEmpty()) {
        _buildMap();
    }
    s_livePalettes.append(this);
}

ZvtPalette::~ZvtPalette()
{
    if (!s_livePalettes.removeOne(this)) {
        qWarning() << "Internal error";
    }
}

// Parses each row into a set of four colours, offers it to the hook and then files the result
// under its name.
void ZvtPalette::_buildMap()
{
    for (const ColorRow &row : kColorRows) {
        const QString name = QString::fromLatin1(row.name);
        ColorSet colors;
        for (int theme = 0; theme < cMaxTheme; theme++) {
            for (int group = 0; group < cMaxColorGroup; group++) {
                // The row is flat, with the theme as the slower index: dark disabled is 1 * 2 + 0
                // = 2, which for "text" is "#707070". The enum values and the column order of the
                // rows must therefore agree.
                colors[theme][group] = QColor(QString::fromLatin1(row.values[theme * cMaxColorGroup + group]));
            }
        }
        // The hook runs before the set is stored, so what it writes into the array is what the
        // palettes hand out.
        ZvtControlsHooks::instance()->adjustPaletteColors(name, colors);
        for (int theme = 0; theme < cMaxTheme; theme++) {
            for (int group = 0; group < cMaxColorGroup; group++) {
                s_colorTable[theme][group][name] = colors[theme][group];
            }
        }
        s_colorNames.append(name);
    }
}

ZvtPalette::Theme ZvtPalette::globalTheme()
{
    return s_theme;
}

void ZvtPalette::setGlobalTheme(Theme theme)
{
    // Setting the same theme again is silent, which spares every binding a needless re-evaluation.
    if (theme == s_theme) {
        return;
    }
    s_theme = theme;
    _notifyAllPalettes();
}

void ZvtPalette::bindThemeSetting(Fact *indoorPalette)
{
    // Captures the setting by pointer and reads it anew on each call, so it must not be null. The
    // setting is also the connection's context object, so the connection ends when the setting is
    // destroyed and the pointer is not used afterwards.
    const auto apply = [indoorPalette]() { setGlobalTheme(indoorPalette->rawValue().toUInt() != 0 ? Dark : Light); };
    apply();
    (void)QObject::connect(indoorPalette, &Fact::rawValueChanged, indoorPalette, apply);
}

void ZvtPalette::setColorGroupEnabled(bool enabled)
{
    _colorGroupEnabled = enabled;
    emit paletteChanged();
}

QStringList ZvtPalette::colors() const
{
    return s_colorNames;
}

// Emits the signal of each palette in turn; QML bindings listen to their own palette object, so
// one signal would not reach them all.
void ZvtPalette::_notifyAllPalettes()
{
    // A copy, because a slot may create or destroy palettes; a destroyed one is skipped.
    const QList<ZvtPalette *> palettes = s_livePalettes;
    for (ZvtPalette *palette : palettes) {
        // Compares addresses only, so a pointer that is no longer valid is not dereferenced.
        if (s_livePalettes.contains(palette)) {
            emit palette->paletteChanged();
        }
    }
}

// The value() lookups do not insert anything: a name without an entry gives a default, invalid
// QColor.
QColor ZvtPalette::_color(const QString &name) const
{
    return s_colorTable.value(s_theme).value(_colorGroup()).value(name);
}

// Returns light enabled, light disabled, dark enabled, dark disabled, whatever the current theme
// and group are. Enabled comes first here, unlike in the rows. HexRgb writes "#rrggbb", so alpha
// is left out: "#8036b39e" is listed as "#36b39e".
QStringList ZvtPalette::_colorStrings(const QString &name) const
{
    const auto rgb = [&name](Theme theme, ColorGroup group) {
        return s_colorTable.value(theme).value(group).value(name).name(QColor::HexRgb);
    };
    return {rgb(Light, ColorGroupEnabled), rgb(Light, ColorGroupDisabled), rgb(Dark, ColorGroupEnabled), rgb(Dark, ColorGroupDisabled)};
}

void ZvtPalette::_setColor(const QString &name, const QColor &color)
{
    // Only the slot for the current theme and this palette's group changes. Set on an enabled
    // palette in the dark theme, the light and the disabled values stay as they were.
    s_colorTable[s_theme][_colorGroup()][name] = color;
    _notifyAllPalettes();
}
