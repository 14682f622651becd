// libFuzzer entry for the registry file's reader: any input is read without
// harm, what is accepted writes back to a text that reads the same and is
// never taken for a later program's file.
//
// Each input is read twice: as the whole file it is, which meets the header's
// checks (magic, version, length, checksum) first, and with its header line
// replaced by a true one for the rest, so that the body's reader sees every
// body past the checksum. Real store files are seeds for both.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

#include "platform/device/registry/store_format.h"

namespace {

using namespace device::registry;

void readAndRewrite(std::string_view text)
{
    Store store;
    std::string error;
    if (!parseStore(text, store, error)) {
        laterVersion(text);  // a later program's header is looked at without harm
        return;
    }
    if (laterVersion(text) != 0) {
        std::abort();  // a file read whole is of this format
    }
    const std::string written = formatStore(store);
    Store again;
    if (!parseStore(written, again, error) || formatStore(again) != written) {
        std::abort();
    }
}

std::string withTrueHeader(std::string_view body)
{
    char checksum[9];
    std::snprintf(checksum, sizeof checksum, "%08x", crc32(body));
    return "ORBSHIFT-REGISTRY 1 " + std::to_string(body.size()) + " " + checksum + "\n" +
           std::string(body);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const std::string_view input(reinterpret_cast<const char*>(data), size);
    readAndRewrite(input);
    const std::size_t headerEnd = input.find('\n');
    readAndRewrite(
        withTrueHeader(headerEnd == std::string_view::npos ? input : input.substr(headerEnd + 1)));
    return 0;
}
