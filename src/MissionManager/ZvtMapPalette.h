#pragma once

#include <QtCore/QObject>
#include <QtGui/QColor>

// Text and text-outline colours of map overlays, readable on light street maps (lightColors false) and on dark
// satellite maps (lightColors true).
class ZvtMapPalette : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool lightColors READ lightColors WRITE setLightColors NOTIFY paletteChanged)
    Q_PROPERTY(QColor text READ text NOTIFY paletteChanged)
    Q_PROPERTY(QColor textOutline READ textOutline NOTIFY paletteChanged)

public:
    explicit ZvtMapPalette(QObject *parent = nullptr);

    bool lightColors() const { return _lightColors; }
    /// Emits paletteChanged only, when the value changes.
    void setLightColors(bool lightColors);
    QColor text() const;
    QColor textOutline() const;

signals:
    void paletteChanged();
    void lightColorsChanged(bool lightColors);

private:
    bool _lightColors = false;
};
