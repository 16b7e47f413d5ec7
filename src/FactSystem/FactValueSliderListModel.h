#pragma once

#include <QtCore/QAbstractListModel>
#include <QtCore/QHash>
#include <QtCore/QByteArray>

class Fact;

// The rows of the value slider for a numeric fact: values spaced by the fact's increment, centred on the value
// it had when the rows were last built and limited by its range (at most 100 rows on either side).
class FactValueSliderListModel : public QAbstractListModel
{
    Q_OBJECT
    Q_PROPERTY(double initialValueAtPrecision READ initialValueAtPrecision NOTIFY initialValueAtPrecisionChanged)

public:
    static constexpr int valueRole = Qt::UserRole;          ///< "value": the row's value
    static constexpr int valueIndexRole = Qt::UserRole + 1; ///< "valueIndex": the row number

    explicit FactValueSliderListModel(Fact &fact, QObject *parent = nullptr);

    /// Rebuilds the rows around the fact's current value and returns the row that holds it.
    Q_INVOKABLE int resetInitialValue();
    Q_INVOKABLE double valueAtModelIndex(int index);
    Q_INVOKABLE int valueIndexAtModelIndex(int index);

    double initialValueAtPrecision() const { return _initialValueAtPrecision; }

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    QHash<int, QByteArray> roleNames() const override;

signals:
    void initialValueAtPrecisionChanged();

private:
    double _valueAtPrecision(double value) const;

    Fact &_fact;
    int _cValues = 0;
    int _initialValueIndex = 0;
    int _cPrevValues = 0;
    int _cNextValues = 0;
    double _initialValue = 0;
    double _initialValueAtPrecision = 0;
    double _increment = 0;
};
