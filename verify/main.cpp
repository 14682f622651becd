// orbshift-verify FILE...: replays each file with the game's own rules and
// prints one line for it; exits 1 when a file is refused, 2 for bad use.
#include <cstdio>
#include <string>
#include <vector>

#include "platform/api/replay_folder.h"
#include "platform/device/system/system.h"
#include "store/names.h"
#include "verify/verify.h"

namespace {

constexpr const char* Usage =
    "usage: orbshift-verify FILE...\n"
    "Replays each replay file with the game's own rules and prints, for each:\n"
    "  FILE: type T level L moves N score S ended yes|no code CODE [entry NAME]\n"
    "or FILE: refused: REASON. Exits 1 when any file is refused.\n"
    "  -h, --help     show this text\n"
    "  --version      show the program's version\n"
    "  --             every argument after it is a file\n";

// As --replay reads one: a FIFO or a device is refused at once, never waited on.
bool readBytes(const std::string& path, std::vector<std::uint8_t>& bytes, std::string& problem)
{
    std::string text;
    std::string why;
    if (device::system::readFile(path, replay_folder::MaxFileSize, text, why) !=
        device::system::ReadResult::Read) {
        problem = why.empty() ? "cannot be read" : "cannot be read: " + why;
        return false;
    }
    if (text.size() > replay_folder::MaxFileSize) {
        problem = "too long to be a replay";
        return false;
    }
    bytes.assign(text.begin(), text.end());
    return true;
}

// A name from a file as the line shows it: its control characters (which
// the name dialog never takes: C0, DEL and, as UTF-8, C1) written \xNN and
// a backslash doubled, so that a forged name cannot move the terminal or
// end the line.
std::string printable(const std::string& utf8)
{
    constexpr unsigned char Delete = 0x7F;
    constexpr unsigned char C1Lead = 0xC2;  // U+0080..U+00BF
    constexpr unsigned char C1End = 0xA0;
    std::string shown;
    for (std::size_t i = 0; i < utf8.size(); ++i) {
        auto c = static_cast<unsigned char>(utf8[i]);
        const bool c1 = c == C1Lead && i + 1 < utf8.size() &&
                        static_cast<unsigned char>(utf8[i + 1]) < C1End;
        if (c1) {
            c = static_cast<unsigned char>(utf8[++i]);
        }
        if (c < ' ' || c == Delete || c1) {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", static_cast<unsigned>(c));
            shown += escaped;
        } else {
            shown += c == '\\' ? std::string("\\\\") : std::string(1, static_cast<char>(c));
        }
    }
    return shown;
}

// True when the file is a valid replay.
bool report(const std::string& path)
{
    std::vector<std::uint8_t> bytes;
    std::string problem;
    if (!readBytes(path, bytes, problem)) {
        std::printf("%s: refused: %s\n", path.c_str(), problem.c_str());
        return false;
    }
    const verify::Result result = verify::verifyReplay(bytes.data(), bytes.size());
    if (!result.valid) {
        std::printf("%s: refused: %s\n", path.c_str(), result.reason.c_str());
        return false;
    }
    std::printf("%s: type %s level %s moves %zu score %u ended %s code %s", path.c_str(),
                GameTypeNames[result.gameType], LevelNames[result.level], result.moves,
                static_cast<unsigned>(result.score), result.ended ? "yes" : "no",
                result.contestCode.c_str());
    if (!result.entryName.empty()) {
        std::printf(" entry %s", printable(result.entryName).c_str());
    }
    std::printf("\n");
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string first = argc > 1 ? argv[1] : "";
    if (first == "-h" || first == "--help") {
        std::fputs(Usage, stdout);
        return 0;
    }
    if (first == "--version") {
        std::printf("orbshift-verify %s\n", ORBSHIFT_VERSION);
        return 0;
    }
    const int files = first == "--" ? 2 : 1;
    if (argc <= files || (files == 1 && first[0] == '-')) {
        if (argc > 1) {
            std::fprintf(stderr, "orbshift-verify: unknown option %s\n", first.c_str());
        }
        std::fputs(Usage, stderr);
        return 2;
    }
    bool allValid = true;
    for (int i = files; i < argc; ++i) {
        allValid = report(argv[i]) && allValid;
    }
    std::fflush(stdout);
    return allValid ? 0 : 1;
}
