// Reading numbers the way C integer literals are written, and what the
// dialogue makes of them: refusals, typed-ahead numbers, the end of input.
#include "dialogue/entry.h"
#include "fed_console.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace vectores {
namespace {

using testing::fed_console;

// One read's outcome, written as the test tables spell it.
struct outcome {
    number_read kind;
    long value = 0;
    bool operator==(const outcome&) const = default;
};
constexpr outcome end{number_read::end};
constexpr outcome bad{number_read::not_a_number};
constexpr outcome num(long v)
{
    return {number_read::number, v};
}

void PrintTo(const outcome& o, std::ostream* os)
{
    if (o.kind == number_read::number)
        *os << o.value;
    else
        *os << (o.kind == number_read::end ? "end" : "not a number");
}

struct reading_case {
    const char* input;
    std::vector<outcome> reads; // one read after another, until the end
};

void PrintTo(const reading_case& c, std::ostream* os)
{
    *os << ::testing::PrintToString(std::string(c.input));
}

class NumberReading : public ::testing::TestWithParam<reading_case> {};

TEST_P(NumberReading, GivesEachNumberAndStopsWhereItEnds)
{
    fed_console fed(GetParam().input);
    std::vector<outcome> got;
    for (std::size_t i = 0; i < GetParam().reads.size(); ++i) {
        long value = 0;
        number_read kind = read_number(fed.get(), value);
        got.push_back(kind == number_read::number ? num(value) : outcome{kind});
    }
    EXPECT_EQ(got, GetParam().reads);
}

constexpr long huge = 1L << 40;

// clang-format off
INSTANTIATE_TEST_SUITE_P(Notation, NumberReading, ::testing::Values(
    reading_case{"17", {num(17), end}},
    reading_case{"010", {num(8), end}},
    reading_case{"0x1F 0X1f 0xff", {num(31), num(31), num(255), end}},
    reading_case{"-0x10", {num(-16), end}},
    reading_case{"-0 +7 -32768 32767", {num(0), num(7), num(-32768), num(32767), end}},
    reading_case{"0", {num(0), end}},
    reading_case{"09", {num(0), num(9), end}},          // 9 is no octal digit: it stays for the next read
    reading_case{"0779", {num(63), num(9), end}},
    reading_case{"12abc", {num(12), bad}},              // the letter stays unread
    reading_case{"0x1g", {num(1), bad}},
    reading_case{"99999999999999999999999", {num(huge), end}}, // saturated, never wrapped
    reading_case{"-99999999999999999999999", {num(-huge), end}}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(Spacing, NumberReading, ::testing::Values(
    reading_case{" \t\n\v\f\r 12 \n", {num(12), end}},
    reading_case{"1 2 3\n4", {num(1), num(2), num(3), num(4), end}},
    reading_case{"\n\n\n5", {num(5), end}},
    reading_case{"", {end, end}},
    reading_case{"   \n", {end, end}}));
// clang-format on

// clang-format off
INSTANTIATE_TEST_SUITE_P(NotNumbers, NumberReading, ::testing::Values(
    reading_case{"abc", {bad}},
    reading_case{"0x", {bad}},
    reading_case{"0x ", {bad}},
    reading_case{"- 5", {bad, num(5)}},
    reading_case{"+-5", {bad, num(-5)}},
    reading_case{"-", {bad, end}},
    reading_case{".5", {bad}}));
// clang-format on

TEST(DiscardLine, ThrowsAwayTheRestOfTheLineOnly)
{
    fed_console fed("x 5 6\n7\n");
    long value = 0;
    EXPECT_EQ(read_number(fed.get(), value), number_read::not_a_number);
    discard_line(fed.get());
    EXPECT_EQ(read_number(fed.get(), value), number_read::number);
    EXPECT_EQ(value, 7);
    discard_line(fed.get());
    discard_line(fed.get()); // nothing left: returns at once
    EXPECT_EQ(read_number(fed.get(), value), number_read::end);
}

// What the length screen keeps of what is typed, and what it says of the rest.
struct length_case {
    const char* input;
    element n;
    int refusals;
};

void PrintTo(const length_case& c, std::ostream* os)
{
    *os << ::testing::PrintToString(std::string(c.input));
}

class LengthEntry : public ::testing::TestWithParam<length_case> {};

TEST_P(LengthEntry, TakesTheFirstLengthFrom0To20)
{
    fed_console fed(GetParam().input);
    workspace w;
    enter_length(w, fed.get());
    EXPECT_EQ(w.n, GetParam().n);

    const std::string prompt = "Ingrese el tamaño que tendrán los vectores:   ";
    const std::string refusal = "\nEl tamaño debe ser un número entero de 0 a 20.\n";
    std::string expected = prompt;
    for (int i = 0; i < GetParam().refusals; ++i)
        expected += refusal + prompt;
    EXPECT_EQ(fed.output(), expected);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Lengths, LengthEntry, ::testing::Values(
    length_case{"3\n", 3, 0},
    length_case{"0", 0, 0},
    length_case{"20", 20, 0},
    length_case{"0x14", 20, 0},
    length_case{"024", 20, 0},
    length_case{"21\n5", 5, 1},
    length_case{"65556\n2", 2, 1},            // refused, not reduced to 20
    length_case{"-1\n1", 1, 1},
    length_case{"abc 7\n4", 4, 1},            // the 7 went with the refused line
    length_case{"x\n\n-\n+-5\n0x\n6", 6, 4},
    length_case{"", 0, 0},                    // end of input: 0
    length_case{"21", 0, 1}));
// clang-format on

TEST(VectorEntry, RefusesAnElementOutOfRangeAndAsksTheSameOneAgain)
{
    fed_console fed("32768 9\n-32769\n-32768 32767\n");
    workspace w;
    w.n = 2;
    enter_vector1(w, fed.get());
    EXPECT_EQ(w.a[0], -32768);
    EXPECT_EQ(w.a[1], 32767);
    EXPECT_EQ(fed.output(), "Ingrese los elementos del vector 1--->\n"
                            "No debe repetir datos en el vector 1.\n\n"
                            "Elemento 1: \nEl elemento debe ser un número entero de -32768 a 32767.\n"
                            "Elemento 1: \nEl elemento debe ser un número entero de -32768 a 32767.\n"
                            "Elemento 1: Elemento 2: ");
}

TEST(VectorEntry, SeedsUnionAndAdditionWithVector1AndMakesUnreadElementsZero)
{
    fed_console fed("4 -5\n");
    workspace w;
    w.n = 3;
    enter_vector1(w, fed.get());
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(w.c[i], w.a[i]);
        EXPECT_EQ(w.e[i], w.a[i]);
    }
    EXPECT_EQ(w.a[0], 4);
    EXPECT_EQ(w.a[1], -5);
    EXPECT_EQ(w.a[2], 0);
}

} // namespace
} // namespace vectores
