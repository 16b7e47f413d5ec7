#pragma once

#include <QtCore/QObject>

// The vehicle's health and arming check report. So far only the object the vehicle owns and offers to QML.
class HealthAndArmingCheckReport : public QObject
{
    Q_OBJECT

public:
    explicit HealthAndArmingCheckReport(QObject *parent = nullptr);
    ~HealthAndArmingCheckReport() override;
};
