// Thumbnail files: their place beside the plan files and their WebP encoding.
#include "PlanThumbnail.h"

#include "ZvtLoggingCategory.h"

#include <QtCore/QBuffer>
#include <QtCore/QCoreApplication>
#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QUrl>
#include <QtGui/QImageWriter>

#include <atomic>
#include <filesystem>
#include <system_error>

ZVT_LOGGING_CATEGORY(PlanThumbnailLog, "gcs.custom.planthumbnail")

namespace {

// Fourteen qualities can be tried: 95, 92, 89 and so on down to 56.
constexpr int kFirstQuality = 95;
constexpr int kLastQuality = 56;
constexpr int kQualityStep = 3;

// A temporary file name of its own for every save, so that two saves of one thumbnail (the route-only picture
// and a finished map render) never write the same file.
QString uniqueTemporaryPath(const QString &destinationPath)
{
    // The process id keeps two running programs apart and the atomic counter two threads. The name
    // extends the destination's, so the file lies in the same folder and the final rename stays
    // within one file system.
    static std::atomic<quint64> s_counter{0};
    return QStringLiteral("%1.%2-%3.part")
        .arg(destinationPath)
        .arg(QCoreApplication::applicationPid())
        .arg(s_counter.fetch_add(1) + 1);
}

} // namespace

QString PlanThumbnail::thumbnailPath(const QString &planPath)
{
    if (planPath.isEmpty()) {
        return QString();
    }
    const QFileInfo plan(planPath);
    QDir folder = plan.absoluteDir();
    const QString thumbnailFolder = QStringLiteral("thumbnail");
    // Callers that only look up a path, such as previewUrl(), create the folder too. The path is
    // returned even if creation fails.
    if (!folder.exists(thumbnailFolder)) {
        (void)folder.mkpath(thumbnailFolder);
    }
    // The plan's extension is kept: "a.plan" gives "thumbnail/a.plan.thumb.webp", so plans that
    // differ only in extension have separate pictures.
    return folder.filePath(QStringLiteral("%1/%2.thumb.webp").arg(thumbnailFolder, plan.fileName()));
}

QString PlanThumbnail::previewUrl(const QString &planPath)
{
    const QString path = thumbnailPath(planPath);
    const QFileInfo thumbnail(path);
    if (path.isEmpty() || !thumbnail.isFile()) {
        return QString();
    }
    // The modification time changes the URL when the file is replaced, so QML loads the new
    // picture instead of a cached one.
    return QUrl::fromLocalFile(thumbnail.absoluteFilePath()).toString()
           + QStringLiteral("?t=%1").arg(thumbnail.lastModified().toMSecsSinceEpoch());
}

void PlanThumbnail::copyThumbnail(const QString &fromPlan, const QString &toPlan)
{
    if (fromPlan.isEmpty() || toPlan.isEmpty()) {
        return;
    }
    const QString from = thumbnailPath(fromPlan);
    if (!QFileInfo(from).isFile()) {
        return;
    }
    const QString to = thumbnailPath(toPlan);
    // QFile::copy() does not overwrite, so an existing target has to go first.
    if (QFileInfo::exists(to)) {
        (void)QFile::remove(to);
    }
    if (!QFile::copy(from, to)) {
        qCDebug(PlanThumbnailLog) << "copy failed" << from << to;
    }
}

void PlanThumbnail::renameThumbnail(const QString &fromPlan, const QString &toPlan)
{
    if (fromPlan.isEmpty() || toPlan.isEmpty()) {
        return;
    }
    const QString from = thumbnailPath(fromPlan);
    const QString to = thumbnailPath(toPlan);
    // Checked before the target is removed, so a plan without a picture leaves the target's
    // picture alone.
    if (!QFileInfo(from).isFile()) {
        return;
    }
    if (QFileInfo::exists(to)) {
        (void)QFile::remove(to);
    }
    if (!QFile::rename(from, to)) {
        qCDebug(PlanThumbnailLog) << "rename failed" << from << to;
    }
}

void PlanThumbnail::removeThumbnail(const QString &planPath)
{
    if (planPath.isEmpty()) {
        return;
    }
    (void)QFile::remove(thumbnailPath(planPath));
}

bool PlanThumbnail::saveWebp(const QImage &image, const QString &destinationPath)
{
    if (image.isNull() || destinationPath.isEmpty()) {
        return false;
    }
    QImage argb = image.convertToFormat(QImage::Format_ARGB32);
    if (argb.isNull() || argb.width() <= 0) {
        return false;
    }
    if (argb.width() > maxSavedWidth) {
        const qint64 w = argb.width();
        const qint64 h = argb.height();
        // Keeps the aspect ratio, rounded to the nearest pixel: 1000 x 333 gives (333 * 480 + 500)
        // / 1000 = 160. The 64-bit values keep the product from overflowing, and the minimum of 1
        // saves very flat images: 10000 x 5 would otherwise get height 0.
        const int height = int(qMax<qint64>(1, (h * maxSavedWidth + w / 2) / w));
        argb = argb.scaled(maxSavedWidth, height, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    }

    // Encoded in memory, so that a failed attempt never spoils the last good one.
    QByteArray encoded;
    for (int quality = kFirstQuality; quality >= kLastQuality; quality -= kQualityStep) {
        QByteArray attempt;
        QBuffer buffer(&attempt);
        (void)buffer.open(QIODevice::WriteOnly);
        QImageWriter writer(&buffer, QByteArrayLiteral("webp"));
        writer.setQuality(quality);
        if (!writer.write(argb) || attempt.isEmpty()) {
            qCDebug(PlanThumbnailLog) << "webp write failed at quality" << quality << writer.errorString();
            continue;
        }
        // Kept even when too large: if quality 56 is still above maxFileBytes, the last successful
        // encoding is saved anyway.
        encoded = attempt;
        if (encoded.size() <= maxFileBytes) {
            break;
        }
    }
    if (encoded.isEmpty()) {
        return false;
    }

    const QString temporaryPath = uniqueTemporaryPath(destinationPath);
    (void)QFile::remove(temporaryPath);
    {
        QFile temporary(temporaryPath);
        // The byte count and the flush are checked as well, so a full disk is noticed while the
        // old thumbnail is still untouched. The enclosing scope closes the file before the rename,
        // which Windows can refuse for an open file.
        if (!temporary.open(QIODevice::WriteOnly) || temporary.write(encoded) != encoded.size() || !temporary.flush()) {
            qCWarning(PlanThumbnailLog) << "cannot write" << temporaryPath << temporary.errorString();
            temporary.close();
            (void)QFile::remove(temporaryPath);
            return false;
        }
    }

    // Replaced in one step where the file system allows it, so that a save running at the same time never
    // finds the destination gone or half written.
    std::error_code error;
    // Unlike QFile::rename(), this replaces an existing file; the error_code overload reports a
    // failure instead of throwing.
    std::filesystem::rename(QFile::encodeName(temporaryPath).toStdString(),
                            QFile::encodeName(destinationPath).toStdString(), error);
    if (!error) {
        return true;
    }
    (void)QFile::remove(destinationPath);
    // The destination was removed first because this rename does not overwrite.
    if (QFile::rename(temporaryPath, destinationPath)) {
        return true;
    }
    // Last resort; the temporary file goes whether or not the copy succeeds.
    const bool copied = QFile::copy(temporaryPath, destinationPath);
    (void)QFile::remove(temporaryPath);
    return copied;
}
