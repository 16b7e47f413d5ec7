/*
 * Supplies the frame page with the selectable frame classes, the names of the current class and
 * type, the tilt servo rows and the parameter file downloads. Changes of the class and type facts
 * lead to _updateFrameName(), which looks the names up in the class model built by the
 * constructor. For the scripting matrix class the type name comes from a status text the vehicle
 * sends on request. That name lives in MrvAPMAirframeReportedFrame, outside the controller, so it
 * is tied to a vehicle and checked before use. File loading, applying and discarding are passed on
 * to APMFrameParameterFile.
 */
#include "MrvAPMAirframeComponentController.h"

#include "APMFrameParameterFile.h"
#include "Fact.h"
#include "FirmwarePlugin.h"
#include "MrvAPMAirframeReportedFrame.h"
#include "MrvAPMFrameClass.h"
#include "ParameterManager.h"
#include "TiltServoInfo.h"
#include "Vehicle.h"
#include "VehicleComponent.h"
#include "ZvtAppServices.h"
#include "ZvtLoggingCategory.h"

#include <QtCore/QUrl>

#include <bit>
#include <cstring>

ZVT_LOGGING_CATEGORY(MrvAPMAirframeComponentControllerLog, "gcs.plugins.airframesettingsmanager.controller")

namespace {

constexpr int kFrameComponent = VehicleComponent::kDefaultComponentId;
constexpr int kServoOutputCount = 16;
// Copter classes the page does not offer: helicopters, single, coaxial and bicopters, and the 6DoF and dynamic
// scripting frames.
constexpr int kSkippedCopterClasses[] = {6, 8, 9, 10, 11, 13, 16, 17};
// The tilt functions a SERVOn_FUNCTION may hold.
constexpr int kTiltFunctions[] = {41, 45, 46, 47, 75, 76};
const char kFramePrefix[] = "Frame: ";

bool skippedCopterClass(int frameClass)
{
    return std::find(std::begin(kSkippedCopterClasses), std::end(kSkippedCopterClasses), frameClass)
           != std::end(kSkippedCopterClasses);
}

bool tiltFunction(int value)
{
    return std::find(std::begin(kTiltFunctions), std::end(kTiltFunctions), value) != std::end(kTiltFunctions);
}

QString functionParameter(int n)
{
    return QStringLiteral("SERVO%1_FUNCTION").arg(n);
}

} // namespace

MrvAPMAirframeComponentController::MrvAPMAirframeComponentController(QObject *parent)
    : FactPanelController(parent)
{
    _frameClassFact = getParameterFact(kFrameComponent, QStringLiteral("FRAME_CLASS"), false);
    _frameTypeFact = getParameterFact(kFrameComponent, QStringLiteral("FRAME_TYPE"), false);
    _frameClassModel = new QmlObjectListModel(this);
    _tiltServoInfoModel = new QmlObjectListModel(this);
    // Class and type fall back to their Q_ parameters separately, and only when the plain one is
    // missing. Either pointer may still be null afterwards, so later code has to check it.
    if (!_frameClassFact && parameterExists(kFrameComponent, QStringLiteral("Q_FRAME_CLASS"))) {
        _frameClassFact = getParameterFact(kFrameComponent, QStringLiteral("Q_FRAME_CLASS"), false);
    }
    if (!_frameTypeFact && parameterExists(kFrameComponent, QStringLiteral("Q_FRAME_TYPE"))) {
        _frameTypeFact = getParameterFact(kFrameComponent, QStringLiteral("Q_FRAME_TYPE"), false);
    }
    for (Fact *fact : {_frameClassFact, _frameTypeFact}) {
        if (fact) {
            (void)connect(fact, &Fact::valueChanged, this, &MrvAPMAirframeComponentController::_updateFrameName);
        }
    }

    // The edition's files: fields as they stand, a single file name, plain HTTP allowed on the download host.
    APMFrameParameterFile::Rules rules;
    rules.trimFields = false;
    rules.allowHttp = true;
    _parameterFile = new APMFrameParameterFile(this, rules);
    (void)connect(_parameterFile, &APMFrameParameterFile::loadingChanged, this,
                  &MrvAPMAirframeComponentController::loadingChanged);
    (void)connect(_parameterFile, &APMFrameParameterFile::pendingParametersChanged, this,
                  &MrvAPMAirframeComponentController::pendingParametersChanged);
    (void)connect(_parameterFile, &APMFrameParameterFile::failed, this,
                  [](APMFrameParameterFile::Failure failure, const QString &detail) {
                      // Only the downloads tell the user; unreadable replies are in the log.
                      if (failure == APMFrameParameterFile::DescriptionDownloadFailed) {
                          ZvtAppServices::instance()->showAppMessage(
                              tr("Param file github json download failed: %1").arg(detail), QString());
                      } else if (failure == APMFrameParameterFile::FileDownloadFailed) {
                          ZvtAppServices::instance()->showAppMessage(tr("Param file download failed: %1").arg(detail),
                                                                     QString());
                      }
                  });

    // The class model must be filled before the names are looked up. With an empty model
    // _updateFrameName() would find no row and fall back to the facts' own enum texts.
    _buildFrameClasses();
    _updateFrameName();
    if (_vehicle() && _frameClassValue() == scriptingMatrixClass) {
        requestFrameInfo();
    }
}

MrvAPMAirframeComponentController::~MrvAPMAirframeComponentController() = default;

Vehicle *MrvAPMAirframeComponentController::_vehicle() const
{
    return qobject_cast<Vehicle *>(vehicle());
}

int MrvAPMAirframeComponentController::_frameClassValue() const
{
    // Without a fact the result is -1, which lets callers compare the class without a null check
    // of their own.
    return _frameClassFact ? _frameClassFact->rawValue().toInt() : -1;
}

void MrvAPMAirframeComponentController::setFrameClassName(const QString &name)
{
    if (name != _frameClassName) {
        _frameClassName = name;
        emit frameClassNameChanged();
    }
}

void MrvAPMAirframeComponentController::setFrameTypeName(const QString &name)
{
    if (name != _frameTypeName) {
        _frameTypeName = name;
        emit frameTypeNameChanged();
    }
}

void MrvAPMAirframeComponentController::_buildFrameClasses()
{
    const Vehicle *vehicle = _vehicle();
    const FirmwarePlugin *firmware = vehicle ? vehicle->firmwarePlugin() : nullptr;
    if (!firmware || !_frameClassFact) {
        return;
    }
    // These values suit copters and planes, the latter for their QuadPlane frames. Rover firmware
    // turns both off, so its classes are listed unfiltered; other firmware leaves the model empty.
    bool copter = true;
    bool skip = true;
    if (firmware->inherits("ArduRoverFirmwarePlugin")) {
        copter = false;
        skip = false;
    } else if (!firmware->inherits("ArduCopterFirmwarePlugin") && !firmware->inherits("ArduPlaneFirmwarePlugin")) {
        return;
    }
    const QStringList names = _frameClassFact->enumStrings();
    const QVariantList values = _frameClassFact->enumValues();
    // The first enum entry is left out, and the shorter of the two lists sets the end. For a
    // copter, class 6 is then passed over while class 7 gets a row; for a rover both get one if
    // the enum has them.
    for (qsizetype i = 1; i < names.size() && i < values.size(); ++i) {
        const int frameClass = values.at(i).toInt();
        if (skip && skippedCopterClass(frameClass)) {
            continue;
        }
        _frameClassModel->append(new MrvAPMFrameClass(names.at(i), copter, frameClass, _frameTypeFact, _frameClassModel));
    }
}

void MrvAPMAirframeComponentController::_updateFrameName()
{
    if (!_frameClassFact || !_frameTypeFact) {
        return;
    }
    const int frameClass = _frameClassValue();
    if (frameClass == scriptingMatrixClass) {
        // The type fact is not used for this class. The type name stays empty until this vehicle
        // has reported one.
        setFrameClassName(_frameClassFact->enumStringValue());
        // Another vehicle's name is not this one's.
        const bool ours = !MrvAPMAirframeReportedFrame::vehicle.isNull()
                          && MrvAPMAirframeReportedFrame::vehicle.data() == vehicle();
        setFrameTypeName(ours ? MrvAPMAirframeReportedFrame::frameName : QString());
        return;
    }
    for (int i = 0; i < _frameClassModel->count(); ++i) {
        const auto *row = _frameClassModel->value<MrvAPMFrameClass *>(i);
        if (!row || row->frameClass() != frameClass) {
            continue;
        }
        setFrameClassName(row->name());
        // The position in the row's value list picks the text. With values 0, 1, 3 and type 3 the
        // index is 2, so the third string is shown. A type missing from the list ends the search
        // and leads to the facts' enum texts below.
        const qsizetype index = row->frameTypeEnumValues().indexOf(QVariant(row->frameType()));
        if (index >= 0 && index < row->frameTypeEnumStrings().size()) {
            setFrameTypeName(row->frameTypeEnumStrings().at(index));
            return;
        }
        break;
    }
    setFrameClassName(_frameClassFact->enumStringValue());
    setFrameTypeName(_frameTypeFact->enumStringValue());
}

void MrvAPMAirframeComponentController::requestFrameInfo()
{
    Vehicle *vehicle = _vehicle();
    if (!vehicle || _frameClassValue() != scriptingMatrixClass) {
        return;
    }
    // The claim has to precede the read of the shared name. A name that is present after it ends
    // the request, so the vehicle is not asked again.
    MrvAPMAirframeReportedFrame::claim(vehicle);
    if (!MrvAPMAirframeReportedFrame::frameName.isEmpty()) {
        return;
    }
    // The stored connection keeps repeated requests from adding a second handler. It is made
    // before the command goes out, so the answer cannot arrive unheard.
    if (!_bannerConnection) {
        _bannerConnection = connect(vehicle, &Vehicle::mavlinkMessageReceived, this,
                                    &MrvAPMAirframeComponentController::_onMavlinkMessageReceived);
    }
    vehicle->sendMavCommand(vehicle->defaultComponentId(), MAV_CMD_DO_SEND_BANNER, false);
}

void MrvAPMAirframeComponentController::_onMavlinkMessageReceived(const mavlink_message_t &message)
{
    if (message.msgid != MAVLINK_MSG_ID_STATUSTEXT) {
        return;
    }
    // The text field holds up to 50 characters; the terminator is missing when all are used.
    char text[MAVLINK_MSG_STATUSTEXT_FIELD_TEXT_LEN + 1] = {};
    (void)mavlink_msg_statustext_get_text(&message, text);
    const QString line = QString::fromUtf8(text, qsizetype(strnlen(text, MAVLINK_MSG_STATUSTEXT_FIELD_TEXT_LEN)));
    // Other status texts may arrive before the wanted one. They are ignored and the connection
    // stays, so listening goes on until a line with the prefix comes.
    if (!line.startsWith(QLatin1String(kFramePrefix))) {
        return;
    }
    // One frame line is enough. Resetting the handle matters as much as disconnecting, because
    // requestFrameInfo() connects again only when the handle is empty.
    disconnect(_bannerConnection);
    _bannerConnection = {};
    // Splitting "Frame: QUAD" gives an empty string and "QUAD", and the last part is the name. A
    // line with nothing after the prefix gives an empty name, which lets a later request ask
    // again.
    const QString name = line.split(QLatin1String(kFramePrefix), Qt::KeepEmptyParts).constLast();
    // The name is stored under this vehicle's claim, because _updateFrameName() shows it only when
    // the claimed vehicle is the controller's own.
    MrvAPMAirframeReportedFrame::claim(vehicle());
    MrvAPMAirframeReportedFrame::frameName = name;
    qCDebug(MrvAPMAirframeComponentControllerLog) << "Frame reported:" << name;
    setFrameTypeName(name);
}

void MrvAPMAirframeComponentController::refreshServoFuncParameters()
{
    Vehicle *vehicle = _vehicle();
    ParameterManager *parameters = parameterManager();
    if (!vehicle || !parameters || _frameClassValue() != scriptingMatrixClass) {
        return;
    }
    // Outputs run from SERVO1 to SERVO16. Each is checked first, as a vehicle may not have all of
    // them.
    for (int n = 1; n <= kServoOutputCount; ++n) {
        if (parameters->parameterExists(vehicle->defaultComponentId(), functionParameter(n))) {
            parameters->refreshParameter(vehicle->defaultComponentId(), functionParameter(n));
        }
    }
}

void MrvAPMAirframeComponentController::refreshAllParameters()
{
    if (_vehicle() && parameterManager()) {
        // Every component (MAV_COMP_ID_ALL): a vehicle answers a list request for 0 or for its own id.
        parameterManager()->refreshAllParameters(0);
    }
}

void MrvAPMAirframeComponentController::updateTiltServoInfoModel()
{
    const Fact *maskFact = getParameterFact(kFrameComponent, QStringLiteral("Q_TILT_MASK"), false);
    // Only the low 16 bits count, one for each servo output looked at below. A mask of 5 has two
    // bits set, so two rows are wanted; a missing parameter gives 0 and none are wanted.
    const unsigned mask = maskFact ? unsigned(maskFact->rawValue().toInt()) & 0xFFFFu : 0u;
    const int wanted = std::popcount(mask);

    // The rows are brought up to date in three passes: add outputs that hold a tilt function, fill
    // up with undefined rows, then drop surplus empty ones. Existing rows are kept rather than
    // rebuilt, so a row the page already shows survives a repeated call.
    for (int n = 1; n <= kServoOutputCount; ++n) {
        const Fact *fact = getParameterFact(kFrameComponent, functionParameter(n), false);
        if (!fact || !tiltFunction(fact->rawValue().toInt())) {
            continue;
        }
        const QString channel = QStringLiteral("SERVO%1").arg(n);
        bool shown = false;
        for (int i = 0; i < _tiltServoInfoModel->count() && !shown; ++i) {
            // The channel text identifies a row. An output that is already listed keeps its row as
            // it stands, without a second init().
            shown = _tiltServoInfoModel->value<TiltServoInfo *>(i)->currentChannel() == channel;
        }
        if (!shown) {
            auto *row = new TiltServoInfo(this, this);
            row->init(channel, fact->rawValue().toInt());
            _tiltServoInfoModel->append(row);
        }
    }
    // With two rows wanted and one output holding a tilt function, one undefined row is added
    // here. Its function index of 0 marks it as removable in the next pass.
    while (_tiltServoInfoModel->count() < wanted) {
        auto *row = new TiltServoInfo(this, this);
        row->init(TiltServoInfo::undefinedChannel, 0);
        _tiltServoInfoModel->append(row);
    }
    // Rows without a function go first, from the last; rows holding a tilt function stay.
    for (int i = _tiltServoInfoModel->count() - 1; i >= 0 && _tiltServoInfoModel->count() > wanted; --i) {
        // Going backwards keeps the remaining indexes valid after a removal. The model may end up
        // longer than wanted: three rows with functions and a mask of two bits stay three.
        if (_tiltServoInfoModel->value<TiltServoInfo *>(i)->currentFuncIndex() == 0) {
            // removeAt() only takes the row out of the model, so the object is deleted here.
            delete _tiltServoInfoModel->removeAt(i);
        }
    }
}

QVariantList MrvAPMAirframeComponentController::pendingParameters() const
{
    // The controller keeps no copy of the list. It asks the file object each time, and the
    // forwarded pendingParametersChanged signal tells the page when to read again.
    return _parameterFile->pendingParameters();
}

QStringList MrvAPMAirframeComponentController::refusedParameters() const
{
    return _parameterFile->refusedParameters();
}

bool MrvAPMAirframeComponentController::loading() const
{
    return _parameterFile->loading();
}

void MrvAPMAirframeComponentController::loadParameters(const QString &paramFile)
{
    // One file of the frame parameter directory: no other directory, no way up.
    if (paramFile.isEmpty() || paramFile.contains(QLatin1Char('/')) || paramFile.contains(QLatin1Char('\\'))
        || paramFile.contains(QLatin1String(".."))) {
        // The name is checked as typed, before it is percent-encoded. After encoding a slash would
        // read %2F and the test would no longer see it. An accepted name such as "my frame.param"
        // goes on as "my%20frame.param".
        qCWarning(MrvAPMAirframeComponentControllerLog) << "Refused parameter file name" << paramFile;
        ZvtAppServices::instance()->showAppMessage(tr("Invalid parameter file name: %1").arg(paramFile), QString());
        return;
    }
    (void)_parameterFile->load(QString::fromLatin1(QUrl::toPercentEncoding(paramFile)), QUrl::TolerantMode);
}

void MrvAPMAirframeComponentController::applyParameters()
{
    (void)_parameterFile->apply();
}

void MrvAPMAirframeComponentController::discardParameters()
{
    _parameterFile->discard();
}
