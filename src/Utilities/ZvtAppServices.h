#pragma once

#include "ZvtRegisteredInstance.h"

#include <QtCore/QLocale>
#include <QtCore/QString>

class QMetaMethod;
class QObject;
class QSettings;
class QTranslator;

// What the application object offers every part of the station: settings objects on the station's one
// settings file, messages to the user and the translator of the JSON metadata texts. The application
// registers itself at construction; until then (and in tests that register nothing) the defaults below
// apply: messages go to the log and JSON texts stay untranslated.
class ZvtAppServices : public ZvtRegisteredInstance<ZvtAppServices>
{
public:
    virtual ~ZvtAppServices();

    /// A new settings object on the station's INI file, named after the application; the caller owns it.
    static QSettings *createSettings(QObject *parent = nullptr);
    /// The station's INI file in the application-data directory.
    static QString settingsFilePath();
    /// "ParameterFactMetaData.xml" and "PX4AirframeFactMetaData.xml" in the settings file's directory: the
    /// metadata a firmware image carried.
    static QString cachedParameterMetaDataFile();
    static QString cachedAirframeMetaDataFile();
    /// The user's default save directory: the documents directory, organisation and application name.
    static QString defaultSavePath();

    virtual void showAppMessage(const QString &message, const QString &title = QString());
    /// A short message in the main window's banner; to the log without a window.
    virtual void showBannerMessage(const QString &message);
    /// Like showAppMessage, at most once every two minutes.
    virtual void showRebootAppMessage(const QString &message, const QString &title = QString());
    /// A parameter that a page or the station needs and the vehicle lacks; collected and shown to the user.
    virtual void reportMissingParameter(int componentId, const QString &name);
    /// Translates the texts of the JSON metadata files; nullptr when there is none.
    virtual QTranslator *jsonTranslator();
    virtual bool runningUnitTests() const;
    /// Several queued emissions of this signal pending at once for one receiver are delivered once; without
    /// the application each is delivered.
    virtual void addCompressedSignal(const QMetaMethod &method);

    /// The locale of the station's number and size texts; the system's by default.
    virtual QLocale formattingLocale() const;
    /// The number with the locale's digit grouping.
    QString numberToString(quint64 number) const;
    /// Up to 1023 as whole bytes ("512B"), above in KB, MB, GB or TB (powers of 1024) with one decimal.
    QString byteSizeToString(quint64 byteCount) const;
    /// Under 1024 as whole "MB", then "GB" with one decimal and "TB" with two.
    QString megabyteSizeToString(quint64 megabytes) const;
    /// Milliseconds since the application started (the time base of the station's own reports).
    virtual qint64 msecsSinceStart() const;
    /// The --log-output switch: the console log is written to a file whatever the settings say.
    virtual bool logOutput() const;
};
