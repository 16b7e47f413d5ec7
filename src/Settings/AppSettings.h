#pragma once

#include <QtCore/QLocale>
#include <QtCore/QObject>

// The application settings group.
class AppSettings : public QObject
{
    Q_OBJECT

public:
    /// The language stored in the settings file, read before the settings groups exist.
    static QLocale::Language storedLanguage();
};
