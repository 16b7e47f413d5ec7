#pragma once

#include "ZvtRegisteredInstance.h"

#include <QtCore/QString>

class QQmlImageProviderBase;

// What the setup pages need of the application: a place for their image providers. The core plug-in registers
// itself (setInstance); without it nothing is added and the caller keeps the provider.
class SetupHooks : public ZvtRegisteredInstance<SetupHooks>
{
public:
    virtual ~SetupHooks();

    /// Adds the provider to the application's QML engine, which then owns it; false when there is no engine yet.
    virtual bool addImageProvider(const QString &providerId, QQmlImageProviderBase *provider);
};
