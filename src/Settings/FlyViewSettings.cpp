/*
 * Binds the flight screen's options to the "FlyView" settings group and guards the one plain
 * member against needless change signals.
 */
#include "FlyViewSettings.h"

FlyViewSettings::FlyViewSettings(QObject *parent)
    : SettingsGroup(QStringLiteral("FlyView"), QStringLiteral("FlyView"), parent)
{
    _registerQmlType<FlyViewSettings>("FlyViewSettings");
}

void FlyViewSettings::setMetaDataDisplaySelectedId(int id)
{
    // Setting 3 twice emits once, so a binding that writes back the value it just read stops here.
    if (id == _metaDataDisplaySelectedId) {
        return;
    }
    _metaDataDisplaySelectedId = id;
    emit metaDataDisplaySelectedIdChanged();
}
