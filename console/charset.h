// The charset of the user's locale, and the texts converted into it.
#pragma once

#include "console/console.h"

#include <cstddef>

namespace vectores {

// Takes the charset from the locale that main has set. UTF-8 locales, and the plain C/POSIX
// locale (today's terminals are UTF-8), get the texts as they are.
void charset_open(console& con);
void charset_close(console& con);

// The bytes of a UTF-8 text of len bytes in the locale's charset; len becomes their number.
// Each text is converted the first time it is written and kept after that.
const char* in_locale_charset(console& con, const char* text, std::size_t& len);

} // namespace vectores
