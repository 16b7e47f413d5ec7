#pragma once

#include <QtCore/QString>
#include <QtCore/QUrl>

// The URL of an ArduPilot set-up page or summary in the resources, by its file name.
inline QUrl apmPageUrl(const char *fileName)
{
    return QUrl::fromUserInput(QStringLiteral("qrc:/qml/Zavolta/AutoPilotPlugins/APM/") + QLatin1String(fileName),
                               QString());
}
