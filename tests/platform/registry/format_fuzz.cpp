// libFuzzer entry for the registry file's reader: any input is read without
// harm, and what is accepted writes back to a text that reads the same.
#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/device/registry/store_format.h"

// An input with an odd first byte is a body: the rest gets a matching
// header, so that the body's reader sees it past the checksum.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    using namespace device::registry;
    std::string input(reinterpret_cast<const char*>(data), size);
    if (!input.empty() && (input[0] & 1) != 0) {
        std::string body = input.substr(1);
        char checksum[9];
        std::snprintf(checksum, sizeof checksum, "%08x", crc32(body));
        input = "ORBSHIFT-REGISTRY 1 " + std::to_string(body.size()) + " " + checksum + "\n" + body;
    }
    Store store;
    std::string error;
    if (parseStore(input, store, error)) {
        std::string text = formatStore(store);
        Store again;
        if (!parseStore(text, again, error) || formatStore(again) != text) {
            std::abort();
        }
    }
    return 0;
}
