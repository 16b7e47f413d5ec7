#pragma once

// What a child process does between its fork and its exec (QProcess::setChildProcessModifier).
namespace ZvtChildProcess {

/// Marks every descriptor above the standard three close-on-exec, so that the program started inherits none that
/// another thread holds meanwhile: GLib's spawn (GStreamer's plug-in scanner) makes its pipes inheritable, and
/// waits for their other end to close. Async-signal-safe.
void inheritNoDescriptors() noexcept;

} // namespace ZvtChildProcess
