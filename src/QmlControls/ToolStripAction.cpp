/*
 * Keeps the state of one tool strip button and reports changes to it. Every setter except the one
 * for the drop panel goes through one helper that compares, stores and then signals, so writing a
 * value again stays silent.
 */
#include "ToolStripAction.h"

namespace {

// Stores value and emits the change signal with it, unless it equals the stored one.
template<typename T, typename Signal>
void assign(ToolStripAction *action, T &member, const T &value, Signal signal)
{
    // Stopping on an equal value also ends binding loops: a handler that writes the same value
    // back triggers no further signal.
    if (member == value) {
        return;
    }
    // Stored before the signal is emitted, so that a handler calling the getter already gets the
    // new value.
    member = value;
    emit(action->*signal)(value);
}

} // namespace

ToolStripAction::ToolStripAction(QObject *parent)
    : QObject(parent)
{
}

void ToolStripAction::setEnabled(bool enabled)
{
    assign(this, _enabled, enabled, &ToolStripAction::enabledChanged);
}

void ToolStripAction::setVisible(bool visible)
{
    assign(this, _visible, visible, &ToolStripAction::visibleChanged);
}

void ToolStripAction::setCheckable(bool checkable)
{
    assign(this, _checkable, checkable, &ToolStripAction::checkableChanged);
}

void ToolStripAction::setChecked(bool checked)
{
    assign(this, _checked, checked, &ToolStripAction::checkedChanged);
}

void ToolStripAction::setShowAlternateIcon(bool showAlternateIcon)
{
    assign(this, _showAlternateIcon, showAlternateIcon, &ToolStripAction::showAlternateIconChanged);
}

void ToolStripAction::setBiColorIcon(bool biColorIcon)
{
    assign(this, _biColorIcon, biColorIcon, &ToolStripAction::biColorIconChanged);
}

void ToolStripAction::setFullColorIcon(bool fullColorIcon)
{
    assign(this, _fullColorIcon, fullColorIcon, &ToolStripAction::fullColorIconChanged);
}

void ToolStripAction::setNonExclusive(bool nonExclusive)
{
    assign(this, _nonExclusive, nonExclusive, &ToolStripAction::nonExclusiveChanged);
}

void ToolStripAction::setToolStripIndex(int toolStripIndex)
{
    assign(this, _toolStripIndex, toolStripIndex, &ToolStripAction::toolStripIndexChanged);
}

void ToolStripAction::setText(const QString &text)
{
    assign(this, _text, text, &ToolStripAction::textChanged);
}

void ToolStripAction::setIconSource(const QString &iconSource)
{
    assign(this, _iconSource, iconSource, &ToolStripAction::iconSourceChanged);
}

void ToolStripAction::setAlternateIconSource(const QString &alternateIconSource)
{
    assign(this, _alternateIconSource, alternateIconSource, &ToolStripAction::alternateIconSourceChanged);
}

// Skips the comparison used by the other setters, so bindings are evaluated again even if the same
// pointer is written. Null is accepted and clears the component.
void ToolStripAction::setDropPanelComponent(QQmlComponent *dropPanelComponent)
{
    _dropPanelComponent = dropPanelComponent;
    emit dropPanelComponentChanged();
}
