/*
 * Offers QML a parameter and four editable facts that describe its binding, with a flag that
 * starts false and turns true on the parameter's update. Setting tuningFact drives the whole
 * sequence, so it comes before any wait for ready.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

class Fact;

// Prepares the values of an RC-to-parameter binding and tells when the vehicle has confirmed the parameter.
class RCToParamDialogController : public QObject
{
    Q_OBJECT
    Q_PROPERTY(Fact *tuningFact READ tuningFact WRITE setTuningFact NOTIFY tuningFactChanged)
    Q_PROPERTY(Fact *scale READ scale CONSTANT)
    Q_PROPERTY(Fact *center READ center CONSTANT)
    Q_PROPERTY(Fact *min READ min CONSTANT)
    Q_PROPERTY(Fact *max READ max CONSTANT)
    Q_PROPERTY(bool ready MEMBER _ready NOTIFY readyChanged)

public:
    explicit RCToParamDialogController(QObject *parent = nullptr);

    Fact *tuningFact() const { return _tuningFact.data(); }
    void setTuningFact(Fact *tuningFact);
    Fact *scale() const { return _scale; }
    Fact *center() const { return _center; }
    Fact *min() const { return _min; }
    Fact *max() const { return _max; }
    bool ready() const { return _ready; }

signals:
    void tuningFactChanged(Fact *fact);
    void readyChanged(bool ready);

private slots:
    void _parameterUpdated();

private:
    Fact *_createFact(const QString &name);

    // Not owned here: the guard makes tuningFact() return null once the parameter is destroyed.
    QPointer<Fact> _tuningFact;
    // This and the next three are children of the controller, which deletes them.
    Fact *_scale = nullptr;
    Fact *_center = nullptr;
    Fact *_min = nullptr;
    Fact *_max = nullptr;
    bool _ready = false;
};
