#pragma once

#include "SettingsFact.h"
#include "SettingsGroup.h"

#include <QtQml/qqmlregistration.h>

// The option of the log viewer's charts. Declared to QML as an element QML may not create; the constructor
// registers nothing.
class LogViewerSettings : public SettingsGroup
{
    Q_OBJECT
    QML_ELEMENT
    QML_UNCREATABLE("")

    Q_PROPERTY(Fact *xAxisShowLocalTime READ xAxisShowLocalTime CONSTANT)

public:
    explicit LogViewerSettings(QObject *parent = nullptr);

    Fact *xAxisShowLocalTime() { return _settingsFact(QStringLiteral("xAxisShowLocalTime")); }
};
