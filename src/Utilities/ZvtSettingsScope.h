#pragma once

#include <QtCore/QString>

#include <memory>

class QSettings;

// The station's settings file for one scope of code. While writes are held (the start holds them), the scopes of
// the GUI thread use settings objects made for the hold, one for each depth of nesting: their changes reach the file
// in one write when the hold is released (or when a settings object is made elsewhere, which writes what is held),
// and in-process readers see them at once. Every other scope has an object of its own, written when the scope ends.
class ZvtSettingsScope
{
public:
    /// Within group, when it is not empty.
    explicit ZvtSettingsScope(const QString &group = QString());
    ~ZvtSettingsScope();
    ZvtSettingsScope(const ZvtSettingsScope &) = delete;
    ZvtSettingsScope &operator=(const ZvtSettingsScope &) = delete;

    QSettings *operator->() const { return _settings; }
    QSettings &operator*() const { return *_settings; }

    /// GUI thread: from now on the GUI thread's scopes share the hold's objects, one for each depth of nesting.
    static void holdWrites();
    /// GUI thread: the held changes are written now; scopes have objects of their own again.
    static void releaseWrites();

private:
    std::unique_ptr<QSettings> _own; ///< null when the scope uses a shared object
    QSettings *_settings = nullptr;
};
