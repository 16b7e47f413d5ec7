/*
 * Binds the base station options to the "RTK" settings group.
 */
#include "RTKSettings.h"

RTKSettings::RTKSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("RTK"), QStringLiteral("RTK"), parent)
{
    _registerQmlType<RTKSettings>("RTKSettings");
}
