#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>

class Fact;
class FactPanelController;

// One servo output of the Servo page: its function, limits, trim and reversal parameters, whether it is used as a
// GPIO (its bit of SERVO_GPIO_MASK), and the pulse width the vehicle last reported for it.
class ServoInfo : public QObject
{
    Q_OBJECT
    Q_PROPERTY(int index READ index WRITE setIndex NOTIFY indexChanged)
    Q_PROPERTY(Fact *func READ func CONSTANT)
    Q_PROPERTY(Fact *max READ max CONSTANT)
    Q_PROPERTY(Fact *min READ min CONSTANT)
    Q_PROPERTY(Fact *trim READ trim CONSTANT)
    Q_PROPERTY(Fact *reversed READ reversed CONSTANT)
    Q_PROPERTY(bool gpioMask READ gpioMask WRITE setGpioMask NOTIFY gpioMaskChanged)
    Q_PROPERTY(int currentValue READ currentValue WRITE setCurrentValue NOTIFY currentValueChanged)

public:
    /// The row of output index (1 to 16), its parameters taken from the controller's vehicle at once.
    ServoInfo(int index, FactPanelController *controller, QObject *parent = nullptr);

    int index() const { return _index; }
    /// Stores the number only; the parameters stay those of the row's first number.
    void setIndex(int index);
    Fact *func() const { return _func; }
    Fact *max() const { return _max; }
    Fact *min() const { return _min; }
    Fact *trim() const { return _trim; }
    Fact *reversed() const { return _reversed; }
    bool gpioMask() const { return _gpioMask; }
    /// Also sets or clears the output's bit of SERVO_GPIO_MASK on the vehicle, when it has the parameter.
    void setGpioMask(bool gpioMask);
    int currentValue() const { return _currentValue; }
    void setCurrentValue(int currentValue);

signals:
    void indexChanged();
    void gpioMaskChanged();
    void currentValueChanged();

private slots:
    void _onIndexChanged();

private:
    Fact *_parameter(const QString &name) const;

    QPointer<FactPanelController> _controller;
    int _index = 0;
    Fact *_func = nullptr;
    Fact *_max = nullptr;
    Fact *_min = nullptr;
    Fact *_trim = nullptr;
    Fact *_reversed = nullptr;
    Fact *_gpioMaskFact = nullptr;
    bool _gpioMask = false;
    int _currentValue = 0;
};
