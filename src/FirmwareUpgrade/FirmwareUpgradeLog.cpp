#include "FirmwareUpgradeLog.h"
#include "ZvtLoggingCategory.h"

ZVT_LOGGING_CATEGORY(FirmwareUpgradeLog, "FirmwareUpgradeLog")
ZVT_LOGGING_CATEGORY(FirmwareUpgradeVerboseLog, "FirmwareUpgradeVerboseLog")
