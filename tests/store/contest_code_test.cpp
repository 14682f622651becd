/*
 * Tests the contest code in both directions: contest::encode turns a level and score into text,
 * and contest::decode gives them back with a verdict. Round trips alone would still pass if both
 * functions changed in the same way, so fixed codes pin down the format itself. The remaining
 * tests cover the empty table, damaged or malformed input, and lower-case digits.
 */
#include "store/contest_code.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>

namespace {

// The buffer has room for the digits and a terminator; the std::string is built by reading up to
// that terminator, so encode has to write it.
std::string encoded(std::uint8_t level, std::uint32_t score)
{
    char text[contest::CodeLength + 1];
    contest::encode(level, score, text);
    return text;
}

TEST(ContestCode, RoundTripsEveryLevelAndTheScoreExtremes)
{
    // Zero is left out because it encodes as the empty table and would not come back as Valid.
    // 65536 is the first score that needs more than 16 bits, and 0xFFFFFFFF is the largest that
    // fits.
    const std::uint32_t scores[] = {1, 20, 450, 65536, 99999999, 0xFFFFFFFFu};
    for (std::uint8_t level = 0; level <= 2; ++level) {
        for (const std::uint32_t score : scores) {
            const std::string code = encoded(level, score);
            ASSERT_EQ(code.size(), 12u);
            EXPECT_EQ(code.find_first_not_of("0123456789ABCDEF"), std::string::npos) << code;
            const contest::Decoded decoded = contest::decode(code.c_str());
            EXPECT_EQ(decoded.verdict, contest::Verdict::Valid) << code;
            EXPECT_EQ(decoded.level, level);
            EXPECT_EQ(decoded.score, score);
        }
    }
}

// Codes worked out by hand from the organiser's constants: the check byte,
// the masks and the chain, each byte with its leading zero.
TEST(ContestCode, MatchesTheOrganisersCodes)
{
    struct Case {
        std::uint8_t level;
        std::uint32_t score;
        const char* code;
    };
    // The second and third codes contain the bytes 06 and 09, so dropping a leading zero would
    // show here.
    const Case cases[] = {
        {1, 450, "525CCD9340EA"},
        {0, 50, "C4C95806D48E"},
        {2, 0xFFFFFFFFu, "E4EB8524099E"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(encoded(c.level, c.score), c.code) << int{c.level} << " " << c.score;
    }
}

TEST(ContestCode, EmptyTableGivesZerosAndDecodesAsEmpty)
{
    // A score of 0 gives all zeros even at level 1, so the level cannot be recovered from such a
    // code.
    EXPECT_EQ(encoded(1, 0), "000000000000");
    EXPECT_EQ(contest::decode("000000000000").verdict, contest::Verdict::Empty);
}

TEST(ContestCode, TheCodeDependsOnTheLevel)
{
    EXPECT_NE(encoded(0, 450), encoded(1, 450));
    EXPECT_NE(encoded(1, 450), encoded(2, 450));
}

TEST(ContestCode, RejectsDamagedCodes)
{
    const std::string code = encoded(2, 12345);
    // A changed check byte, and a changed last byte (which no later byte
    // chains with), are always caught.
    for (const std::size_t digit : {0u, 1u, 10u, 11u}) {
        std::string damaged = code;
        // The new digit differs from the old one and is still a valid hex digit, so the code stays
        // well formed and has to be refused for its content.
        damaged[digit] = damaged[digit] == '0' ? '1' : '0';
        EXPECT_NE(contest::decode(damaged.c_str()).verdict, contest::Verdict::Valid)
            << "digit " << digit << " of " << code;
    }
    // Three ways to be malformed: too short, the right length with a letter beyond F, and no text
    // at all.
    EXPECT_EQ(contest::decode("12345").verdict, contest::Verdict::Malformed);
    EXPECT_EQ(contest::decode("0123456789AG").verdict, contest::Verdict::Malformed);
    EXPECT_EQ(contest::decode(nullptr).verdict, contest::Verdict::Malformed);
}

TEST(ContestCode, AcceptsLowerCaseDigits)
{
    std::string code = encoded(0, 777);
    for (char& digit : code) {
        // The cast to unsigned char matters because tolower is undefined for negative values other
        // than EOF. The digits 0 to 9 pass through unchanged.
        digit = static_cast<char>(std::tolower(static_cast<unsigned char>(digit)));
    }
    EXPECT_EQ(contest::decode(code.c_str()).score, 777u);
}

}  // namespace
