// The store's binary files, written and read field by field (the integers
// of store/bytes.h), a reading that stops at the first field that runs past the
// end or breaks a bound, with its reason.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include "platform/api/types.h"
#include "store/bytes.h"

namespace bytestream {

inline void putByte(std::vector<BYTE>& out, unsigned value)
{
    out.push_back(static_cast<BYTE>(value));
}

// Low half first, the order Reader::qword expects: 0x1122334455667788 is written as 88 77 66 55 44
// 33 22 11.
inline void putQword(std::vector<BYTE>& out, std::uint64_t value)
{
    appendU32(out, static_cast<DWORD>(value));
    appendU32(out, static_cast<DWORD>(value >> 32));
}

inline void putBytes(std::vector<BYTE>& out, const BYTE* bytes, std::size_t size)
{
    out.insert(out.end(), bytes, bytes + size);
}

// FNV-1a (32 bits): the checksum every file of the store ends with.
inline DWORD fnv1a(const BYTE* bytes, std::size_t size)
{
    // The product wraps at 32 bits by design. No bytes at all give this starting value.
    DWORD hash = 2166136261u;
    for (std::size_t i = 0; i < size; ++i) {
        hash = (hash ^ bytes[i]) * 16777619u;
    }
    return hash;
}

// Reads fields in order from bytes it does not own, which must outlive it. The first failure
// sticks: later reads yield 0 or null, so a caller may read a run of fields and check failed()
// once at the end.
class Reader {
public:
    Reader(const BYTE* bytes, std::size_t size) : bytes_(bytes), size_(size) {}

    bool failed() const { return !problem_.empty(); }
    const std::string& problem() const { return problem_; }
    void fail(const std::string& problem)
    {
        // Keeps the first reason, since later ones only follow from it. The reason must not be
        // empty, as an empty one means no failure.
        if (problem_.empty()) {
            problem_ = problem;
        }
    }
    bool atEnd() const { return at_ == size_; }

    // Compares with what is left, because at_ + count could overflow; at_ never passes size_. A
    // failed take moves nothing. take(0) gives the current position.
    const BYTE* take(std::size_t count)
    {
        if (failed() || size_ - at_ < count) {
            fail("truncated");
            return nullptr;
        }
        const BYTE* taken = bytes_ + at_;
        at_ += count;
        return taken;
    }
    // A value over the bound is still returned, so it must not be trusted until failed() has been
    // checked.
    unsigned byte(unsigned largest, const char* what)
    {
        const BYTE* taken = take(1);
        const unsigned value = taken != nullptr ? *taken : 0;
        if (value > largest) {
            fail(std::string("bad ") + what);
        }
        return value;
    }
    unsigned word()
    {
        const BYTE* taken = take(2);
        return taken != nullptr ? getU16(taken) : 0;
    }
    DWORD dword()
    {
        const BYTE* taken = take(4);
        return taken != nullptr ? getU32(taken) : 0;
    }
    std::uint64_t qword()
    {
        // A statement of its own, so that the low half is surely read before the high one.
        const std::uint64_t low = dword();
        return low | static_cast<std::uint64_t>(dword()) << 32;
    }
    // Leaves the target untouched when the bytes run short.
    void copy(BYTE* to, std::size_t count)
    {
        const BYTE* taken = take(count);
        if (taken != nullptr) {
            std::memcpy(to, taken, count);
        }
    }

private:
    const BYTE* bytes_;
    std::size_t size_;
    std::size_t at_ = 0;
    std::string problem_;
};

}  // namespace bytestream
