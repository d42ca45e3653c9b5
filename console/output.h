// Inside the console: raw bytes into the output buffer, as they are.
#pragma once

#include "console/console.h"

#include <cstddef>

namespace vectores {

void put_bytes(console& con, const char* bytes, std::size_t len);

// Finds the terminal's clearing sequence and keeps it in con.
void look_up_clear(console& con);

} // namespace vectores
