/*
 * Stands in for the plan library's thumbnail hooks with real files on disk and pictures of known
 * colour. A draft hands out a render function, each successful render is filled with a colour
 * derived from its call number, and saving records that colour by path, so a test can tell which
 * render ended up in which file. Semaphores let a test hold a render midway, and atomic counters
 * and a mutex allow renders and saves to run off the GUI thread.
 */
#pragma once

#include "MissionController.h"
#include "PlanLibraryHooks.h"
#include "QmlObjectListModel.h"

#include <QtCore/QDateTime>
#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QMutex>
#include <QtCore/QMutexLocker>
#include <QtCore/QSemaphore>
#include <QtCore/QUrl>
#include <QtGui/QImage>

#include <algorithm>
#include <array>
#include <atomic>

// The edition's side of the plan library, small: thumbnails are PNG pictures in "thumbnail/<file>.thumb.webp"
// beside the plan, and the picture over map tiles is whatever the test sets up (it may block until released).
class FakePlanLibraryHooks : public PlanLibraryHooks
{
public:
    QString thumbnailPath(const QString &planPath) override
    {
        // An empty plan path gives an empty result; otherwise "/a/b.plan" becomes
        // "/a/thumbnail/b.plan.thumb.webp".
        if (planPath.isEmpty()) {
            return {};
        }
        const QFileInfo info(planPath);
        return info.absoluteDir().filePath(QStringLiteral("thumbnail/%1.thumb.webp").arg(info.fileName()));
    }
    QString previewUrl(const QString &planPath) override
    {
        const QFileInfo thumbnail(thumbnailPath(planPath));
        if (!thumbnail.exists()) {
            return {};
        }
        // The modification time changes the URL when the picture is rewritten, so an image cached
        // under the old URL is not shown again.
        return QUrl::fromLocalFile(thumbnail.absoluteFilePath()).toString()
            + QStringLiteral("?t=%1").arg(thumbnail.lastModified().toMSecsSinceEpoch());
    }
    void copyThumbnail(const QString &fromPlan, const QString &toPlan) override
    {
        // QFile::copy neither creates directories nor overwrites, hence mkpath and remove first.
        if (QFileInfo::exists(thumbnailPath(fromPlan))) {
            (void)QDir().mkpath(QFileInfo(thumbnailPath(toPlan)).absolutePath());
            (void)QFile::remove(thumbnailPath(toPlan));
            (void)QFile::copy(thumbnailPath(fromPlan), thumbnailPath(toPlan));
        }
    }
    void renameThumbnail(const QString &fromPlan, const QString &toPlan) override
    {
        if (QFileInfo::exists(thumbnailPath(fromPlan))) {
            (void)QFile::remove(thumbnailPath(toPlan));
            (void)QFile::rename(thumbnailPath(fromPlan), thumbnailPath(toPlan));
        }
    }
    void removeThumbnail(const QString &planPath) override { (void)QFile::remove(thumbnailPath(planPath)); }

    ThumbnailDraft draftThumbnail(MissionController *missionController) override
    {
        drafts++;
        draftItemCounts.append(int(missionController->visualItems()->count()));
        ThumbnailDraft draft;
        // A single visual item does not count as content; a second one is needed.
        draft.hasContent = missionController->visualItems()->count() > 1;
        draft.exceedsMapSpan = exceedsMapSpan;
        draft.routeOnly = QImage(120, 70, QImage::Format_RGB32);
        draft.routeOnly.fill(Qt::white);
        // The function captures this, so the hooks object must outlive every draft it hands out.
        draft.renderWithMap = [this](const std::function<bool()> &) {
            const int call = ++mapRenders;
            if (blockMapRender) {
                // Each render waits for its own release.
                renderStarted.release();
                // Call 1 waits on semaphore 1. Calls from 7 on share the last one, which keeps the
                // index inside the array.
                renderRelease[std::min(call, int(renderRelease.size()) - 1)].acquire();
            }
            if (call <= failingMapRenders) {
                return QImage();
            }
            QImage image(120, 70, QImage::Format_RGB32);
            image.fill(mapColor(call));
            return image;
        };
        return draft;
    }

    bool saveThumbnail(const QImage &image, const QString &path) override
    {
        // The counter exceeds 1 only while another save is still running.
        if (++savesRunning > 1) {
            overlappingSaves++;
        }
        (void)QDir().mkpath(QFileInfo(path).absolutePath());
        const bool saved = image.save(path, "PNG");
        {
            const QMutexLocker locker(&mutex);
            savedColors[path].append(image.pixel(0, 0));
        }
        savesRunning--;
        return saved;
    }

    static QRgb mapColor(int call) { return qRgb(10 * call, 0, 0); }

    QList<QRgb> colors(const QString &path)
    {
        const QMutexLocker locker(&mutex);
        return savedColors.value(QFileInfo(path).absoluteFilePath());
    }

    // These switches are plain members that renders read, so set them before a render can start on
    // another thread.
    bool exceedsMapSpan = false;
    bool blockMapRender = false;
    int failingMapRenders = 0;
    std::atomic<int> drafts{0};
    /// The visual items of the mission at each draft, in order (GUI thread).
    QList<int> draftItemCounts;
    std::atomic<int> mapRenders{0};
    std::atomic<int> savesRunning{0};
    std::atomic<int> overlappingSaves{0};
    QSemaphore renderStarted;
    /// Releases the blocked render of that call (counted from 1).
    std::array<QSemaphore, 8> renderRelease;

private:
    // Guards savedColors, which saves write while a test may be reading it.
    QMutex mutex;
    QHash<QString, QList<QRgb>> savedColors;
};
