#pragma once

#include "FactPanelController.h"
#include "QmlObjectListModel.h"

#include <QtCore/QPointer>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>

class Fact;

class ZvtFileDownload;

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
    QVariantList pendingParameters() const { return _pendingParameters; }
    /// Lines of the loaded file without a value or with one that does not convert.
    int skippedLines() const { return _skippedLines; }
    bool loading() const { return _loading; }

    /// Starts the download of a frame parameter file, e.g. "Sub/bluerov2-4_0_0.params".
    Q_INVOKABLE void loadParameters(const QString &paramFile);
    /// Writes the offered values, tells the user how many were set and skipped, and refreshes all parameters.
    Q_INVOKABLE void applyParameters();
    /// Forgets the offered values without writing them.
    Q_INVOKABLE void discardParameters();

    /// The repository contents service and the host its download addresses must name (settings, with the
    /// project's public hosts as defaults).
    static QString contentsHost();
    static QString downloadHost();
    static void setContentsHost(const QString &host);
    static void setDownloadHost(const QString &host);

signals:
    void pendingParametersChanged();
    void loadingChanged();

public slots:
    void _githubJsonDownloadComplete(const QString &remoteFile, const QString &localFile, const QString &errorMsg);
    void _paramFileDownloadComplete(const QString &remoteFile, const QString &localFile, const QString &errorMsg);

private:
    void _fillFrameClasses();
    bool _startDownload(const QUrl &url, void (APMAirframeComponentController::*slot)(const QString &, const QString &,
                                                                                        const QString &));
    /// The download address of a repository description, or an error text.
    QUrl _downloadUrl(const QString &localFile, QString &error) const;
    void _readParameterFile(const QString &localFile);
    void _setLoading(bool loading);
    void _fail(const QString &message);

    Fact *_frameClassFact = nullptr;
    Fact *_frameTypeFact = nullptr;
    QmlObjectListModel *_frameClassModel = nullptr;
    QPointer<ZvtFileDownload> _download;
    QVariantList _pendingParameters;
    int _skippedLines = 0;
    bool _loading = false;
};
