// The one UTF-8 and base64 of the hosts, the store and the contest.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "codings/base64.h"
#include "codings/utf8.h"

namespace {

TEST(Codings, Base64RoundTripsAndRefusesEveryOtherSpelling)
{
    // Lengths 0 to 4 reach every padding case. The last string needs its explicit length, as it
    // begins with a zero byte.
    for (const std::string& bytes :
         std::vector<std::string>{"", "f", "fo", "foo", "foob", std::string("\0\xFF\x10", 3)}) {
        EXPECT_EQ(codings::decodeBase64(codings::encodeBase64(bytes)), bytes);
    }
    EXPECT_EQ(codings::encodeBase64("foob"), "Zm9vYg==");
    // In order: padding missing, one pad too many, a pad inside, unused bits not zero, a line
    // break, a space. "Zm9vYh==" differs from the "foob" spelling only in the four bits that
    // decoding drops.
    for (const char* bad : {"Zm9", "Zm9vY===", "Zm=v", "Zm9vYh==", "Zm9v\nYg==", "Zm9v Yg=="}) {
        EXPECT_FALSE(codings::decodeBase64(bad)) << bad;
    }
}

TEST(Codings, Utf8RefusesOverlongSurrogateAndTruncatedForms)
{
    EXPECT_EQ(codings::decodeUtf8("A\xC3\xA5\xE2\x98\x83"), std::u32string(U"A\u00E5\u2603"));
    // Two overlong forms of "/", the surrogate U+D800, U+110000 just past the last code point, a
    // lone lead byte, a lone continuation byte and a three-byte form cut short.
    for (const char* bad : {"\xC0\xAF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xC3",
                            "\xA5", "\xE2\x98"}) {
        EXPECT_FALSE(codings::decodeUtf8(bad)) << bad;
    }
}

TEST(Codings, Base64UrlTakesTheUrlDigitsWithOrWithoutPadding)
{
    const std::string bytes("\xFB\xFF\x10", 3);  // "+/8Q" in the standard digits
    for (const char* text : {"-_8Q", "-_8", "-_8=", "-w", "-w=="}) {
        EXPECT_TRUE(codings::decodeBase64(text, codings::Base64::Url)) << text;
    }
    EXPECT_EQ(codings::decodeBase64("-_8Q", codings::Base64::Url), bytes);
    EXPECT_EQ(codings::decodeBase64("-_8", codings::Base64::Url), std::string("\xFB\xFF", 2));
    // "-x" fails for its unused bits: x is 49, or 110001, and the last four must be zero.
    for (const char* bad : {"+_8Q", "-/8Q", "-_8Q-", "-x", "-_8==", "-_8Q\n"}) {
        EXPECT_FALSE(codings::decodeBase64(bad, codings::Base64::Url)) << bad;
    }
    EXPECT_FALSE(codings::decodeBase64("-_8Q"));  // not standard digits
}

TEST(Codings, Utf8EncodesEveryLengthAsItDecodes)
{
    // One character for each encoded length, from one byte to four.
    const std::u32string characters = U"A\u00E9\u2603\U0001F600";
    EXPECT_EQ(codings::encodeUtf8(characters), "A\xC3\xA9\xE2\x98\x83\xF0\x9F\x98\x80");
    EXPECT_EQ(codings::decodeUtf8(codings::encodeUtf8(characters)), characters);
}

}  // namespace
