/*
 * Makes one problem readable from QML as fixed texts plus an expanded flag that a view can write.
 * The texts are set once, in the constructor, and only the flag has a change signal.
 */
#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// One health or arming check problem that applies to the current flight mode.
class HealthAndArmingCheckProblem : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString message READ message CONSTANT)
    Q_PROPERTY(QString description READ description CONSTANT)
    Q_PROPERTY(QString severity READ severity CONSTANT)
    Q_PROPERTY(bool expanded READ expanded WRITE setExpanded NOTIFY expandedChanged)

public:
    HealthAndArmingCheckProblem(const QString &message, const QString &description, const QString &severity,
                                QObject *parent = nullptr);

    QString message() const { return _message; }
    QString description() const { return _description; }
    QString severity() const { return _severity; }
    bool expanded() const { return _expanded; }
    void setExpanded(bool expanded);

signals:
    void expandedChanged();

private:
    const QString _message;
    const QString _description;
    // "error", "warning" or empty, as HealthAndArmingCheckReport::update() fills it.
    const QString _severity;
    // Lives with this object, so a rebuilt problem list starts collapsed.
    bool _expanded = false;
};
