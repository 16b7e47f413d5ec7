#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QTimer>

#include <functional>

class Fact;
#include "ParameterManager.h"

// The object through which a QML setup page reaches the parameters of the vehicle it configures: facts by
// component id and name, reports of parameters the page needs but the vehicle lacks, and a wait for parameters
// the vehicle creates later. The vehicle is the active one at construction, else the offline-editing one.
class FactPanelController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QObject *vehicle READ vehicle CONSTANT)

public:
    explicit FactPanelController(QObject *parent = nullptr);
    ~FactPanelController() override;

    /// The parameter store of the vehicle a new controller uses; registered by the vehicle layer.
    using ParameterManagerProvider = std::function<ParameterManager *()>;
    static void setParameterManagerProvider(const ParameterManagerProvider &provider);

    QObject *vehicle() const;
    ParameterManager *parameterManager() const { return _parameterManager; }

    Q_INVOKABLE Fact *getParameterFact(int componentId, const QString &name, bool reportMissing = true);
    Q_INVOKABLE bool parameterExists(int componentId, const QString &name) const;
    /// Re-reads each name from component 1 and signals missingParametersAvailable once all exist.
    Q_INVOKABLE void getMissingParameters(const QStringList &names);

signals:
    void missingParametersAvailable();

public slots:
    void _checkForMissingParameters();

protected:
    bool _allParametersExists(int componentId, const QStringList &names);
    void _reportMissing(int componentId, const QString &name);

private:
    QPointer<ParameterManager> _parameterManager;
    QStringList _missingParameters;
    QTimer _missingParametersTimer;
};
