#pragma once

#include "PluginsBase.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

class QQmlApplicationEngine;

// Shows the disclaimer over the fly view at start-up until the user accepts it, remembers the acceptance per
// disclaimer text, and quits the station when the user declines.
class Disclaimer : public PluginsBase
{
    Q_OBJECT
    Q_PROPERTY(bool accepted READ accepted NOTIFY acceptedChanged)
    Q_PROPERTY(bool showAgain READ showAgain NOTIFY showAgainChanged)
    Q_PROPERTY(QStringList contents READ contents CONSTANT)
    Q_PROPERTY(bool visible READ visible WRITE setVisible NOTIFY visibleChanged)

public:
    explicit Disclaimer(QObject *parent = nullptr);

    QString pluginName() const override { return QStringLiteral("Disclaimer"); }
    QString displayName() const override { return QStringLiteral("免责声明插件"); }
    QString description() const override { return QStringLiteral("免责声明插件"); }

    bool accepted() const { return _accepted; }
    bool showAgain() const { return _showAgain; }
    /// The disclaimer's paragraphs, translated.
    QStringList contents() const;
    bool visible() const { return _visible; }
    void setVisible(bool visible);

    /// "Disclaimer" and the Base64 SHA-256 of the paragraphs: the settings group of the current text.
    QString settingsGroup();
    /// Reads the stored state of the current text.
    void readState();
    /// Finds the fly view's layer among the engine's objects and opens the dialog on it unless accepted for good.
    void openAtStartUp(QQmlApplicationEngine *engine);

    static constexpr const char *hostObjectName = "fly-view-layer";
    static constexpr const char *dialogUrl = "qrc:/Plugins/Disclaimer/qml/Disclaimer.qml";

public slots:
    void onAppInitialized();
    void onDisplayDisclaimer(QObject *object);

public:
    Q_INVOKABLE void accept(bool neverShowAgain);
    /// Declined: the station quits with exit code 0.
    Q_INVOKABLE void unaccept();
    Q_INVOKABLE void show();

signals:
    void acceptedChanged();
    void showAgainChanged();
    void visibleChanged();

private:
    void _openDialog();
    void _setState(bool accepted, bool showAgain);

    bool _accepted = false;
    bool _showAgain = true;
    bool _visible = false;
    QPointer<QObject> _host;
    QString _settingsGroup;
};
