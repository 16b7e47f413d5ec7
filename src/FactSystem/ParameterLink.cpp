/*
 * Supplies neutral answers for the virtual methods a link need not override, such as -1 for
 * versions, empty texts and false, so a derived class has to implement only the pure virtual ones.
 */
#include "ParameterLink.h"

// Virtual, so deleting a derived link through a ParameterLink pointer also runs the derived
// destructor.
ParameterLink::~ParameterLink() = default;

int ParameterLink::firmwareMajorVersion() const { return -1; }
int ParameterLink::firmwareMinorVersion() const { return -1; }
int ParameterLink::firmwarePatchVersion() const { return -1; }
QString ParameterLink::firmwareTypeString() const { return QString(); }
QString ParameterLink::firmwareVersionTypeString() const { return QString(); }
QString ParameterLink::vehicleTypeString() const { return QString(); }
QString ParameterLink::gitHash() const { return QString(); }
bool ParameterLink::isOfflineEditingVehicle() const { return false; }
QString ParameterLink::offlineParameterFile() const { return QString(); }
void ParameterLink::setOfflineEditingDefaultComponentId(int /*componentId*/) {}
bool ParameterLink::primaryLinkIsHighLatency() const { return false; }
bool ParameterLink::primaryLinkIsLogReplay() const { return false; }
ParameterLink::RemapTable ParameterLink::parameterRemapTable() const { return {}; }
int ParameterLink::highestRemapMinorVersion(int /*majorVersion*/) const { return -1; }

FactMetaData *ParameterLink::parameterMetaData(int /*componentId*/, const QString & /*name*/,
                                               FactMetaData::ValueType_t /*type*/)
{
    return nullptr;
}

void ParameterLink::parametersReadyPreChecks() {}

// Has to be overridden together with downloadFile, or the two answers contradict each other.
bool ParameterLink::fileTransferAvailable() const { return false; }

// Neither callback is kept or called here; the false result is all the caller gets, so it must not
// wait for complete.
bool ParameterLink::downloadFile(uint8_t /*fromComponentId*/, const QString & /*remotePath*/,
                                 const QString & /*localDir*/, const QString & /*fileName*/, QObject * /*context*/,
                                 const ProgressFunction & /*progress*/, const CompleteFunction & /*complete*/)
{
    return false;
}
