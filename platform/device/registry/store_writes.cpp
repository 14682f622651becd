// The store's writes: the file, with the files staged for it in one step,
// and its last good copy once a run.
#include <algorithm>

#include "platform/api/warning.h"
#include "platform/device/registry/open_store.h"
#include "platform/device/registry/store_file.h"
#include "platform/device/registry/store_format.h"
#include "platform/device/registry/store_notices.h"

namespace device::registry {

OpenStore opened;

namespace {

bool holdsAValue(const Store& store)
{
    return std::any_of(store.keys.begin(), store.keys.end(),
                       [](const auto& key) { return !key.second.values.empty(); });
}

// The staged files in their places, now that the store they go with is
// written; one that stays pending is settled by the next start.
void placeStagedFiles()
{
    for (const StagedFile& file : opened.staged) {
        std::string problem;
        if (!system::renameFile(file.pending, file.path, problem)) {
            warning::line("cannot move " + file.pending + " to " + file.path + " (" + problem +
                          "); the next start tries again");
            tellFailure(Failure::Replays);
        }
    }
}

}  // namespace

system::WriteResult writeOpenedStore(const Store& store)
{
    const std::string text = formatStore(store);
    const bool withCopy = opened.copy == Copy::Pending && holdsAValue(store);
    std::vector<system::Replacement> step;
    if (withCopy) {
        step.push_back({lastGoodPath(opened.file), text});
    }
    for (const StagedFile& file : opened.staged) {
        step.push_back({file.pending, file.text});
    }
    step.push_back({opened.file, text});
    WriteResult written = system::replaceFiles(step);
    if (withCopy && written == WriteResult::Failed) {
        step.erase(step.begin());
        written = system::replaceFiles(step);
        if (written != WriteResult::Failed) {
            // The copy alone is refused: the store goes on without it.
            opened.copy = Copy::Refused;
            warning::line("cannot write " + lastGoodPath(opened.file) +
                          ": a damaged store cannot be mended from it");
            tellFailure(Failure::LastGoodCopy);
        }
    } else if (withCopy) {
        opened.copy = Copy::Held;
    }
    if (written != WriteResult::Failed) {
        placeStagedFiles();
    }
    opened.staged.clear();
    return written;
}

void tellFailure(Failure failure)
{
    bool& told = failure == Failure::Store          ? opened.told.store
                 : failure == Failure::LastGoodCopy ? opened.told.copy
                                                    : opened.told.replays;
    if (told) {
        return;
    }
    told = true;
    const std::wstring notice = failure == Failure::Store ? notices::storeNotSaved(opened.folder)
                                : failure == Failure::LastGoodCopy
                                    ? notices::lastGoodCopyNotSaved(opened.folder)
                                    : notices::replaysNotSaved(opened.folder);
    if (!opened.playerNotice.empty()) {
        opened.playerNotice += L' ';
    }
    opened.playerNotice += notice;
}

}  // namespace device::registry
