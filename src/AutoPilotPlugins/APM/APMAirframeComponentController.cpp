/*
 * Backs the frame page with two independent parts: a list of selectable frame classes, filled once
 * at construction, and a parameter file loader. The list comes from the enum values of the
 * vehicle's own FRAME_CLASS parameter and stays empty for other firmware or without that
 * parameter. Loading, applying and discarding are passed to the file object, whose signals are
 * forwarded so that bound properties refresh.
 */
#include "APMAirframeComponentController.h"

#include "APMFrameClass.h"
#include "APMFrameParameterFile.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "QmlObjectListModel.h"
#include "Vehicle.h"
#include "VehicleComponent.h"
#include "ZvtAppServices.h"

namespace {

constexpr int kHelicopterClass = 6;

} // namespace

APMAirframeComponentController::APMAirframeComponentController(QObject *parent)
    : FactPanelController(parent)
    , _frameClassModel(new QmlObjectListModel(this))
    , _parameterFile(new APMFrameParameterFile(this, APMFrameParameterFile::Rules{}))
{
    // Not every vehicle has these parameters. The pointers stay null when one is missing, and a
    // missing FRAME_CLASS leaves the class list empty.
    if (parameterExists(VehicleComponent::kDefaultComponentId, QStringLiteral("FRAME_CLASS"))) {
        _frameClassFact = getParameterFact(VehicleComponent::kDefaultComponentId, QStringLiteral("FRAME_CLASS"), false);
    }
    if (parameterExists(VehicleComponent::kDefaultComponentId, QStringLiteral("FRAME_TYPE"))) {
        _frameTypeFact = getParameterFact(VehicleComponent::kDefaultComponentId, QStringLiteral("FRAME_TYPE"), false);
    }
    (void)connect(_parameterFile, &APMFrameParameterFile::loadingChanged, this,
                  &APMAirframeComponentController::loadingChanged);
    (void)connect(_parameterFile, &APMFrameParameterFile::pendingParametersChanged, this,
                  &APMAirframeComponentController::pendingParametersChanged);
    (void)connect(_parameterFile, &APMFrameParameterFile::failed, this,
                  [](APMFrameParameterFile::Failure failure, const QString &detail) {
                      // Only a failed description download has its own text; every other failure
                      // is reported as a failed file download.
                      const QString message = failure == APMFrameParameterFile::DescriptionDownloadFailed
                                                  ? tr("Param file github json download failed: %1").arg(detail)
                                                  : tr("Param file download failed: %1").arg(detail);
                      ZvtAppServices::instance()->showAppMessage(message, QString());
                  });
    // Must follow the parameter look-ups above, since it reads both pointers.
    _fillFrameClasses();
}

APMAirframeComponentController::~APMAirframeComponentController() = default;

QVariantList APMAirframeComponentController::pendingParameters() const
{
    return _parameterFile->pendingParameters();
}

int APMAirframeComponentController::skippedLines() const
{
    return _parameterFile->skippedLines();
}

bool APMAirframeComponentController::loading() const
{
    return _parameterFile->loading();
}

void APMAirframeComponentController::_fillFrameClasses()
{
    auto *vehicle = qobject_cast<Vehicle *>(this->vehicle());
    const FirmwarePlugin *firmware = vehicle ? vehicle->firmwarePlugin() : nullptr;
    if (!firmware || !_frameClassFact) {
        return;
    }
    // inherits() compares class names through the meta-object, so subclasses match too and neither
    // plug-in's header is needed. Renaming one of those classes would silently empty the list.
    const bool copter = firmware->inherits("ArduCopterFirmwarePlugin");
    if (!copter && !firmware->inherits("ArduRoverFirmwarePlugin")) {
        return;
    }
    const QStringList names = _frameClassFact->enumStrings();
    const QVariantList values = _frameClassFact->enumValues();
    // Entry 0 is never offered. Both sizes bound the loop in case the lists differ: with 4 names
    // and 3 values, entries 1 and 2 are used.
    for (qsizetype i = 1; i < names.size() && i < values.size(); ++i) {
        const int value = values.at(i).toInt();
        // Helicopters are left out of the copter list only; a rover class with the same number
        // would be kept.
        if (copter && value == kHelicopterClass) {
            continue;
        }
        // The model is the parent and so owns the entry. The frame type pointer may be null here.
        _frameClassModel->append(new APMFrameClass(names.at(i), copter, value, _frameTypeFact, _frameClassModel));
    }
}

void APMAirframeComponentController::loadParameters(const QString &paramFile)
{
    (void)_parameterFile->load(paramFile);
}

void APMAirframeComponentController::applyParameters()
{
    // Read before apply(), so the message reports the count for the file being applied whatever
    // apply() does to the loader's state.
    const int skipped = _parameterFile->skippedLines();
    const int set = _parameterFile->apply();
    ZvtAppServices::instance()->showAppMessage(
        tr("Frame parameters loaded: %1 set, %2 skipped.").arg(set).arg(skipped), QString());
}

void APMAirframeComponentController::discardParameters()
{
    _parameterFile->discard();
}
