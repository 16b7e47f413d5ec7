#pragma once

#include <QtCore/QList>
#include <QtCore/QObject>

class FirmwarePluginFactory;

// The process-wide list of firmware plug-in factories in the order they registered.
class FirmwarePluginFactoryRegister : public QObject
{
    Q_OBJECT

public:
    /// The register, made on first use (by the first factory, before main); nullptr once it has been destroyed
    /// at program exit.
    static FirmwarePluginFactoryRegister *instance();

    void registerPluginFactory(FirmwarePluginFactory *factory) { _factoryList.append(factory); }
    /// A factory that goes before the register leaves the list.
    void unregisterPluginFactory(FirmwarePluginFactory *factory) { _factoryList.removeAll(factory); }
    const QList<FirmwarePluginFactory *> &pluginFactories() const { return _factoryList; }

private:
    FirmwarePluginFactoryRegister() = default;
    ~FirmwarePluginFactoryRegister() override;

    QList<FirmwarePluginFactory *> _factoryList;

    friend struct FirmwarePluginFactoryRegisterHolder;
};
