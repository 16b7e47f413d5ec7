#include "ZvtSettingsScope.h"
#include "ZvtAppServices.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QSettings>
#include <QtCore/QThread>

#include <vector>

namespace {

// Used from the GUI thread only: one object for each depth of nested scopes, made when writes are held.
constexpr int sharedDepths = 4;
std::vector<std::unique_ptr<QSettings>> s_shared;
int s_depth = 0;

bool onGuiThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}

} // namespace

ZvtSettingsScope::ZvtSettingsScope(const QString &group)
{
    if (onGuiThread() && s_depth < int(s_shared.size())) {
        _settings = s_shared[s_depth++].get();
    } else {
        _own.reset(ZvtAppServices::createSettings());
        _settings = _own.get();
    }
    if (!group.isEmpty()) {
        _settings->beginGroup(group);
    }
}

ZvtSettingsScope::~ZvtSettingsScope()
{
    if (!_own) {
        while (!_settings->group().isEmpty()) {
            _settings->endGroup();
        }
        s_depth--;
    }
}

void ZvtSettingsScope::holdWrites()
{
    if (onGuiThread() && s_shared.empty()) {
        // Made before anything is held: a settings object flushes what is held when it is made.
        for (int i = 0; i < sharedDepths; i++) {
            s_shared.emplace_back(ZvtAppServices::createSettings());
        }
    }
}

void ZvtSettingsScope::releaseWrites()
{
    if (onGuiThread() && s_depth == 0) {
        s_shared.clear();
    }
}
