/*
 * Stores the texts of one problem and announces writes to its expanded flag.
 */
#include "HealthAndArmingCheckProblem.h"

HealthAndArmingCheckProblem::HealthAndArmingCheckProblem(const QString &message, const QString &description,
                                                         const QString &severity, QObject *parent)
    : QObject(parent)
    , _message(message)
    , _description(description)
    , _severity(severity)
{
}

// Emits after storing, also when the value stays the same.
void HealthAndArmingCheckProblem::setExpanded(bool expanded)
{
    _expanded = expanded;
    emit expandedChanged();
}
