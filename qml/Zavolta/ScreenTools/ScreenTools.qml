pragma Singleton

import QtQuick
import QtQuick.Window

import Zavolta 1.0
import Zavolta.ScreenToolsController 1.0

// The sizes every screen takes: font sizes in points and pixels and the spacing, touch and control sizes
// derived from them, the screen classes and the platform flags. Screens use multiples of
// defaultFontPixelHeight and defaultFontPixelWidth, so the whole interface follows the font size setting.
Item {
    id: _screenTools

    property real defaultFontPointSize:         10
    property real platformFontPointSize:        10

    readonly property real smallFontPointRatio:         0.75
    readonly property real mediumFontPointRatio:        1.25
    readonly property real largeFontPointRatio:         1.5
    readonly property real mrvmediumFontPointRatio:     1.5
    readonly property real mrvlargeFontPointRatio:      2
    readonly property real mrvmorelargeFontPointRatio:  2.8

    property real defaultFontPixelHeight:       10
    property real defaultFontPixelWidth:        10
    property real largeFontPixelHeight:         defaultFontPixelHeight * largeFontPointRatio
    property real mediumFontPixelHeight:        defaultFontPixelHeight * mediumFontPointRatio
    property real smallFontPixelHeight:         defaultFontPixelHeight * smallFontPointRatio
    property real largeFontPixelWidth:          defaultFontPixelWidth * largeFontPointRatio
    property real mediumFontPixelWidth:         defaultFontPixelWidth * mediumFontPointRatio
    property real smallFontPixelWidth:          defaultFontPixelWidth * smallFontPointRatio
    property real defaultFontDescent:           0
    property real defaultDialogControlSpacing:  defaultFontPixelHeight / 2

    property real smallFontPointSize:           10
    property real mediumFontPointSize:          10
    property real largeFontPointSize:           10
    property real mrvsmallFontPointSize:        10
    property real mrvmediumFontPointSize:       10
    property real mrvlargeFontPointSize:        10
    property real mrvmorelargeFontPointSize:    10

    property real toolbarHeight:                0
    property real titlebarHeight:               0
    property real smallmrvmargins:              5
    property real mediummrvmargins:             10
    property real largemrvmargins:              20
    property real smallmrvradius:               5
    property real mediummrvradius:              10

    /// Pixels per millimetre.
    property real realPixelDensity: {
        var density = _options ? _options.devicePixelDensity : 0
        if (density !== 0) {
            return density
        }
        if (isAndroid && Screen.width / Screen.pixelDensity > 300) {
            return Screen.pixelDensity * 2
        }
        return Screen.pixelDensity
    }

    property real screenWidth:  ScreenToolsController.fakeMobile ? 731 : Screen.width
    property real screenHeight: ScreenToolsController.fakeMobile ? 411 : Screen.height

    property bool isAndroid:            ScreenToolsController.isAndroid
    property bool isiOS:                ScreenToolsController.isiOS
    property bool isMobile:             ScreenToolsController.isMobile
    property bool isFakeMobile:         ScreenToolsController.fakeMobile
    property bool isWindows:            ScreenToolsController.isWindows
    property bool isDebug:              ScreenToolsController.isDebug
    property bool isMac:                ScreenToolsController.isMacOS
    property bool isLinux:              ScreenToolsController.isLinux
    property bool isSerialAvailable:    ScreenToolsController.isSerialAvailable

    property bool isTinyScreen:     (screenWidth / realPixelDensity) < 120
    property bool isShortScreen:    ((screenHeight / realPixelDensity) < 120)
                                    || (ScreenToolsController.isMobile && (screenHeight / screenWidth) < 0.6)
    property bool isHugeScreen:     (screenWidth / realPixelDensity) >= (23.5 * 25.4)

    readonly property real minTouchMillimeters: 5
    property real minTouchPixels:               0

    property real implicitButtonWidth:          Math.round(defaultFontPixelWidth * (isMobile ? 7.0 : 5.0))
    property real implicitButtonHeight:         Math.round(defaultFontPixelHeight * (isMobile ? 2.0 : 1.6))
    property real implicitCheckBoxHeight:       Math.round(defaultFontPixelHeight * (isMobile ? 1.2 : 1.0))
    property real implicitRadioButtonHeight:    implicitCheckBoxHeight
    property real implicitTextFieldWidth:       defaultFontPixelWidth * 13
    property real implicitTextFieldHeight:      implicitButtonHeight
    property real implicitComboBoxHeight:       implicitButtonHeight
    property real implicitComboBoxWidth:        implicitButtonWidth
    property real comboBoxPadding:              defaultFontPixelWidth
    property real implicitSliderHeight:         isMobile ? Math.max(defaultFontPixelHeight, minTouchPixels) : defaultFontPixelHeight
    property real buttonBorderRadius:           defaultFontPixelWidth / 2
    // Always odd, so that the indicator can be centred.
    property real checkBoxIndicatorSize:        2 * Math.floor(defaultFontPixelHeight * (isMobile ? 1.5 : 1.0) / 2) + 1
    property real radioButtonIndicatorSize:     checkBoxIndicatorSize

    readonly property string normalFontFamily:  ScreenToolsController.normalFontFamily
    readonly property string fixedFontFamily:   ScreenToolsController.fixedFontFamily

    property var _options:          Zavolta.corePlugin ? Zavolta.corePlugin.options : null
    property var _appFontPointSize: Zavolta.settingsManager && Zavolta.settingsManager.appSettings
                                    ? Zavolta.settingsManager.appSettings.appFontPointSize : null
    property bool _started:         false

    function mouseX() {
        return ScreenToolsController.mouseX()
    }

    function mouseY() {
        return ScreenToolsController.mouseY()
    }

    function printScreenStats() {
        console.log("ScreenTools: Screen.width: " + Screen.width + " Screen.height: " + Screen.height
                    + " Screen.pixelDensity: " + Screen.pixelDensity)
    }

    // The stricter of the setting's limit and its user limit (where it has one).
    function _fontSizeLimit(limit, userLimit, stricter) {
        var value = Number(limit)
        if (userLimit !== undefined && userLimit !== null) {
            value = stricter(value, Number(userLimit))
        }
        return value
    }

    function _platformPointSize() {
        if (isMobile) {
            if (isiOS) {
                return screenWidth < 570 ? 12 : 14
            }
            return (screenWidth / realPixelDensity) < 120 ? 11 : 8
        }
        return _defaultFont.font.pointSize
    }

    function _setBasePointSize(pointSize) {
        _textMeasure.font.pointSize = pointSize
        defaultFontPointSize        = pointSize
        defaultFontPixelHeight      = Math.round(_textMeasure.fontHeight / 2.0) * 2
        defaultFontPixelWidth       = Math.round(_textMeasure.fontWidth / 2.0) * 2
        defaultFontDescent          = ScreenToolsController.defaultFontDescent(defaultFontPointSize)
        smallFontPointSize          = defaultFontPointSize * smallFontPointRatio
        mediumFontPointSize         = defaultFontPointSize * mediumFontPointRatio
        largeFontPointSize          = defaultFontPointSize * largeFontPointRatio
        mrvmediumFontPointSize      = mrvsmallFontPointSize * mrvmediumFontPointRatio
        mrvlargeFontPointSize       = mrvsmallFontPointSize * mrvlargeFontPointRatio
        mrvmorelargeFontPointSize   = mrvsmallFontPointSize * mrvmorelargeFontPointRatio
        minTouchPixels              = Math.round(minTouchMillimeters * realPixelDensity)
        if (minTouchPixels / screenHeight > 0.15) {
            // A small screen: a touch target of 5 mm would take too much of it.
            minTouchPixels = defaultFontPixelHeight * 3
        }
        toolbarHeight               = defaultFontPixelHeight * 3 * (_options ? _options.toolbarHeightMultiplier : 1.0)
        titlebarHeight              = defaultFontPixelWidth * 3
        smallmrvmargins             = defaultFontPixelWidth / 1.6
        mediummrvmargins            = defaultFontPixelWidth / 0.8
        largemrvmargins             = defaultFontPixelWidth / 0.4
        smallmrvradius              = defaultFontPixelWidth / 1.6
        mediummrvradius             = defaultFontPixelWidth / 0.8
    }

    onRealPixelDensityChanged: {
        if (_started) {
            _setBasePointSize(defaultFontPointSize)
        }
    }

    Connections {
        target: _appFontPointSize
        function onValueChanged() {
            if (_started) {
                _setBasePointSize(_appFontPointSize.value)
            }
        }
    }

    // The default font, for the platform's point size.
    Text {
        id:         _defaultFont
        text:       "X"
        visible:    false
    }

    // Measures the interface font at the base size.
    Text {
        id:         _textMeasure
        text:       "X"
        visible:    false
        font.family: normalFontFamily

        property real fontWidth:    contentWidth
        property real fontHeight:   contentHeight

        Component.onCompleted: {
            platformFontPointSize = _platformPointSize()
            var baseSize = _appFontPointSize ? Number(_appFontPointSize.value) : platformFontPointSize
            if (_appFontPointSize && (baseSize < _fontSizeLimit(_appFontPointSize.min, _appFontPointSize.userMin, Math.max)
                                      || baseSize > _fontSizeLimit(_appFontPointSize.max, _appFontPointSize.userMax, Math.min))) {
                baseSize = platformFontPointSize
                _appFontPointSize.value = baseSize
            }
            _setBasePointSize(baseSize)
            _started = true
        }
    }
}
