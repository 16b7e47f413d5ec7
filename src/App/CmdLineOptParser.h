#pragma once

#include <QtCore/QString>

// One entry of a command-line option table.
struct CommandLineOption
{
    const char *option;       ///< the option as typed, e.g. "--system-id"
    bool *found;              ///< set when the option is present
    QString *value = nullptr; ///< receives the text after "option:" when given
};

/// Matches argv[1..] against the table, ignoring case. "--opt:value" stores value; with
/// removeParsedOptions set, matched arguments are taken out of argv and argc is reduced.
void parseCommandLineOptions(int &argc, char *argv[], CommandLineOption *options, size_t count,
                             bool removeParsedOptions);
