// Writes the shipped settings database to every path named on the command line.
#include "services/SqliteDb.h"
#include "services/settings/SettingsDatabase.h"

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s <output>...\n", argv[0]);
        return 2;
    }
    try {
        for (int i = 1; i < argc; ++i)
            mirevo::writeDefaultSettingsDatabase(QString::fromLocal8Bit(argv[i]));
    } catch (const std::exception &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
