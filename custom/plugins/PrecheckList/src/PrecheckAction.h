#pragma once

#include <QtCore/QObject>
#include <QtCore/QString>

// One interactive check of the pre-flight checklist: its name, the instruction on its checklist button and the
// QML page that runs it. The page makes its own action and emits passed() through it when the check is done.
class PrecheckAction : public QObject
{
    Q_OBJECT
    Q_PROPERTY(QString actionURL READ actionURL CONSTANT)
    Q_PROPERTY(QString name READ name CONSTANT)
    Q_PROPERTY(QString manualText READ manualText CONSTANT)

public:
    explicit PrecheckAction(QObject *parent = nullptr);

    virtual QString actionURL() const = 0;
    virtual QString name() const = 0;
    virtual QString manualText() const = 0;
    /// A new action of the same class with this parent, as freshly constructed: nothing is copied.
    Q_INVOKABLE virtual PrecheckAction *clone(QObject *parent) const;
    Q_INVOKABLE PrecheckAction *clone() const { return clone(nullptr); }

    /// "qrc:/Plugins/PrecheckList/qml/PopupCheckLists/" and the page's file name.
    static QString pageUrl(const QString &fileName);

signals:
    void passed();
};
