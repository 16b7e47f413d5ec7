#pragma once

#include <QtCore/QObject>

// Lists and downloads a vehicle's onboard logs. So far only the instance that QML reaches as
// "logDownloadController".
class LogDownloadController : public QObject
{
    Q_OBJECT

public:
    explicit LogDownloadController(QObject *parent = nullptr);
    ~LogDownloadController() override;

    /// The process-wide controller, created on first use; deleted with the application object.
    static LogDownloadController *instance();
};
