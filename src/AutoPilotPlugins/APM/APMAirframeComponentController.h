#pragma once

#include "FactPanelController.h"
#include "QmlObjectListModel.h"

#include <QtCore/QVariantList>

class APMFrameParameterFile;
class Fact;

// The ArduPilot frame pages' controller: the frame classes FRAME_CLASS allows (copter and rover firmware), and
// the loader of a frame's default parameter file from the autopilot project's source repository. The file's
// values are offered first (pendingParameters) and written once the user confirms (applyParameters).
class APMAirframeComponentController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(QmlObjectListModel *frameClassModel READ frameClassModel CONSTANT)
    Q_PROPERTY(QVariantList pendingParameters READ pendingParameters NOTIFY pendingParametersChanged)
    Q_PROPERTY(int skippedLines READ skippedLines NOTIFY pendingParametersChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    explicit APMAirframeComponentController(QObject *parent = nullptr);
    ~APMAirframeComponentController() override;

    QmlObjectListModel *frameClassModel() const { return _frameClassModel; }
    /// Each entry {"name", "current", "value"}: a parameter the file sets and the vehicle has.
    QVariantList pendingParameters() const;
    /// Lines of the loaded file without a value or with one that does not convert.
    int skippedLines() const;
    bool loading() const;

    /// Starts the download of a frame parameter file, e.g. "Sub/bluerov2-4_0_0.params".
    Q_INVOKABLE void loadParameters(const QString &paramFile);
    /// Writes the offered values, tells the user how many were set and skipped, and refreshes all parameters.
    Q_INVOKABLE void applyParameters();
    /// Forgets the offered values without writing them.
    Q_INVOKABLE void discardParameters();

signals:
    void pendingParametersChanged();
    void loadingChanged();

private:
    void _fillFrameClasses();

    Fact *_frameClassFact = nullptr;
    Fact *_frameTypeFact = nullptr;
    QmlObjectListModel *_frameClassModel = nullptr;
    APMFrameParameterFile *_parameterFile = nullptr;
};
