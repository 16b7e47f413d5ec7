#pragma once

#include <QtCore/QLoggingCategory>

// The one category of the actuator configuration: the model, its outputs, mixer, testing and image.
Q_DECLARE_LOGGING_CATEGORY(ActuatorsConfigLog)
