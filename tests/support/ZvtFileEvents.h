#pragma once

#include <QtCore/QFile>
#include <QtCore/QString>

#include <sys/inotify.h>
#include <unistd.h>

namespace ZvtTest {

// Counts inotify events (a mask such as IN_OPEN | IN_ACCESS) on a file, or on the files of a folder: whether the
// code under test opened or read a file, seen from outside it.
class FileEvents
{
public:
    FileEvents(const QString &path, uint32_t mask)
        : _fd(inotify_init1(IN_NONBLOCK | IN_CLOEXEC))
    {
        _valid = _fd >= 0 && inotify_add_watch(_fd, QFile::encodeName(path).constData(), mask) >= 0;
    }
    ~FileEvents()
    {
        if (_fd >= 0) {
            (void)::close(_fd);
        }
    }
    FileEvents(const FileEvents &) = delete;
    FileEvents &operator=(const FileEvents &) = delete;

    bool valid() const { return _valid; }

    /// The events since the last call; on a folder, those of the file named fileName only, unless it is empty.
    int take(const QString &fileName = QString())
    {
        int count = 0;
        alignas(inotify_event) char buffer[4096];
        ssize_t length = 0;
        while (_fd >= 0 && (length = ::read(_fd, buffer, sizeof(buffer))) > 0) {
            for (ssize_t at = 0; at < length;) {
                const auto *event = reinterpret_cast<const inotify_event *>(buffer + at);
                if (fileName.isEmpty() || (event->len > 0 && QFile::decodeName(event->name) == fileName)) {
                    count++;
                }
                at += ssize_t(sizeof(inotify_event)) + event->len;
            }
        }
        return count;
    }

private:
    int _fd = -1;
    bool _valid = false;
};

} // namespace ZvtTest
