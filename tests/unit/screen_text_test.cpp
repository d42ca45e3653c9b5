// The text of the screen kept for Ctrl-L: all of it while it fits the ring,
// then its newest whole rows, in order.
#include "console/screen_text.h"

#include <gtest/gtest.h>

#include <string>

namespace vectores {
namespace {

char ring[16 * 1024]; // the size the output gives it

std::string kept(const screen_text& t)
{
    text_pieces p = screen_text_pieces(t);
    return std::string(p.first, p.first_len) + std::string(p.second, p.second_len);
}

std::string rows(int from, int to)
{
    std::string all;
    for (int i = from; i < to; ++i)
        all += "El elemento debe ser un número entero de -32768 a 32767. " + std::to_string(i) + "\n";
    return all;
}

TEST(ScreenText, KeepsWhatFitsAndThenTheNewestWholeRows)
{
    screen_text t;
    screen_text_open(t, ring, sizeof ring);
    screen_text_add(t, "Ingrese los elementos del vector 1--->\n", 39);
    EXPECT_EQ(kept(t), "Ingrese los elementos del vector 1--->\n");

    // More refusals than the ring holds, added a row at a time, then a
    // prompt: the oldest rows go, the rest stand whole and in order.
    std::string all = rows(0, 400);
    for (std::size_t at = 0; at < all.size();) {
        std::size_t end = all.find('\n', at) + 1;
        screen_text_add(t, all.data() + at, end - at);
        at = end;
    }
    screen_text_add(t, "Elemento 2: ", 12);
    std::string k = kept(t);
    ASSERT_LE(k.size(), std::size_t{16 * 1024});
    EXPECT_GT(k.size(), std::size_t{15 * 1024});
    std::string tail = all + "Elemento 2: ";
    EXPECT_EQ(k, tail.substr(tail.size() - k.size()));
    EXPECT_EQ(k.find("El elemento"), 0U); // from a row's start
    EXPECT_EQ(k.substr(k.size() - 12), "Elemento 2: ");

    // One piece larger than the ring: its end.
    std::string big = rows(0, 1000);
    screen_text_add(t, big.data(), big.size());
    k = kept(t);
    EXPECT_EQ(k, big.substr(big.size() - k.size()));
    EXPECT_EQ(k.find("El elemento"), 0U);

    screen_text_clear(t);
    EXPECT_EQ(kept(t), "");
}

// At the ring's size exactly, all of it stays; one byte more, and its first
// row goes whole, not in part.
TEST(ScreenText, AtTheBrimAllOfItStaysAndOneByteMoreTakesARow)
{
    const std::size_t size = 16 * 1024;
    std::string row(63, 'x');
    row += '\n';
    std::string full;
    while (full.size() < size)
        full += row; // 256 rows of 64 bytes
    ASSERT_EQ(full.size(), size);
    for (bool in_pieces : {false, true}) {
        SCOPED_TRACE(in_pieces ? "a row at a time" : "in one piece");
        screen_text t;
        screen_text_open(t, ring, sizeof ring);
        for (std::size_t at = 0; at < size; at += in_pieces ? row.size() : size)
            screen_text_add(t, full.data() + at, in_pieces ? row.size() : size);
        EXPECT_EQ(kept(t), full);
        screen_text_add(t, "y", 1);
        EXPECT_EQ(kept(t), full.substr(row.size()) + "y");
    }
}

} // namespace
} // namespace vectores
