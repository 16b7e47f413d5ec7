/*
 * Passes two different names, "BrandImage" and "Branding", to the base class.
 */
#include "BrandImageSettings.h"

BrandImageSettings::BrandImageSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("BrandImage"), QStringLiteral("Branding"), parent)
{
    _registerQmlType<BrandImageSettings>("BrandImageSettings");
}
