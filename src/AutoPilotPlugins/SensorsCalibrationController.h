/*
 * Holds the state that a sensors page binds to and the protected helpers with which a derived
 * controller changes it. The page supplies its items through the writable properties, while the
 * side states can only be read from QML. A derived class writes _sides directly and must then emit
 * the matching signal itself, except through _markAllSidesDone(), which emits its own. The two
 * macros spare writing four properties and four readers by hand for each side.
 */
#pragma once

#include "FactPanelController.h"

#include <QtCore/QPointer>
#include <QtQuick/QQuickItem>

class Vehicle;

// Declares one side's properties by joining names: Down gives orientationCalDownSideDone and three
// more. The notify signals are shared, so one signal makes the bindings of all six sides read that
// state again.
#define ZVT_SIDE_PROPERTIES(Side)                                                                                    \
    Q_PROPERTY(bool orientationCal##Side##SideDone READ orientationCal##Side##SideDone NOTIFY orientationCalSidesDoneChanged) \
    Q_PROPERTY(bool orientationCal##Side##SideVisible READ orientationCal##Side##SideVisible NOTIFY orientationCalSidesVisibleChanged) \
    Q_PROPERTY(bool orientationCal##Side##SideInProgress READ orientationCal##Side##SideInProgress NOTIFY orientationCalSidesInProgressChanged) \
    Q_PROPERTY(bool orientationCal##Side##SideRotate READ orientationCal##Side##SideRotate NOTIFY orientationCalSidesRotateChanged)

// Defines the readers that the properties above name, so both macros must be used with the same
// side names. The index is the side's place in _sides and has to stay below kSideCount.
#define ZVT_SIDE_READERS(Side, index)                                                                                \
    bool orientationCal##Side##SideDone() const { return _sides[index].done; }                                       \
    bool orientationCal##Side##SideVisible() const { return _sides[index].visible; }                                 \
    bool orientationCal##Side##SideInProgress() const { return _sides[index].inProgress; }                           \
    bool orientationCal##Side##SideRotate() const { return _sides[index].rotate; }

// What the sensors pages' controllers share: the page's log, progress bar, cancel button and help text, the
// six orientation pictures' states (Down, UpsideDown, Left, Right, NoseDown, TailDown) and the cancel wait.
class SensorsCalibrationController : public FactPanelController
{
    Q_OBJECT
    Q_PROPERTY(QQuickItem *statusLog MEMBER _statusLog)
    Q_PROPERTY(QQuickItem *progressBar MEMBER _progressBar)
    Q_PROPERTY(QQuickItem *cancelButton MEMBER _cancelButton)
    Q_PROPERTY(QQuickItem *orientationCalAreaHelpText MEMBER _orientationCalAreaHelpText)
    Q_PROPERTY(bool showOrientationCalArea MEMBER _showOrientationCalArea NOTIFY showOrientationCalAreaChanged)
    Q_PROPERTY(bool waitingForCancel MEMBER _waitingForCancel NOTIFY waitingForCancelChanged)
    ZVT_SIDE_PROPERTIES(Down)
    ZVT_SIDE_PROPERTIES(UpsideDown)
    ZVT_SIDE_PROPERTIES(Left)
    ZVT_SIDE_PROPERTIES(Right)
    ZVT_SIDE_PROPERTIES(NoseDown)
    ZVT_SIDE_PROPERTIES(TailDown)

public:
    explicit SensorsCalibrationController(QObject *parent = nullptr);
    ~SensorsCalibrationController() override;

    /// The vehicle's primary link is a UDP link.
    Q_INVOKABLE bool usingUDPLink() const;

    ZVT_SIDE_READERS(Down, 0)
    ZVT_SIDE_READERS(UpsideDown, 1)
    ZVT_SIDE_READERS(Left, 2)
    ZVT_SIDE_READERS(Right, 3)
    ZVT_SIDE_READERS(NoseDown, 4)
    ZVT_SIDE_READERS(TailDown, 5)

    bool showOrientationCalArea() const { return _showOrientationCalArea; }
    bool waitingForCancel() const { return _waitingForCancel; }

signals:
    void showOrientationCalAreaChanged();
    void orientationCalSidesDoneChanged();
    void orientationCalSidesVisibleChanged();
    void orientationCalSidesInProgressChanged();
    void orientationCalSidesRotateChanged();
    void waitingForCancelChanged();
    // Asks the page to reset its log area; the controller does not clear the log itself.
    void resetStatusTextArea();

protected:
    // The defaults describe a side that is hidden and not yet calibrated, so assigning Side()
    // starts it over.
    struct Side
    {
        bool done = false;
        bool visible = false;
        bool inProgress = false;
        bool rotate = false;
    };
    // Sizes _sides and bounds the loops over it, so it has to agree with the indices used by the
    // readers above.
    static constexpr int kSideCount = 6;

    /// Every side done, none in progress or rotating.
    void _markAllSidesDone();
    void _appendStatusLog(const QString &text);
    void _setProgress(double value);
    void _setHelpText(const QString &text);
    void _setCancelEnabled(bool enabled);
    void _setShowOrientationCalArea(bool show);
    void _setWaitingForCancel(bool waiting);

    // QPointer turns null when the object is deleted, which is why the vehicle and the items are
    // tested before each use.
    QPointer<Vehicle> _vehicle;
    QPointer<QQuickItem> _statusLog;
    QPointer<QQuickItem> _progressBar;
    QPointer<QQuickItem> _cancelButton;
    QPointer<QQuickItem> _orientationCalAreaHelpText;
    bool _showOrientationCalArea = false;
    // True from the page's cancel request until the run has ended.
    bool _waitingForCancel = false;
    Side _sides[kSideCount];
};
