/*
 * Prepares the application object before a test touches settings or logging. The constructor
 * registers the object as the services instance and empties the stored settings, and the
 * destructor withdraws that instance. Messages for the user are kept in a list instead of being
 * shown.
 */
#include "ZvtTestApplication.h"

#include "ZvtTestSupport.h"

#include <QtCore/QDebug>
#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtCore/QPointer>
#include <QtCore/QScopedPointer>
#include <QtCore/QSettings>

ZvtTestApplication::ZvtTestApplication(int &argc, char *argv[])
    : QApplication(argc, argv)
{
    ZvtAppServices::setInstance(this);
    for (int i = 1; i < argc; ++i) {
        _logOutput = _logOutput || qstrcmp(argv[i], "--log-output") == 0;
    }

    // QSettings derives its file from these names and the default format, so they are set before
    // createSettings().
    setApplicationName(QStringLiteral("Morvane_unittest"));
    setOrganizationName(QStringLiteral("Telkaro"));
    setOrganizationDomain(QStringLiteral("telkaro.example"));
    setApplicationVersion(QStringLiteral("v1.1.1"));
    QSettings::setDefaultFormat(QSettings::IniFormat);

    // Every test starts from empty settings and an empty parameter cache.
    QScopedPointer<QSettings> settings(createSettings());
    settings->clear();
    const QString paramCacheDir = QFileInfo(settings->fileName()).dir().absoluteFilePath(QStringLiteral("ParamCache"));
    QDir(paramCacheDir).removeRecursively();
    (void)QDir().mkpath(paramCacheDir);
    settings->setValue(QStringLiteral("SettingsVersion"), 9);
    settings->sync();

    ZvtTest::useLogRules();
}

ZvtTestApplication::~ZvtTestApplication()
{
    ZvtAppServices::setInstance(nullptr);
}

void ZvtTestApplication::showAppMessage(const QString &message, const QString &title)
{
    _appMessages.append({title, message});
    qDebug() << "showAppMessage" << title << message;
}

bool ZvtTestApplication::endsBeforeApplication(std::unique_ptr<ZvtTestApplication> app, QObject *object)
{
    const QPointer<QObject> guard(object);
    // QCoreApplication's destructor clears instance(), so an object deleted later, as a child of
    // the application for example, leaves this false. An object that outlives app fails on guard.
    bool appAtDeletion = false;
    (void)QObject::connect(object, &QObject::destroyed,
                           [&appAtDeletion]() { appAtDeletion = QCoreApplication::instance() != nullptr; });
    app.reset();
    return !guard && appAtDeletion;
}
