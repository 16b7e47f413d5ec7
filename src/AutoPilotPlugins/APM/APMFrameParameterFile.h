#pragma once

#include <QtCore/QObject>
#include <QtCore/QPointer>
#include <QtCore/QStringList>
#include <QtCore/QUrl>
#include <QtCore/QVariantList>

class FactPanelController;
class ZvtFileDownload;

// A frame parameter file of the autopilot project's source repository, for the frame pages' controllers: the
// file's description from the repository's contents service, the file it names (followed only to the expected
// download host), and the values the file sets that the vehicle has, offered until they are written or dropped.
// The wait cursor is set while a load runs.
class APMFrameParameterFile : public QObject
{
    Q_OBJECT

public:
    /// How the file is read and where its address may point.
    struct Rules
    {
        /// Blanks around a line's name and value are dropped; otherwise they are part of them.
        bool trimFields = true;
        /// A download address may be plain HTTP as well as HTTPS.
        bool allowHttp = false;
    };

    /// Why a load ended without values to offer.
    enum Failure {
        DescriptionDownloadFailed, ///< the description could not be fetched (detail: the download's error)
        DescriptionUnreadable,     ///< the description could not be read (detail: why)
        NoDownloadAddress,         ///< the description names no address to follow (detail: why)
        FileDownloadFailed,        ///< the file could not be fetched (detail: the download's error)
        FileUnreadable,            ///< the downloaded file could not be opened (detail: the file's error)
    };
    Q_ENUM(Failure)

    /// The vehicle's parameters are those of controller, which also owns this object.
    APMFrameParameterFile(FactPanelController *controller, const Rules &rules);
    ~APMFrameParameterFile() override;

    /// Starts loading the file at path below the repository's frame parameter directory (path as it goes into
    /// the address, parsed with mode). False, with the cursor as it was, when a load runs or none could start.
    bool load(const QString &path, QUrl::ParsingMode mode = QUrl::DecodedMode);
    bool loading() const { return _loading; }

    /// Each entry {"name", "current", "value"}: a parameter the file sets and the vehicle has.
    QVariantList pendingParameters() const { return _pendingParameters; }
    /// Each "name: value" of a line whose value does not convert for its parameter.
    QStringList refusedParameters() const { return _refusedParameters; }
    /// Lines without a value, and lines whose value does not convert.
    int skippedLines() const { return _skippedLines; }

    /// Writes the offered values that the vehicle still has, refreshes every parameter when there were any
    /// offered, and forgets them; the number written.
    int apply();
    /// Forgets the offered values without writing them.
    void discard();

    /// The repository contents service and the host its download addresses must name (settings, with the
    /// project's public hosts as defaults).
    static QString contentsHost();
    static QString downloadHost();
    static void setContentsHost(const QString &host);
    static void setDownloadHost(const QString &host);

signals:
    void loadingChanged();
    void pendingParametersChanged();
    /// A load ended with values offered (possibly none).
    void loaded();
    /// A load ended without.
    void failed(APMFrameParameterFile::Failure failure, const QString &detail);

private slots:
    void _githubJsonDownloadComplete(const QString &remoteFile, const QString &localFile, const QString &errorMsg);
    void _paramFileDownloadComplete(const QString &remoteFile, const QString &localFile, const QString &errorMsg);

private:
    bool _startDownload(const QUrl &url, void (APMFrameParameterFile::*slot)(const QString &, const QString &,
                                                                              const QString &));
    void _fail(Failure failure, const QString &detail);
    void _readParameterFile(const QString &localFile);
    void _setLoading(bool loading);

    FactPanelController *const _controller;
    const Rules _rules;
    QPointer<ZvtFileDownload> _download;
    QVariantList _pendingParameters;
    QStringList _refusedParameters;
    int _skippedLines = 0;
    bool _loading = false;
};
