#pragma once

#include "FactPanelController.h"
#include "ZvtMAVLink.h"
#include "QmlObjectListModel.h"

#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariantList>

class APMFrameParameterFile;
class Fact;
class Vehicle;

// The Frame page's controller for ArduPilot multicopters, rovers, boats and QuadPlanes: the frame classes to
// choose from, the names of the current frame class and type (for a scripting-matrix frame the name the
// vehicle announces), the tilt-servo rows of a tilt-rotor QuadPlane, parameter refreshes, and the frame
// parameter files of the autopilot project, whose values are offered first and written once confirmed.
class MrvAPMAirframeComponentController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(QmlObjectListModel *frameClassModel READ frameClassModel CONSTANT)
    Q_PROPERTY(QString frameClassName READ frameClassName WRITE setFrameClassName NOTIFY frameClassNameChanged)
    Q_PROPERTY(QString frameTypeName READ frameTypeName WRITE setFrameTypeName NOTIFY frameTypeNameChanged)
    Q_PROPERTY(QmlObjectListModel *tiltServoInfoModel READ tiltServoInfoModel CONSTANT)
    Q_PROPERTY(QVariantList pendingParameters READ pendingParameters NOTIFY pendingParametersChanged)
    Q_PROPERTY(QStringList refusedParameters READ refusedParameters NOTIFY pendingParametersChanged)
    Q_PROPERTY(bool loading READ loading NOTIFY loadingChanged)

public:
    /// The frame class whose frame type the vehicle names in its banner.
    static constexpr int scriptingMatrixClass = 15;

    explicit MrvAPMAirframeComponentController(QObject *parent = nullptr);
    ~MrvAPMAirframeComponentController() override;

    QmlObjectListModel *frameClassModel() const { return _frameClassModel; }
    QmlObjectListModel *tiltServoInfoModel() const { return _tiltServoInfoModel; }
    QString frameClassName() const { return _frameClassName; }
    void setFrameClassName(const QString &name);
    QString frameTypeName() const { return _frameTypeName; }
    void setFrameTypeName(const QString &name);

    /// Each entry {"name", "current", "value"}: a parameter the loaded file sets and the vehicle has.
    QVariantList pendingParameters() const;
    /// Each "name: value" of a line of the loaded file whose value does not convert; never written.
    QStringList refusedParameters() const;
    bool loading() const;

    /// Fetches the frame parameter file of this name (one file of the repository's frame parameter directory)
    /// and offers its values.
    Q_INVOKABLE void loadParameters(const QString &paramFile);
    /// Writes the offered values and refreshes every parameter.
    Q_INVOKABLE void applyParameters();
    /// Forgets the offered values without writing them.
    Q_INVOKABLE void discardParameters();
    /// A scripting-matrix frame: asks the vehicle for its banner unless its frame name is known.
    Q_INVOKABLE void requestFrameInfo();
    Q_INVOKABLE void refreshServoFuncParameters();
    Q_INVOKABLE void refreshAllParameters();
    /// Adds and trims tilt-servo rows to the motors Q_TILT_MASK names and the outputs with tilt functions.
    Q_INVOKABLE void updateTiltServoInfoModel();

signals:
    void frameClassNameChanged();
    void frameTypeNameChanged();
    void pendingParametersChanged();
    void loadingChanged();

private slots:
    void _updateFrameName();
    void _onMavlinkMessageReceived(const mavlink_message_t &message);

private:
    Vehicle *_vehicle() const;
    void _buildFrameClasses();
    int _frameClassValue() const;

    Fact *_frameClassFact = nullptr;
    Fact *_frameTypeFact = nullptr;
    QmlObjectListModel *_frameClassModel = nullptr;
    QmlObjectListModel *_tiltServoInfoModel = nullptr;
    QString _frameClassName;
    QString _frameTypeName;
    APMFrameParameterFile *_parameterFile = nullptr;
    QMetaObject::Connection _bannerConnection;
};
