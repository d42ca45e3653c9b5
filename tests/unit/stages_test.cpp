// The three stages on the lists and counts they leave in the workspace.
#include "results/addition.h"
#include "results/intersection.h"
#include "results/union.h"

#include <gtest/gtest.h>

#include <vector>

namespace vectores {
namespace {

using list = std::vector<element>;

struct stage_case {
    const char* name;
    list a, b;
    list union_list, intersection;
};

workspace entered(const list& a, const list& b)
{
    workspace w;
    w.n = static_cast<element>(a.size());
    for (std::size_t i = 0; i < a.size(); ++i) {
        w.a[i] = w.c[i] = w.e[i] = a[i];
        w.b[i] = b[i];
    }
    return w;
}

list first(const element* entries, element count)
{
    return list(entries, entries + (count > 0 ? count : 0));
}

list counting(element from, element count)
{
    list l;
    for (element v = from; v < from + count; ++v)
        l.push_back(v);
    return l;
}

void PrintTo(const stage_case& c, std::ostream* os)
{
    *os << c.name;
}

class Stages : public ::testing::TestWithParam<stage_case> {};

TEST_P(Stages, UnionIntersectionAndAddition)
{
    const stage_case& c = GetParam();
    workspace w = entered(c.a, c.b);
    const element length = w.n;

    compute_union(w);
    EXPECT_EQ(first(w.c, w.nec), c.union_list);
    compute_intersection(w);
    EXPECT_EQ(first(w.d, w.pos), c.intersection);
    compute_addition(w);
    list both = c.a;
    both.insert(both.end(), c.b.begin(), c.b.end());
    EXPECT_EQ(w.hasta, length);
    EXPECT_EQ(w.n, 2 * length);
    EXPECT_EQ(first(w.e, static_cast<element>(2 * w.hasta)), both);
    EXPECT_EQ(first(w.a, length), c.a); // no stage changes the vectors
    EXPECT_EQ(first(w.b, length), c.b);
}

// clang-format off
INSTANTIATE_TEST_SUITE_P(Cases, Stages, ::testing::Values(
    stage_case{"example", {1, 2, 3}, {3, 4, 5}, {1, 2, 3, 4, 5}, {3}},
    stage_case{"repeats_in_vector2", {5, 6, 7, 8}, {8, 8, 1, 5}, {5, 6, 7, 8, 1}, {8, 8, 5}},
    stage_case{"repeats_in_both", {2, 2, 9}, {2, 4, 4}, {2, 2, 9, 4, 4}, {2}},
    stage_case{"vector2_order", {1, 2, 3}, {3, 2, 1}, {1, 2, 3}, {3, 2, 1}},
    stage_case{"no_common_value", {1, 2}, {-3, 4}, {1, 2, -3, 4}, {}},
    stage_case{"one_equal", {7}, {7}, {7}, {7}},
    stage_case{"extremes", {-32768, 32767}, {32767, 0}, {-32768, 32767, 0}, {32767}},
    stage_case{"length_0", {}, {}, {}, {}},
    stage_case{"length_20_disjoint", counting(1, 20), counting(101, 20),
               [] { list l = counting(1, 20); for (element v : counting(101, 20)) l.push_back(v); return l; }(),
               {}},
    stage_case{"length_20_same", counting(1, 20), counting(1, 20), counting(1, 20), counting(1, 20)}),
    [](const ::testing::TestParamInfo<stage_case>& info) { return std::string(info.param.name); });
// clang-format on

// Lengths the dialogue never lets through: the counts still come out as the
// algorithms give them, and no array is read or written outside its bounds.
TEST(Stages, NegativeLengthLeavesEveryListEmpty)
{
    workspace w;
    w.n = -3;
    compute_union(w);
    EXPECT_EQ(w.nec, -3);
    compute_intersection(w);
    EXPECT_EQ(w.pos, 0);
    compute_addition(w);
    EXPECT_EQ(w.hasta, -3);
    EXPECT_EQ(w.n, -3);
}

TEST(Stages, LengthBeyondTheVectorsStaysInsideTheArrays)
{
    for (element n : {element{21}, element{50}, element{32767}}) {
        workspace w;
        w.n = n;
        for (element& v : w.b)
            v = 9; // never in a, so every element of b is new to the union
        compute_union(w);
        compute_intersection(w);
        compute_addition(w);
        EXPECT_EQ(w.pos, 0);
        if (n <= list_capacity) { // the counts start inside the lists
            EXPECT_LE(w.nec, list_capacity);
            EXPECT_LE(w.n, list_capacity);
        }
        // A write past c or e would land in the next field: the vectors
        // and the intersection stay as they were.
        EXPECT_EQ(first(w.a, max_length), list(max_length, 0));
        EXPECT_EQ(first(w.b, max_length), list(max_length, 9));
        EXPECT_EQ(first(w.d, meet_capacity), list(meet_capacity, 0));
    }
}

} // namespace
} // namespace vectores
