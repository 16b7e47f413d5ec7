// Pairing images with camera triggers, by their times relative to the end of each series.
#include "GeoTagController.h"

#include <QtCore/QLoggingCategory>

#include <cmath>
#include <map>

Q_DECLARE_LOGGING_CATEGORY(GeoTagControllerLog)

GeoTagController::MatchResult GeoTagController::_matchImagesToTriggers(const QList<qint64> &imageTimes,
                                                                       const QList<GeoTagData> &triggers,
                                                                       qint64 timeOffsetSecs, qint64 toleranceSecs)
{
    // Both series are measured from their own end, so a constant clock offset cancels out.
    Q_UNUSED(timeOffsetSecs)
    MatchResult result;
    // Without this check, triggers.last() below would be called on an empty list. The result then
    // lists no unmatched images either.
    if (triggers.isEmpty() || imageTimes.isEmpty()) {
        return result;
    }
    // The last image with a capture time: one without would shift every pair.
    qint64 imageReference = 0;
    // For times 100, 110, 0 the reference is 110, not 0.
    for (qsizetype i = imageTimes.size() - 1; i >= 0; i--) {
        if (imageTimes[i] != 0) {
            imageReference = imageTimes[i];
            break;
        }
    }
    // Images at 1000, 1010, 1020 and triggers at 50, 60, 70 both become distances 20, 10, 0, and
    // so pair up although their clocks differ by 950 seconds.
    const qint64 triggerReference = triggers.last().timestamp;

    // Among equal keys the image inserted last is met first.
    std::multimap<qint64, int> relativeImages;
    for (int i = 0; i < imageTimes.size(); i++) {
        if (imageTimes[i] != 0) {
            const qint64 key = imageReference - imageTimes[i];
            // The hint places the new entry in front of equal keys. If images 4 and 5 share a
            // second, 5 is met first and wins a tie in the search below.
            relativeImages.emplace_hint(relativeImages.lower_bound(key), key, i);
        }
    }
    QSet<int> used;
    for (int j = 0; j < triggers.size(); j++) {
        const GeoTagData &trigger = triggers[j];
        // A trigger without a position or a taken picture uses up no image; it is only counted.
        if (!trigger.coordinate.isValid() || trigger.captureResult != 1) {
            result.invalidTriggerCount++;
            continue;
        }
        const qint64 y = triggerReference - trigger.timestamp;
        // One more than the tolerance, so a distance equal to the tolerance is still accepted:
        // with 2, the search starts at 3.
        qint64 bestDistance = toleranceSecs + 1;
        int best = -1;
        // The map is sorted, so only keys from y - tolerance to y + tolerance are visited.
        for (auto it = relativeImages.lower_bound(y - toleranceSecs); it != relativeImages.end() && it->first <= y + toleranceSecs; ++it) {
            const qint64 d = std::llabs(it->first - y);
            // Triggers choose in log order, and an image taken by an earlier one is out of reach.
            // The strict comparison keeps the first of two equally near images.
            if (d <= toleranceSecs && d < bestDistance && !used.contains(it->second)) {
                bestDistance = d;
                best = it->second;
            }
        }
        if (best >= 0) {
            result.imageIndices.append(best);
            result.triggerIndices.append(j);
            used.insert(best);
        }
    }
    // Includes images without a capture time; _calibrate sorts those out.
    for (int i = 0; i < imageTimes.size(); i++) {
        if (!used.contains(i)) {
            result.unmatchedImageIndices.append(i);
        }
    }
    return result;
}

// Stores the pairs as two parallel lists: entry i of _matchedImageIndices belongs to entry i of
// _matchedTriggerIndices.
bool GeoTagController::_calibrate(QString &errorMessage)
{
    _matchedImageIndices.clear();
    _matchedTriggerIndices.clear();
    if (_triggerList.isEmpty() || _imageTimes.isEmpty()) {
        errorMessage = tr("Calibration failed: No triggers or images available.");
        return false;
    }
    const MatchResult match = _matchImagesToTriggers(_imageTimes, _triggerList, qint64(_timeOffsetSecs), qint64(_toleranceSecs));
    _matchedImageIndices = match.imageIndices;
    _matchedTriggerIndices = match.triggerIndices;
    // The skipped total mixes triggers without a usable capture with images left without a
    // partner.
    _skippedTotal += match.invalidTriggerCount;
    qCDebug(GeoTagControllerLog) << "Calibration complete:" << match.imageIndices.size() << "matched," << _skippedTotal
                                 << "skipped (invalid)," << match.unmatchedImageIndices.size() << "unmatched";
    int unmatched = 0;
    for (int index : match.unmatchedImageIndices) {
        // Already marked and counted by _parseExifFinished.
        if (_exifFailedIndices.contains(index)) {
            continue;
        }
        _imageModel->setStatus(index, GeoTagImageModel::Skipped, tr("No matching trigger"));
        unmatched++;
    }
    _skippedTotal += unmatched;
    if (match.imageIndices.isEmpty()) {
        errorMessage = tr("Calibration failed: No matching triggers found for images.");
        return false;
    }
    return true;
}

// Frees the cache of images that won't be tagged. The paths are built as in _readImageTime,
// because the cache compares them as plain strings.
void GeoTagController::_evictUnmatchedImages()
{
    QSet<QString> keep;
    for (int index : std::as_const(_matchedImageIndices)) {
        if (index < _imageList.size()) {
            keep.insert(_imageList[index].absoluteFilePath());
        }
    }
    const int left = _run->cache.retainOnly(keep);
    qCDebug(GeoTagControllerLog) << "Evicted unmatched images, cache size:" << left;
}
