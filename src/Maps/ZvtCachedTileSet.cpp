/*
 * Keeps the counts, sizes and state flags of one tile set and turns them into display text. Most
 * setters store and signal only a real change, so repeating a value is silent. Values that bear on
 * completeness go through one helper, which compares complete() before and after the change.
 * Marking the set as deleting also aborts its download.
 */
#include "ZvtCachedTileSet.h"

#include "ZvtAppServices.h"
#include "ZvtMapEngineManager.h"

ZvtCachedTileSet::ZvtCachedTileSet(const QString &name, QObject *parent)
    : QObject(parent)
    , _name(name)
{
}

ZvtCachedTileSet::~ZvtCachedTileSet()
{
    // The set owns the tiles still waiting in its download list, so they are freed with it.
    qDeleteAll(_tilesToDownload);
}

namespace {

QString countText(quint64 count)
{
    return ZvtAppServices::instance()->numberToString(count);
}

QString sizeText(quint64 size)
{
    return ZvtAppServices::instance()->byteSizeToString(size);
}

} // namespace

QString ZvtCachedTileSet::totalTileCountStr() const
{
    return countText(_totalTileCount);
}

QString ZvtCachedTileSet::totalTilesSizeStr() const
{
    return sizeText(_totalTileSize);
}

QString ZvtCachedTileSet::uniqueTileCountStr() const
{
    return countText(_uniqueTileCount);
}

QString ZvtCachedTileSet::uniqueTileSizeStr() const
{
    return sizeText(_uniqueTileSize);
}

QString ZvtCachedTileSet::savedTileCountStr() const
{
    return countText(_savedTileCount);
}

QString ZvtCachedTileSet::savedTileSizeStr() const
{
    return sizeText(_savedTileSize);
}

QString ZvtCachedTileSet::errorCountStr() const
{
    return countText(_errorCount);
}

QString ZvtCachedTileSet::downloadStatus() const
{
    if (_defaultSet) {
        return totalTilesSizeStr();
    }
    // Progress is judged by tile counts, while the text shows sizes: with 300 of 1000 tiles saved
    // it reads saved size / total size, and with all 1000 saved just the saved size.
    if (_savedTileCount < _totalTileCount) {
        return savedTileSizeStr() + QStringLiteral(" / ") + totalTilesSizeStr();
    }
    return savedTileSizeStr();
}

// Applies a change and emits completeChanged only if it flipped complete(). The change must happen
// inside the callable, since a value stored beforehand would already be part of the first reading.
template <typename Change>
void ZvtCachedTileSet::_updateComplete(Change change)
{
    const bool wasComplete = complete();
    change();
    if (complete() != wasComplete) {
        emit completeChanged();
    }
}

void ZvtCachedTileSet::setName(const QString &name)
{
    if (name != _name) {
        _name = name;
        emit nameChanged();
    }
}

void ZvtCachedTileSet::setDefaultSet(bool defaultSet)
{
    // No equality check is needed: storing the same value leaves complete() as it was, so nothing
    // is emitted.
    _updateComplete([&] { _defaultSet = defaultSet; });
}

void ZvtCachedTileSet::setTotalTileCount(uint count)
{
    if (count != _totalTileCount) {
        // The new count is stored before either signal, and completeChanged goes out ahead of
        // totalTileCountChanged.
        _updateComplete([&] { _totalTileCount = count; });
        emit totalTileCountChanged();
    }
}

void ZvtCachedTileSet::setTotalTileSize(quint64 size)
{
    if (size != _totalTileSize) {
        _totalTileSize = size;
        emit totalTilesSizeChanged();
    }
}

void ZvtCachedTileSet::setUniqueTileCount(uint count)
{
    if (count != _uniqueTileCount) {
        _uniqueTileCount = count;
        emit uniqueTileCountChanged();
    }
}

void ZvtCachedTileSet::setUniqueTileSize(quint64 size)
{
    if (size != _uniqueTileSize) {
        _uniqueTileSize = size;
        emit uniqueTileSizeChanged();
    }
}

void ZvtCachedTileSet::setSavedTileCount(uint count)
{
    if (count != _savedTileCount) {
        _updateComplete([&] { _savedTileCount = count; });
        emit savedTileCountChanged();
    }
}

void ZvtCachedTileSet::setSavedTileSize(quint64 size)
{
    if (size != _savedTileSize) {
        _savedTileSize = size;
        emit savedTileSizeChanged();
    }
}

void ZvtCachedTileSet::setDeleting(bool deleting)
{
    // Only the signal depends on a change; the abort below is tested on every call, so a second
    // call with true still stops work that has begun since the first.
    if (deleting != _deleting) {
        _deleting = deleting;
        emit deletingChanged();
    }
    // A set on its way out downloads and stores nothing more.
    if (_deleting && (_downloading || _inFlight() > 0 || !_tilesToDownload.isEmpty())) {
        _abortDownload();
    }
}

// Records and announces the state only; it neither starts nor stops a download.
void ZvtCachedTileSet::setDownloading(bool downloading)
{
    if (downloading != _downloading) {
        _downloading = downloading;
        emit downloadingChanged();
    }
}

void ZvtCachedTileSet::setErrorCount(uint count)
{
    if (count != _errorCount) {
        _errorCount = count;
        emit errorCountChanged();
    }
}

void ZvtCachedTileSet::setSelected(bool selected)
{
    if (selected == _selected) {
        return;
    }
    _selected = selected;
    emit selectedChanged();
    // A set without a manager can still be selected. The flag is already stored here, so a slot
    // that recounts the selection sees the new state.
    if (_manager) {
        emit _manager->selectedCountChanged();
    }
}
