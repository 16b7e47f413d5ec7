#pragma once

#include "ZvtAppServices.h"

#include <QtCore/QPair>
#include <QtCore/QStringList>
#include <QtCore/QTranslator>
#include <QtWidgets/QApplication>

#include <memory>

// The application object of the tests below the shell: named and set up as the station's own is for unit
// tests (application "Morvane_unittest", a cleared INI settings file), and the services every layer uses.
// Messages for the user are kept for the test to read.
class ZvtTestApplication : public QApplication, public ZvtAppServices
{
    Q_OBJECT

public:
    ZvtTestApplication(int &argc, char *argv[]);
    ~ZvtTestApplication() override;

    void showAppMessage(const QString &message, const QString &title = QString()) override;
    QTranslator *jsonTranslator() override { return &_jsonTranslator; }
    bool runningUnitTests() const override { return _runningUnitTests; }
    /// False lets a test see what the station does outside the tests only (its latest firmware version check).
    void setRunningUnitTests(bool running) { _runningUnitTests = running; }
    bool logOutput() const override { return _logOutput; }

    void reportMissingParameter(int componentId, const QString &name) override
    {
        _missingParameters.append({componentId, name});
    }
    /// The missing parameters reported so far, in order.
    QList<QPair<int, QString>> missingParameters() const { return _missingParameters; }
    void clearMissingParameters() { _missingParameters.clear(); }

    /// The messages shown so far, as (title, message).
    QList<QPair<QString, QString>> appMessages() const { return _appMessages; }
    /// The texts of the messages shown so far, in order.
    QStringList appMessageTexts() const
    {
        QStringList texts;
        for (const auto &message : _appMessages) {
            texts << message.second;
        }
        return texts;
    }
    void clearAppMessages() { _appMessages.clear(); }

    void showBannerMessage(const QString &message) override { _bannerMessages.append(message); }
    /// The banner messages shown so far, in order.
    QStringList bannerMessages() const { return _bannerMessages; }
    void clearBannerMessages() { _bannerMessages.clear(); }

    /// Destroys app; true when object went with it while the application object was still whole (a singleton
    /// whose threads must end before the application goes, not among its children or the static destructors).
    static bool endsBeforeApplication(std::unique_ptr<ZvtTestApplication> app, QObject *object);

private:
    QTranslator _jsonTranslator;
    QList<QPair<QString, QString>> _appMessages;
    QStringList _bannerMessages;
    QList<QPair<int, QString>> _missingParameters;
    bool _logOutput = false;
    bool _runningUnitTests = true;
};
