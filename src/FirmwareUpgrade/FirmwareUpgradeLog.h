#pragma once

#include <QtCore/QLoggingCategory>

// The two categories every part of the firmware upgrade writes to: steps, and per-block or per-port detail.
Q_DECLARE_LOGGING_CATEGORY(FirmwareUpgradeLog)
Q_DECLARE_LOGGING_CATEGORY(FirmwareUpgradeVerboseLog)
