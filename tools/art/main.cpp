// Draws the program's bitmaps and icon and synthesises its sounds into a
// folder, the same bytes on every run:
//     orbshift_art OUTPUT_FOLDER [--preview SHEET.png] [--status-sheet SHEET.png]
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "tools/art/artwork.h"
#include "tools/art/preview.h"

namespace {

constexpr int PreviewZoom = 4;

bool writeFile(const std::string& path, const Bytes& bytes)
{
    std::ofstream out(path, std::ios::binary);
    out.write(reinterpret_cast<const char*>(bytes.data()),
              static_cast<std::streamsize>(bytes.size()));
    out.close();
    if (!out) {
        std::fprintf(stderr, "orbshift_art: cannot write %s\n", path.c_str());
        return false;
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    std::string folder;
    std::string preview;
    std::string statusSheet;
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--preview" && i + 1 < argc) {
            preview = argv[++i];
        } else if (argument == "--status-sheet" && i + 1 < argc) {
            statusSheet = argv[++i];
        } else if (folder.empty() && argument.rfind("--", 0) != 0) {
            folder = argument;
        } else {
            folder.clear();
            break;
        }
    }
    if (folder.empty()) {
        std::fprintf(stderr, "usage: orbshift_art OUTPUT_FOLDER [--preview SHEET.png] "
                             "[--status-sheet SHEET.png]\n");
        return 2;
    }
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    const Artwork artwork = drawArtwork();
    for (const OutputFile& file : artworkFiles(artwork)) {
        if (!writeFile(folder + "/" + file.name, file.bytes)) {
            return 1;
        }
    }
    if (!preview.empty() && !writePreview(artwork, preview, PreviewZoom)) {
        return 1;
    }
    if (!statusSheet.empty() && !writeStatusSheet(artwork, statusSheet)) {
        return 1;
    }
    return 0;
}
