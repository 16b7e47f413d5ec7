#pragma once

#include <QtCore/QByteArray>
#include <QtCore/QString>

#include <cstddef>
#include <cstdint>
#include <functional>

// What every fuzz target shares: the application it runs in and the way it hands over an input.
// A target defines LLVMFuzzerTestOneInput (and LLVMFuzzerInitialize when it needs more than the application);
// the fuzz tree links it with libFuzzer, the normal and sanitizer trees with the replay main (FuzzReplayMain.cpp).
namespace ZvtFuzz {

/// Headless, with a private home and temporary directory; the fuzz tree logs nothing (each input would log its
/// refusal), a replay logs warnings and above as every test program.
void prepareEnvironment();
/// The application object of the tests below the shell (made once; it lives as long as the process).
void makeApplication(int *argc, char ***argv);
/// prepareEnvironment and makeApplication: the start of a target that needs nothing else; returns 0.
int startApplication(int *argc, char ***argv);
/// Deletes the application, as at the end of a test program's main.
void endApplication();
/// Runs what the input left queued on the event loop.
void processEvents();
/// Runs the event loop until done() holds or the time is up; the result of done() then.
bool waitFor(const std::function<bool()> &done, int timeoutMs = 5000);
/// A file of this name in the process's own temporary folder (an absolute path stays as it is).
QString filePath(const QString &fileName);
/// Writes the input to that file and returns its path.
QString writeFile(const QString &fileName, const uint8_t *data, size_t size);
QString writeFile(const QString &fileName, const QByteArray &bytes);

} // namespace ZvtFuzz
