/*
 * Decides at start-up whether the disclaimer dialog opens, and stores the user's answer. Once the
 * application is initialized, the stored switches are read first and the host object is then
 * looked up in the QML tree, because the decision needs both. The answer is kept in a settings
 * group named after a hash of the text, so another text starts without one. Dialog calls go
 * through the remembered host.
 */
#include "Disclaimer.h"

#include "ZvtAppServices.h"
#include "ZvtApplication.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QCryptographicHash>
#include <QtCore/QSettings>
#include <QtQml/QQmlApplicationEngine>

#include <memory>

ZVT_LOGGING_CATEGORY(DisclaimerLog, "gcs.plugins.disclaimer")

namespace {

// A stored switch: a bool, or its text as the settings file writes it; anything else counts as absent.
bool storedBool(const QSettings &settings, const QString &key)
{
    const QVariant value = settings.value(key);
    if (!value.isValid()) {
        return false;
    }
    if (value.typeId() == QMetaType::Bool) {
        return value.toBool();
    }
    // " TRUE " counts as true after trimming and lowering; "1" is logged and counts as false.
    const QString text = value.toString().trimmed().toLower();
    if (text == QLatin1String("true") || text == QLatin1String("false")) {
        return text == QLatin1String("true");
    }
    qCWarning(DisclaimerLog) << "Ignoring the stored disclaimer value" << settings.group() + QLatin1Char('/') + key
                             << "that is not a bool:" << value;
    return false;
}

} // namespace

Disclaimer::Disclaimer(QObject *parent)
    : PluginsBase(parent)
{
    if (ZvtApplication *app = qobject_cast<ZvtApplication *>(QCoreApplication::instance())) {
        connect(app, &ZvtApplication::appInitialized, this, &Disclaimer::onAppInitialized);
    }
}

QStringList Disclaimer::contents() const
{
    return {
        tr("This software is provided free of charge, and the developer makes no warranties regarding its suitability, "
           "reliability, or safety. Users shall bear all risks associated with the use of this software. The developer "
           "shall not be liable for any damages or losses arising from the use of or inability to use the software."),
        tr("This software is authorized solely for individual, non-commercial use and strictly prohibits engagement in "
           "any unlawful activities. Users shall bear full responsibility for all consequences arising from its "
           "operation."),
    };
}

void Disclaimer::setVisible(bool visible)
{
    if (_visible != visible) {
        _visible = visible;
        emit visibleChanged();
    }
}

QString Disclaimer::settingsGroup()
{
    // Computed on the first call and then kept. The translated paragraphs are hashed, so another
    // language has a group of its own.
    if (_settingsGroup.isEmpty()) {
        QCryptographicHash hash(QCryptographicHash::Sha256);
        for (const QString &paragraph : contents()) {
            hash.addData(paragraph.toUtf8());
        }
        _settingsGroup = QStringLiteral("Disclaimer") + QString::fromLatin1(hash.result().toBase64());
    }
    return _settingsGroup;
}

void Disclaimer::readState()
{
    const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
    settings->beginGroup(settingsGroup());
    const bool accepted = storedBool(*settings, QStringLiteral("accept"));
    const bool showAgain = storedBool(*settings, QStringLiteral("show"));
    // With nothing stored both switches are false, and the missing acceptance alone opens the
    // dialog.
    _setState(accepted, showAgain);
}

void Disclaimer::onAppInitialized()
{
    readState();
    if (ZvtApplication *app = qobject_cast<ZvtApplication *>(QCoreApplication::instance())) {
        openAtStartUp(app->qmlEngine());
    }
}

void Disclaimer::openAtStartUp(QQmlApplicationEngine *engine)
{
    if (!engine || engine->rootObjects().isEmpty()) {
        return;
    }
    QObject *root = engine->rootObjects().constFirst();
    QObject *host = root->objectName() == QLatin1String(hostObjectName)
                        ? root
                        : root->findChild<QObject *>(QLatin1String(hostObjectName));
    if (!host) {
        return;
    }
    // Remembered before the check, so that show() works later even when the dialog stays closed
    // now.
    _host = host;
    // After accept(true) this returns at each start; after accept(false) the dialog comes back
    // each time.
    if (_accepted && !_showAgain) {
        return;
    }
    _openDialog();
}

void Disclaimer::onDisplayDisclaimer(QObject *object)
{
    _host = object;
    if (object && (!_accepted || _showAgain)) {
        _openDialog();
    }
}

void Disclaimer::accept(bool neverShowAgain)
{
    {
        // The inner scope destroys the settings object, which writes pending changes, before any
        // signal goes out.
        const std::unique_ptr<QSettings> settings(ZvtAppServices::createSettings());
        settings->beginGroup(settingsGroup());
        settings->setValue(QStringLiteral("accept"), true);
        settings->setValue(QStringLiteral("show"), !neverShowAgain);
    }
    _setState(true, !neverShowAgain);
}

void Disclaimer::unaccept()
{
    // Nothing is stored, so a text not accepted before is shown again at the next start.
    QCoreApplication::exit(0);
}

void Disclaimer::show()
{
    // The guarded pointer turns null when the host is destroyed; the call then does nothing.
    if (_host) {
        _openDialog();
    }
}

// Callers must have checked that the host is not null. The argument is a QVariant because a QML
// function takes its untyped parameters that way.
void Disclaimer::_openDialog()
{
    (void)QMetaObject::invokeMethod(_host.data(), "openDialog", Qt::AutoConnection,
                                    Q_ARG(QVariant, QVariant(QString::fromLatin1(dialogUrl))));
}

void Disclaimer::_setState(bool accepted, bool showAgain)
{
    // A slot on acceptedChanged still sees the former showAgain, which is updated afterwards.
    if (_accepted != accepted) {
        _accepted = accepted;
        emit acceptedChanged();
    }
    if (_showAgain != showAgain) {
        _showAgain = showAgain;
        emit showAgainChanged();
    }
}
