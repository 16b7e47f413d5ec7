#include "ZvtPalette.h"

#include <QtCore/QList>

namespace {

int s_theme = ZvtPalette::Light;
QList<ZvtPalette *> s_palettes;

} // namespace

ZvtPalette::ZvtPalette(QObject *parent)
    : QObject(parent)
{
    s_palettes.append(this);
}

ZvtPalette::~ZvtPalette()
{
    s_palettes.removeOne(this);
}

int ZvtPalette::globalTheme()
{
    return s_theme;
}

void ZvtPalette::setGlobalTheme(int theme)
{
    if (theme == s_theme) {
        return;
    }
    s_theme = theme;
    for (ZvtPalette *palette : std::as_const(s_palettes)) {
        emit palette->paletteChanged();
    }
}
