/*
 * Exposes the cell to QML: an editor chooses the fact and the ranges through the writable
 * properties and invokables, and the screen reads the fact and the current colour, opacity and
 * icon. Those current values are results that _updateRanges writes over whenever the raw value or
 * a range setting changes. The range lists work as a set, with one more entry than thresholds in
 * the list that belongs to the range type. The name lists are built on demand and cached in
 * mutable members, as their getters are const.
 */
#pragma once

#include <QtCore/QMap>
#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtGui/QColor>

class Fact;
class FactGroup;
class FactValueGrid;
class Vehicle;

// One cell of a telemetry value grid: a vehicle fact chosen by group and name, with the label, icon, units flag
// and font size the screen shows beside it, and a list of thresholds that turns the fact's raw value into a
// colour, an opacity or an icon.
class InstrumentValueData : public QObject
{
    Q_OBJECT
    Q_MOC_INCLUDE("Fact.h")
    Q_MOC_INCLUDE("FactValueGrid.h")
    Q_PROPERTY(FactValueGrid *factValueGrid READ factValueGrid CONSTANT)
    Q_PROPERTY(QStringList factGroupNames READ factGroupNames NOTIFY factGroupNamesChanged)
    Q_PROPERTY(QStringList factValueNames READ factValueNames NOTIFY factValueNamesChanged)
    Q_PROPERTY(QString factGroupName READ factGroupName NOTIFY factGroupNameChanged)
    Q_PROPERTY(QString factName READ factName NOTIFY factNameChanged)
    Q_PROPERTY(Fact *fact READ fact NOTIFY factChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString icon READ icon WRITE setIcon NOTIFY iconChanged)
    Q_PROPERTY(bool showUnits READ showUnits WRITE setShowUnits NOTIFY showUnitsChanged)
    Q_PROPERTY(int fontSize READ fontSize WRITE setFontSize NOTIFY fontSizeChanged)
    Q_PROPERTY(QStringList rangeTypeNames READ rangeTypeNames CONSTANT)
    Q_PROPERTY(RangeType rangeType READ rangeType WRITE setRangeType NOTIFY rangeTypeChanged)
    Q_PROPERTY(QVariantList rangeValues READ rangeValues WRITE setRangeValues NOTIFY rangeValuesChanged)
    Q_PROPERTY(QVariantList rangeColors READ rangeColors WRITE setRangeColors NOTIFY rangeColorsChanged)
    Q_PROPERTY(QVariantList rangeIcons READ rangeIcons WRITE setRangeIcons NOTIFY rangeIconsChanged)
    Q_PROPERTY(QVariantList rangeOpacities READ rangeOpacities WRITE setRangeOpacities NOTIFY rangeOpacitiesChanged)
    Q_PROPERTY(QColor currentColor READ currentColor WRITE setCurrentColor NOTIFY currentColorChanged)
    Q_PROPERTY(double currentOpacity READ currentOpacity WRITE setCurrentOpacity NOTIFY currentOpacityChanged)
    Q_PROPERTY(QString currentIcon READ currentIcon WRITE setCurrentIcon NOTIFY currentIconChanged)

public:
    // The numbers index _rangeTypeNames, so a new value needs a name at the same position and a
    // case in _rangeList and _defaultRangeEntry.
    enum RangeType { NoRangeInfo = 0, ColorRange, OpacityRange, IconSelectRange };
    Q_ENUM(RangeType)

    InstrumentValueData(FactValueGrid *factValueGrid, QObject *parent);
    ~InstrumentValueData() override;

    Q_INVOKABLE void setFact(const QString &factGroupName, const QString &factName);
    Q_INVOKABLE void clearFact();
    Q_INVOKABLE bool isValidColor(const QColor &color) const { return color.isValid(); }
    // Gives QML the same invalid colour that _updateRanges sets when no colour band applies, so
    // isValidColor can tell whether currentColor is to be used.
    Q_INVOKABLE QColor invalidColor() const { return QColor(); }
    Q_INVOKABLE void addRangeValue();
    Q_INVOKABLE void removeRangeValue(int index);
    Q_INVOKABLE QString factValueIcon(const QString &factName) const;
    Q_INVOKABLE QString factShortDescription(const QString &factGroupName, const QString &factName) const;
    // Returns one map per fact, with the keys groupName, factName, displayText and
    // longDescription, across the vehicle's groups.
    Q_INVOKABLE QVariantList allAvailableFacts() const;

    FactValueGrid *factValueGrid() const { return _factValueGrid; }
    QStringList factGroupNames() const;
    // Lists the facts of the current group only, so the result changes with factGroupName.
    QStringList factValueNames() const;
    QString factGroupName() const { return _factGroupName; }
    QString factName() const { return _factName; }
    Fact *fact() const { return _fact; }
    QString text() const { return _text; }
    QString icon() const { return _icon; }
    bool showUnits() const { return _showUnits; }
    int fontSize() const { return _fontSize; }
    RangeType rangeType() const { return _rangeType; }
    QVariantList rangeValues() const { return _rangeValues; }
    QVariantList rangeColors() const { return _rangeColors; }
    QVariantList rangeIcons() const { return _rangeIcons; }
    QVariantList rangeOpacities() const { return _rangeOpacities; }
    QColor currentColor() const { return _currentColor; }
    double currentOpacity() const { return _currentOpacity; }
    QString currentIcon() const { return _currentIcon; }

    void setText(const QString &text);
    void setIcon(const QString &icon);
    void setShowUnits(bool showUnits);
    void setFontSize(int fontSize);
    void setRangeType(RangeType rangeType);
    void setRangeValues(const QVariantList &rangeValues);
    void setRangeColors(const QVariantList &rangeColors);
    void setRangeIcons(const QVariantList &rangeIcons);
    void setRangeOpacities(const QVariantList &rangeOpacities);
    // A colour set from outside lasts only until the next _updateRanges; the same holds for the
    // opacity and the icon.
    void setCurrentColor(const QColor &color);
    void setCurrentOpacity(double opacity);
    void setCurrentIcon(const QString &icon);

    static QStringList rangeTypeNames() { return _rangeTypeNames; }

signals:
    void factGroupNamesChanged();
    void factValueNamesChanged();
    void factGroupNameChanged();
    void factNameChanged();
    // Carries null when the cell is unbound, so receivers must test it.
    void factChanged(Fact *fact);
    void textChanged(const QString &text);
    void iconChanged(const QString &icon);
    void showUnitsChanged(bool showUnits);
    void fontSizeChanged(int fontSize);
    void rangeTypeChanged(RangeType rangeType);
    void rangeValuesChanged(const QVariantList &rangeValues);
    void rangeColorsChanged(const QVariantList &rangeColors);
    void rangeIconsChanged(const QVariantList &rangeIcons);
    void rangeOpacitiesChanged(const QVariantList &rangeOpacities);
    void currentColorChanged(const QColor &color);
    void currentOpacityChanged(double opacity);
    void currentIconChanged(const QString &icon);

private slots:
    void _resetRangeInfo();
    void _updateRanges();
    void _lookForMissingFact();
    void _invalidateFactGroupNamesCache();
    void _invalidateAllAvailableFactsCache();

private:
    FactGroup *_resolveGroup(const QString &groupName) const;
    void _setFactWorker();
    // The result runs from 0 to the number of thresholds inclusive: one past the last threshold,
    // yet a valid entry index when the lists match.
    int _currentRangeIndex(const QVariant &value) const;
    QVariant _defaultRangeEntry() const;
    /// The entry list of the current range type (colours, opacities or icons); nullptr for no range.
    QVariantList *_rangeList();
    void _emitRangeSignals();

    // Used but not deleted here. It may be null, and then the cell has no vehicle.
    FactValueGrid *_factValueGrid = nullptr;
    // Clears itself when the vehicle is destroyed, after which group lookups return null.
    QPointer<Vehicle> _vehicle;
    // Null when unbound. The rawValueChanged connection follows this pointer, so reassigning it
    // without the disconnect would leave the old fact driving the cell.
    Fact *_fact = nullptr;
    // Also the key into _factValueNamesCache.
    QString _factGroupName;
    QString _factName;
    QString _text;
    QString _icon;
    bool _showUnits = true;
    int _fontSize = -1;
    RangeType _rangeType = NoRangeInfo;
    // Ascending thresholds in raw units, each the inclusive top of its band.
    QVariantList _rangeValues;
    // Entry i of the list in use belongs to band i. After a type change, only the list of the new
    // type is filled.
    QVariantList _rangeColors;
    QVariantList _rangeIcons;
    QVariantList _rangeOpacities;
    QColor _currentColor;
    double _currentOpacity = 1.0;
    QString _currentIcon;

    // Lists for the cell editor, rebuilt on their next read after the vehicle's groups change.
    mutable QStringList _factGroupNamesCache;
    // A flag rather than an emptiness test, as an empty list is a valid answer without a vehicle.
    mutable bool _factGroupNamesCacheValid = false;
    // Keyed by group name; setFact empties it when the group changes.
    mutable QMap<QString, QStringList> _factValueNamesCache;
    mutable QVariantList _allAvailableFactsCache;
    // Counts only together with a non-empty list.
    mutable bool _allAvailableFactsCacheValid = false;

    static const QStringList _rangeTypeNames;
};
