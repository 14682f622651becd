// Verifies contest codes: prints the level and score each code carries, or
// why it is rejected. Exit status 1 when any code is rejected.
#include <cstdio>
#include <cstring>

#include "store/contest_code.h"
#include "store/names.h"

namespace {

// Prints one line for the code and returns whether it is accepted. The code of an empty table is,
// though it carries no result.
bool report(const char* code)
{
    const contest::Decoded decoded = contest::decode(code);
    switch (decoded.verdict) {
    case contest::Verdict::Valid:
        // The cast makes the score match %lu whatever the width of its own type.
        std::printf("%s: level %s score %lu\n", code, LevelNames[decoded.level],
                    static_cast<unsigned long>(decoded.score));
        return true;
    case contest::Verdict::Empty: std::printf("%s: no result (empty table)\n", code); return true;
    case contest::Verdict::Malformed:
        std::printf("%s: rejected: not twelve hexadecimal digits\n", code);
        return false;
    case contest::Verdict::BadCheck:
        std::printf("%s: rejected: the check byte does not match\n", code);
        return false;
    }
    // Every case above returns, so only a verdict outside them gets here; it counts as rejected.
    return false;
}

constexpr const char* Usage =
    "usage: orbshift-contest-decode CODE...\n"
    "Tells the level and score each contest code carries (the code the game's\n"
    "Top 10 dialog shows), or why it is rejected; status 1 when any is.\n"
    "  -h, --help     show this text\n"
    "  --version      show the program's version\n";

}  // namespace

int main(int argc, char** argv)
{
    // Honoured only as the sole argument: with a code after it, the leading dash leads to the
    // usage error below.
    if (argc == 2 && (std::strcmp(argv[1], "--help") == 0 || std::strcmp(argv[1], "-h") == 0)) {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (argc == 2 && std::strcmp(argv[1], "--version") == 0) {
        std::printf("orbshift-contest-decode %s\n", ORBSHIFT_VERSION);
        return 0;
    }
    // Bad use exits with 2, which keeps it apart from the 1 of a rejected code.
    if (argc < 2 || argv[1][0] == '-') {
        if (argc >= 2) {
            std::fprintf(stderr, "orbshift-contest-decode: unknown option %s\n", argv[1]);
        }
        std::fputs(Usage, stderr);
        return 2;
    }
    bool allValid = true;
    for (int i = 1; i < argc; ++i) {
        // report stands left of && so that it runs for each code; the other way round, the first
        // rejection would silence the codes after it.
        allValid = report(argv[i]) && allValid;
    }
    return allValid ? 0 : 1;
}
