/*
 * Checks each argument after the program name against the whole table and works on the caller's
 * argc and argv in place. Every found flag is reset first, while a value string is written only by
 * the "option:value" form, so a default put there beforehand survives.
 */
#include "CmdLineOptParser.h"

void parseCommandLineOptions(int &argc, char *argv[], CommandLineOption *options, size_t count,
                             bool removeParsedOptions)
{
    for (size_t i = 0; i < count; i++) {
        *options[i].found = false;
    }

    for (int iArg = 1; iArg < argc; iArg++) {
        const QString arg = QString::fromUtf8(argv[iArg]);
        bool removed = false;
        for (size_t i = 0; i < count; i++) {
            const QString option = QString::fromUtf8(options[i].option);
            bool match = false;
            // "--system-id:7" stores "7"; "--system-id2" fits neither this form nor the exact one
            // below.
            if (arg.startsWith(option + QLatin1Char(':'), Qt::CaseInsensitive)) {
                if (options[i].value) {
                    *options[i].value = arg.mid(option.length() + 1);
                }
                match = true;
            } else if (arg.compare(option, Qt::CaseInsensitive) == 0) {
                match = true;
            }
            if (match) {
                *options[i].found = true;
                // An argument that matches two table entries is still taken out only once.
                if (removeParsedOptions && !removed) {
                    for (int j = iArg; j < argc - 1; j++) {
                        argv[j] = argv[j + 1];
                    }
                    argc--;
                    removed = true;
                }
            }
        }
        // The next argument has moved into this slot, so the index steps back to examine it.
        if (removed) {
            iArg--;
        }
    }
}
