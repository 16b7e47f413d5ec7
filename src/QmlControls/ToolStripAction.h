/*
 * Declares the button state as QML properties, each with a getter, a setter and a change signal.
 * The class only stores and announces values: it neither draws anything nor reacts to a click
 * itself. The properties are independent of one another, so rules that combine them have to be
 * applied by whoever reads them.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>
#include <QtQml/QQmlComponent>

// One button of a QML tool strip: the strip binds the button's look to these values and emits triggered when
// the button is clicked.
class ToolStripAction : public QObject
{
    Q_OBJECT
    Q_PROPERTY(bool enabled READ enabled WRITE setEnabled NOTIFY enabledChanged)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)
    Q_PROPERTY(bool checkable READ checkable WRITE setCheckable NOTIFY checkableChanged)
    Q_PROPERTY(bool checked READ checked WRITE setChecked NOTIFY checkedChanged)
    Q_PROPERTY(bool showAlternateIcon READ showAlternateIcon WRITE setShowAlternateIcon NOTIFY showAlternateIconChanged)
    Q_PROPERTY(bool biColorIcon READ biColorIcon WRITE setBiColorIcon NOTIFY biColorIconChanged)
    Q_PROPERTY(bool fullColorIcon READ fullColorIcon WRITE setFullColorIcon NOTIFY fullColorIconChanged)
    Q_PROPERTY(bool nonExclusive READ nonExclusive WRITE setNonExclusive NOTIFY nonExclusiveChanged)
    Q_PROPERTY(int toolStripIndex READ toolStripIndex WRITE setToolStripIndex NOTIFY toolStripIndexChanged)
    Q_PROPERTY(QString text READ text WRITE setText NOTIFY textChanged)
    Q_PROPERTY(QString iconSource READ iconSource WRITE setIconSource NOTIFY iconSourceChanged)
    Q_PROPERTY(QString alternateIconSource READ alternateIconSource WRITE setAlternateIconSource NOTIFY alternateIconSourceChanged)
    Q_PROPERTY(QQmlComponent *dropPanelComponent READ dropPanelComponent WRITE setDropPanelComponent NOTIFY dropPanelComponentChanged)

public:
    explicit ToolStripAction(QObject *parent = nullptr);

    bool enabled() const { return _enabled; }
    bool visible() const { return _visible; }
    bool checkable() const { return _checkable; }
    bool checked() const { return _checked; }
    bool showAlternateIcon() const { return _showAlternateIcon; }
    bool biColorIcon() const { return _biColorIcon; }
    bool fullColorIcon() const { return _fullColorIcon; }
    bool nonExclusive() const { return _nonExclusive; }
    int toolStripIndex() const { return _toolStripIndex; }
    QString text() const { return _text; }
    QString iconSource() const { return _iconSource; }
    QString alternateIconSource() const { return _alternateIconSource; }
    QQmlComponent *dropPanelComponent() const { return _dropPanelComponent; }

    void setEnabled(bool enabled);
    void setVisible(bool visible);
    void setCheckable(bool checkable);
    // Stores the value whatever checkable says, and leaves the other actions of a strip alone.
    void setChecked(bool checked);
    void setShowAlternateIcon(bool showAlternateIcon);
    // This flag and the full colour flag do not exclude each other here; both can be true at once.
    void setBiColorIcon(bool biColorIcon);
    void setFullColorIcon(bool fullColorIcon);
    void setNonExclusive(bool nonExclusive);
    void setToolStripIndex(int toolStripIndex);
    void setText(const QString &text);
    void setIconSource(const QString &iconSource);
    void setAlternateIconSource(const QString &alternateIconSource);
    /// Stores and signals on every write, also of the same component.
    void setDropPanelComponent(QQmlComponent *dropPanelComponent);

signals:
    // This signal and those down to alternateIconSourceChanged carry the value just stored, so a
    // C++ receiver need not call the getter.
    void enabledChanged(bool enabled);
    void visibleChanged(bool visible);
    void checkableChanged(bool checkable);
    void checkedChanged(bool checked);
    void showAlternateIconChanged(bool showAlternateIcon);
    void biColorIconChanged(bool biColorIcon);
    void fullColorIconChanged(bool fullColorIcon);
    void nonExclusiveChanged(bool nonExclusive);
    void toolStripIndexChanged(int toolStripIndex);
    void textChanged(QString text);
    void iconSourceChanged(QString iconSource);
    void alternateIconSourceChanged(QString alternateIconSource);
    // Carries no value, unlike the signals above; receivers read the component through its getter.
    void dropPanelComponentChanged();
    /// Emitted by the QML tool strip with the clicked button.
    void triggered(QObject *source);

private:
    // A new action is enabled and visible. Writing true to a fresh one changes nothing and emits
    // no signal, so receivers must read the starting state themselves.
    bool _enabled = true;
    bool _visible = true;
    bool _checkable = false;
    bool _checked = false;
    bool _showAlternateIcon = false;
    bool _biColorIcon = false;
    bool _fullColorIcon = false;
    bool _nonExclusive = false;
    // Starts at -1, so that writing 0, the first index of a zero-based count, differs from the
    // stored value and is signalled.
    int _toolStripIndex = -1;
    QString _text;
    QString _iconSource;
    QString _alternateIconSource;
    // A plain pointer: storing it does not take ownership or set a parent. Null means that no
    // component has been set.
    QQmlComponent *_dropPanelComponent = nullptr;
};
