/*
 * Declares the palette object that QML reads colours from, with its properties generated by one
 * macro line per colour. A generated getter passes its own name as the key into a table shared by
 * all palettes, and the object adds just its enabled or disabled choice. Writing a colour changes
 * that shared table, not a private copy, so other palettes see it as well. All notifications use
 * one signal, after which every bound colour is read again.
 */
#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtGui/QColor>

// One colour of the palette: its property, its four-value list and its write accessor.
#define ZVT_PALETTE_COLOR(name, setter)                                                              \
    Q_PROPERTY(QColor name READ name WRITE setter NOTIFY paletteChanged)                             \
    Q_PROPERTY(QStringList name##Colors READ name##Colors NOTIFY paletteChanged)                     \
public:                                                                                              \
    QColor name() const { return _color(QStringLiteral(#name)); }                                    \
    QStringList name##Colors() const { return _colorStrings(QStringLiteral(#name)); }                \
    void setter(const QColor &color) { _setColor(QStringLiteral(#name), color); }                    \
                                                                                                     \
private:

// The user interface's colours: one process-wide table of named colours with a light and a dark value, each
// for enabled and for disabled controls. The theme is process-wide; each palette object chooses whether it
// hands out the enabled or the disabled values. Every property changes with the one signal paletteChanged.
class Fact;

// Cheap to create in numbers: the flag is its only data member, and construction after the first
// one just adds it to the list of live palettes.
class ZvtPalette : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Theme globalTheme READ globalTheme WRITE setGlobalTheme NOTIFY paletteChanged)
    Q_PROPERTY(bool colorGroupEnabled READ colorGroupEnabled WRITE setColorGroupEnabled NOTIFY paletteChanged)
    Q_PROPERTY(QStringList colors READ colors CONSTANT)

public:
    // The values index the colour table and the rows it is built from. The cMax entry is a count
    // used as array size and loop bound, not a theme to set; a further theme needs it raised and
    // two more values in each row.
    enum Theme { Light = 0, Dark = 1, cMaxTheme = 2 };
    Q_ENUM(Theme)

    enum ColorGroup { ColorGroupDisabled = 0, ColorGroupEnabled = 1, cMaxColorGroup = 2 };

    /// The four colours of one name, indexed [theme][colour group].
    typedef QColor ColorSet[cMaxTheme][cMaxColorGroup];

    // The first construction in the process also builds the shared colour table.
    explicit ZvtPalette(QObject *parent = nullptr);
    // Takes the palette off the live list, so that later theme changes do not signal a deleted
    // object.
    ~ZvtPalette() override;

    // Static, so C++ code can read the theme without a palette object.
    static Theme globalTheme();
    /// Stores the theme and tells every live palette, when it differs from the stored one.
    static void setGlobalTheme(Theme theme);
    /// The theme follows this setting from now on (non-zero: dark), starting with its current value.
    static void bindThemeSetting(Fact *indoorPalette);

    bool colorGroupEnabled() const { return _colorGroupEnabled; }
    /// Tells this palette only, also when the flag is unchanged.
    void setColorGroupEnabled(bool enabled);

    // The names of the table's rows in row order, not the colours themselves. They are filled in
    // once with the table, which is why the property can be CONSTANT.
    QStringList colors() const;

    // The first argument becomes the property, the getter and, as text, the table key, so it must
    // be spelled exactly like the row's name. This line gives window(), windowColors(),
    // setWindow() and the key "window". The macro ends in a private section, so a declaration
    // placed after these lines needs its own access specifier.
    ZVT_PALETTE_COLOR(window, setWindow)
    ZVT_PALETTE_COLOR(windowShadeLight, setWindowShadeLight)
    ZVT_PALETTE_COLOR(windowShade, setWindowShade)
    ZVT_PALETTE_COLOR(windowShadeDark, setWindowShadeDark)
    ZVT_PALETTE_COLOR(text, setText)
    ZVT_PALETTE_COLOR(warningText, setWarningText)
    ZVT_PALETTE_COLOR(button, setButton)
    ZVT_PALETTE_COLOR(buttonBorder, setButtonBorder)
    ZVT_PALETTE_COLOR(buttonText, setButtonText)
    ZVT_PALETTE_COLOR(buttonHighlight, setButtonHighlight)
    ZVT_PALETTE_COLOR(buttonHighlightText, setButtonHighlightText)
    ZVT_PALETTE_COLOR(primaryButton, setPrimaryButton)
    ZVT_PALETTE_COLOR(primaryButtonText, setPrimaryButtonText)
    ZVT_PALETTE_COLOR(textField, setTextField)
    ZVT_PALETTE_COLOR(textFieldText, setTextFieldText)
    ZVT_PALETTE_COLOR(mapButton, setMapButton)
    ZVT_PALETTE_COLOR(mapButtonHighlight, setMapButtonHighlight)
    ZVT_PALETTE_COLOR(mapIndicator, setMapIndicator)
    ZVT_PALETTE_COLOR(mapIndicatorChild, setMapIndicatorChild)
    ZVT_PALETTE_COLOR(mapWidgetBorderLight, setMapWidgetBorderLight)
    ZVT_PALETTE_COLOR(mapWidgetBorderDark, setMapWidgetBorderDark)
    ZVT_PALETTE_COLOR(mapMissionTrajectory, setMapMissionTrajectory)
    ZVT_PALETTE_COLOR(brandingPurple, setBrandingPurple)
    ZVT_PALETTE_COLOR(brandingBlue, setBrandingBlue)
    ZVT_PALETTE_COLOR(colorGreen, setColorGreen)
    ZVT_PALETTE_COLOR(colorYellow, setColorYellow)
    ZVT_PALETTE_COLOR(colorYellowGreen, setColorYellowGreen)
    ZVT_PALETTE_COLOR(colorOrange, setColorOrange)
    ZVT_PALETTE_COLOR(colorRed, setColorRed)
    ZVT_PALETTE_COLOR(colorGrey, setColorGrey)
    ZVT_PALETTE_COLOR(colorBlue, setColorBlue)
    ZVT_PALETTE_COLOR(alertBackground, setAlertBackground)
    ZVT_PALETTE_COLOR(alertBorder, setAlertBorder)
    ZVT_PALETTE_COLOR(alertText, setAlertText)
    ZVT_PALETTE_COLOR(missionItemEditor, setMissionItemEditor)
    ZVT_PALETTE_COLOR(statusFailedText, setStatusFailedText)
    ZVT_PALETTE_COLOR(statusPassedText, setStatusPassedText)
    ZVT_PALETTE_COLOR(statusPendingText, setStatusPendingText)
    ZVT_PALETTE_COLOR(surveyPolygonInterior, setSurveyPolygonInterior)
    ZVT_PALETTE_COLOR(surveyPolygonTerrainCollision, setSurveyPolygonTerrainCollision)
    ZVT_PALETTE_COLOR(toolbarBackground, setToolbarBackground)
    ZVT_PALETTE_COLOR(toolStripFGColor, setToolStripFGColor)
    ZVT_PALETTE_COLOR(toolStripHoverColor, setToolStripHoverColor)
    ZVT_PALETTE_COLOR(groupBorder, setGroupBorder)
    ZVT_PALETTE_COLOR(topToolbar, setTopToolbar)
    ZVT_PALETTE_COLOR(topDropPanel, setTopDropPanel)
    ZVT_PALETTE_COLOR(toolbar, setToolbar)
    ZVT_PALETTE_COLOR(bigPanel, setBigPanel)
    ZVT_PALETTE_COLOR(generalPanel, setGeneralPanel)
    ZVT_PALETTE_COLOR(interactionComponent, setInteractionComponent)
    ZVT_PALETTE_COLOR(specialTag, setSpecialTag)
    ZVT_PALETTE_COLOR(panelBoard, setPanelBoard)
    ZVT_PALETTE_COLOR(lightColor, setLightColor)
    ZVT_PALETTE_COLOR(middleColor, setMiddleColor)
    ZVT_PALETTE_COLOR(darkColor, setDarkColor)
    ZVT_PALETTE_COLOR(tabNormalstart, setTabNormalstart)
    ZVT_PALETTE_COLOR(tabHoverstart, setTabHoverstart)
    ZVT_PALETTE_COLOR(tabNormalstop, setTabNormalstop)
    ZVT_PALETTE_COLOR(tabHoverstop, setTabHoverstop)
    ZVT_PALETTE_COLOR(mainToolBarIcon, setMainToolBarIcon)
    ZVT_PALETTE_COLOR(mainToolBarHover, setMainToolBarHover)
    ZVT_PALETTE_COLOR(mainToolBarSeleted, setMainToolBarSeleted)
    ZVT_PALETTE_COLOR(toolBarIcon, setToolBarIcon)
    ZVT_PALETTE_COLOR(toolBarHover, setToolBarHover)
    ZVT_PALETTE_COLOR(toolBarSeleted, setToolBarSeleted)
    ZVT_PALETTE_COLOR(buttonHover, setButtonHover)
    ZVT_PALETTE_COLOR(buttonSelected, setButtonSelected)
    ZVT_PALETTE_COLOR(progressBar, setProgressBar)
    ZVT_PALETTE_COLOR(progressBarFinished, setProgressBarFinished)

signals:
    // Carries no hint of what changed: theme, colour group and single colours all arrive through
    // it.
    void paletteChanged();

private:
    // Must run once only, because it appends to the list of names.
    static void _buildMap();
    // For changes to shared state; a change of the group flag concerns one palette and emits
    // directly.
    static void _notifyAllPalettes();
    // Turns the flag into the second index of the colour table.
    ColorGroup _colorGroup() const { return _colorGroupEnabled ? ColorGroupEnabled : ColorGroupDisabled; }
    // The value for the current theme and this palette's group.
    QColor _color(const QString &name) const;
    // All four values of a colour as text, independent of theme and group.
    QStringList _colorStrings(const QString &name) const;
    // Overwrites one of the colour's four values for every palette and notifies them all, even
    // when the colour is the same.
    void _setColor(const QString &name, const QColor &color);

    // New palettes hand out the enabled colours until told otherwise.
    bool _colorGroupEnabled = true;
};
