#pragma once

#include "FactPanelController.h"

#include <QtCore/QString>

// The Sub motor page's controller: collects the vehicle's texts about thrusters and motors while the vehicle
// is in its motor detection mode.
class APMSubMotorComponentController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(QString motorDetectionMessages READ motorDetectionMessages NOTIFY motorDetectionMessagesChanged)

public:
    explicit APMSubMotorComponentController(QObject *parent = nullptr);

    QString motorDetectionMessages() const { return _motorDetectionMessages; }

signals:
    void motorDetectionMessagesChanged();

private slots:
    void _handleNewMessages(int sysid, int componentid, int severity, const QString &text, const QString &description);

private:
    QString _motorDetectionMessages;
};
