// What the output counts of the text written on the current line, for the
// line editor: columns, not bytes.
#include "fed_console.h"

#include <gtest/gtest.h>

namespace vectores {
namespace {

using testing::fed_console;

TEST(Output, CountsTheColumnsOfThePromptNotItsBytes)
{
    fed_console fed("");
    output_keep_records(fed.get().output, true);
    put(fed.get(), "Ingrese el tamaño que tendrán los vectores:   "); // 48 bytes
    flush(fed.get());
    EXPECT_EQ(record_column(output_line_record(fed.get().output)), 46);
    const char* bytes = nullptr;
    std::size_t len = 0;
    ASSERT_TRUE(record_line(output_line_record(fed.get().output), bytes, len));
    EXPECT_EQ(len, 48U);
}

} // namespace
} // namespace vectores
