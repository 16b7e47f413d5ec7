/*
 * Stores one permanent UTF-8 copy of each module name and registers QML files as types, one for
 * each name given.
 */
#include "MrvQmlModuleFiles.h"

#include <QtCore/QByteArray>
#include <QtCore/QList>
#include <QtCore/QMutex>
#include <QtCore/QUrl>
#include <QtQml/QQmlEngine>

#include <list>

namespace MrvQmlModuleFiles {

const char *keep(const QString &module)
{
    // A list: the kept strings never move.
    static std::list<QByteArray> kept;
    // Covers the search and the insertion together, so two threads asking for the same new name
    // cannot both add it.
    static QMutex lock;
    const QMutexLocker locker(&lock);
    const QByteArray name = module.toUtf8();
    for (const QByteArray &entry : kept) {
        if (entry == name) {
            return entry.constData();
        }
    }
    kept.push_back(name);
    return kept.back().constData();
}

void registerFiles(const char *module, const QString &folder, const QStringList &names)
{
    // The folder is joined as it stands and must end with its separator: "dir/" and "Page" give
    // "dir/Page.qml".
    for (const QString &name : names) {
        const QByteArray typeName = name.toUtf8();
        // The registration copies the type's name.
        (void)qmlRegisterType(QUrl(folder + name + QStringLiteral(".qml")), module, 1, 0, typeName.constData());
    }
}

} // namespace MrvQmlModuleFiles
