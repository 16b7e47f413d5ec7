// Parameter files and parameter metadata: a saved parameter file compared with a connected vehicle's values
// (the parameter page's load), PX4 parameter and airframe metadata XML and ArduPilot parameter metadata XML (as
// a firmware image or a download left them), and the packed parameter file a vehicle sends over FTP.
#include "APMParameterMetaData.h"
#include "ParameterEditorController.h"
#include "ParameterManager.h"
#include "PX4AirframeLoader.h"
#include "PX4ParameterMetaData.h"
#include "Vehicle.h"
#include "VehicleFuzzRig.h"
#include "ZvtFuzz.h"

namespace {

// The first byte picks the kind of file; the rest is the file.
void feed(VehicleFuzzRig &, Vehicle *vehicle, FuzzInput &input)
{
    static const char *const kNames[] = {"fuzz.params", "fuzz.param", "parameters.xml", "airframes.xml",
                                         "apm.pdef.xml", "packed.bin"};
    const uint8_t pick = input.u8() % 6;
    const QString path = ZvtFuzz::writeFile(QString::fromLatin1(kNames[pick]), input.rest());
    switch (pick) {
    case 0:
    case 1: {
        ParameterEditorController controller;
        (void)controller.buildDiffFromFile(path);
        break;
    }
    case 2: {
        PX4ParameterMetaData metaData;
        metaData.loadParameterFactMetaDataFile(path);
        int major = 0;
        int minor = 0;
        PX4ParameterMetaData::readVersionInfo(path, major, minor);
        for (const QString &name : metaData.metaDataByName().keys()) {
            (void)metaData.metaDataForFact(name, MAV_TYPE_QUADROTOR, FactMetaData::valueTypeFloat);
        }
        break;
    }
    case 3: {
        AirframeGroupTable table;
        (void)PX4AirframeLoader::readAirframeFile(path, table);
        break;
    }
    case 4: {
        APMParameterMetaData metaData;
        metaData.loadParameterFactMetaDataFile(path);
        (void)metaData.metaDataForFact(QStringLiteral("SERVO1_FUNCTION"), MAV_TYPE_QUADROTOR,
                                       FactMetaData::valueTypeInt32);
        break;
    }
    default:
        (void)vehicle->parameterManager()->_parseParamFile(path);
        break;
    }
    ZvtFuzz::processEvents();
}

} // namespace

ZVT_VEHICLE_FUZZ_TARGET(feed)
