// Draws the program's bitmaps and icon and synthesises its sounds into a
// folder, the same bytes on every run:
//     orbshift_art [OUTPUT_FOLDER] [--preview SHEET.png] [--status-sheet SHEET.png]
//                  [--icons THEME_FOLDER] [--web-icons PAGE_FOLDER]
// --icons writes the icon at every desktop size, as THEME_FOLDER/NxN/apps/orbshift.png;
// --web-icons the web page's icons and favicon into PAGE_FOLDER.
#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "tools/art/artwork.h"
#include "tools/art/png.h"
#include "tools/art/preview.h"

namespace {

constexpr int PreviewZoom = 4;

struct Request {
    std::string folder;
    std::string preview;
    std::string statusSheet;
    std::string icons;
    std::string webIcons;
};

// False for an unknown option, a missing value, a second folder or nothing to do.
bool parse(int argc, char** argv, Request& request)
{
    for (int i = 1; i < argc; ++i) {
        const std::string argument = argv[i];
        if (argument == "--preview" && i + 1 < argc) {
            request.preview = argv[++i];
        } else if (argument == "--status-sheet" && i + 1 < argc) {
            request.statusSheet = argv[++i];
        } else if (argument == "--icons" && i + 1 < argc) {
            request.icons = argv[++i];
        } else if (argument == "--web-icons" && i + 1 < argc) {
            request.webIcons = argv[++i];
        } else if (request.folder.empty() && argument.rfind("--", 0) != 0) {
            request.folder = argument;
        } else {
            return false;
        }
    }
    if ((!request.preview.empty() || !request.statusSheet.empty()) && request.folder.empty()) {
        return false;  // the sheets show the artwork drawn into the folder
    }
    return !request.folder.empty() || !request.icons.empty() || !request.webIcons.empty();
}

bool writeFiles(const std::string& folder, const std::vector<OutputFile>& files)
{
    std::error_code error;
    std::filesystem::create_directories(folder, error);
    for (const OutputFile& file : files) {
        if (!writeFile(folder + "/" + file.name, file.bytes)) {
            return false;
        }
    }
    return true;
}

bool writeArtwork(const Request& request)
{
    const Artwork artwork = drawArtwork();
    if (!writeFiles(request.folder, artworkFiles(artwork))) {
        return false;
    }
    return (request.preview.empty() || writePreview(artwork, request.preview, PreviewZoom)) &&
           (request.statusSheet.empty() || writeStatusSheet(artwork, request.statusSheet));
}

bool writeDesktopIcons(const std::string& theme)
{
    for (int size : DesktopIconSizes) {
        const std::string folder =
            theme + "/" + std::to_string(size) + "x" + std::to_string(size) + "/apps";
        std::error_code error;
        std::filesystem::create_directories(folder, error);
        if (!writePng(drawIcon(size), folder + "/orbshift.png", 1, PngChannels::Rgba)) {
            return false;
        }
    }
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    Request request;
    if (!parse(argc, argv, request)) {
        std::fprintf(stderr, "usage: orbshift_art [OUTPUT_FOLDER] [--preview SHEET.png] "
                             "[--status-sheet SHEET.png] [--icons THEME_FOLDER] "
                             "[--web-icons PAGE_FOLDER]\n");
        return 2;
    }
    if (!request.folder.empty() && !writeArtwork(request)) {
        return 1;
    }
    if (!request.icons.empty() && !writeDesktopIcons(request.icons)) {
        return 1;
    }
    if (!request.webIcons.empty() && !writeFiles(request.webIcons, webIconFiles())) {
        return 1;
    }
    return 0;
}
