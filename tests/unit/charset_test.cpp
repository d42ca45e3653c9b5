// The texts in the locale's charset, whatever buffer they come from.
#include "fed_console.h"
#include "locale_guard.h"

#include <gtest/gtest.h>

#include <string>

namespace vectores {
namespace {

using testing::fed_console;
using testing::locale_guard;

struct charset_case {
    const char* locale;
    std::string text, written;
};

void PrintTo(const charset_case& c, std::ostream* os)
{
    *os << c.locale << " " << ::testing::PrintToString(c.text);
}

class Charset : public ::testing::TestWithParam<charset_case> {};

TEST_P(Charset, WritesEachTextInTheLocalesBytes)
{
    locale_guard locale(GetParam().locale);
    ASSERT_TRUE(locale.ok());
    fed_console fed("");
    put(fed.get(), GetParam().text);
    EXPECT_EQ(fed.output(), GetParam().written);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Texts, Charset, ::testing::Values(
    charset_case{"C.UTF-8", "tamaño", "tamaño"},
    charset_case{"C", "tamaño", "tamaño"},                      // today's terminals are UTF-8
    charset_case{"C.ISO-8859-1", "tamaño «x»", "tama\xf1o \xabx\xbb"},
    charset_case{"C.IBM437", "tamaño tendrán unión", "tama\xa4o tendr\xa0n uni\xa2n"},
    charset_case{"C.KOI8-R", "tamaño y más", "tama?o y m?s"},   // each letter it lacks is one '?'
    charset_case{"C.ISO-8859-1", std::string(3000, 'a') + "ñ" + std::string(3000, 'b'),
                 std::string(3000, 'a') + "\xf1" + std::string(3000, 'b')})); // too long to keep
// clang-format on

TEST(Charset, ABufferWrittenAgainAfterAChangeGivesItsNewText)
{
    locale_guard locale("C.ISO-8859-1");
    ASSERT_TRUE(locale.ok());
    fed_console fed("");
    char text[] = "año";
    put(fed.get(), text);
    text[2] = '\xa9'; // the same buffer, now "aéo"
    put(fed.get(), text);
    EXPECT_EQ(fed.output(), "a\xf1o"
                            "a\xe9o");
}

} // namespace
} // namespace vectores
