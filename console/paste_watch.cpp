// The marks are ESC [ 2 0 0 ~ and ESC [ 2 0 1 ~: the same five bytes, then
// the one that says which. Only ESC starts one, so the bytes between marks
// are passed over by memchr, at little cost for a long paste.
#include "console/paste_watch.h"

#include <cstring>

namespace vectores {

namespace {

const char common[] = "\033[20"; // what both marks begin with
constexpr unsigned char common_len = sizeof common - 1;
const char end_mark[] = "\033[201~";

// One more byte of a mark, `part` of whose bytes came before it.
void feed(paste_watch& w, unsigned char byte)
{
    if (w.part < common_len) {
        if (byte == static_cast<unsigned char>(common[w.part]))
            ++w.part;
        else
            w.part = byte == 0x1B ? 1 : 0;
        return;
    }
    if (w.part == common_len) {
        if (byte == '0' || byte == '1') {
            w.which = byte;
            ++w.part;
        } else {
            w.part = byte == 0x1B ? 1 : 0;
        }
        return;
    }
    if (byte == '~')
        w.open = w.which == '0'; // inside a paste a start mark is text, but says the same
    w.part = byte == 0x1B ? 1 : 0;
}

} // namespace

void paste_watch_bytes(paste_watch& w, const unsigned char* bytes, std::size_t len)
{
    const unsigned char* end = bytes + len;
    while (bytes < end) {
        if (w.part == 0 && end - bytes > 16) { // no mark under way, and a long way to go: on to the next ESC
            const void* esc = std::memchr(bytes, 0x1B, static_cast<std::size_t>(end - bytes));
            if (esc == nullptr)
                return;
            bytes = static_cast<const unsigned char*>(esc);
        }
        if (w.part == 0 &&
            *bytes != 0x1B) { // a key typed: a read of a few bytes, no look-up of memchr for it
            ++bytes;
            continue;
        }
        feed(w, *bytes++);
    }
}

int paste_watch_coming(const paste_watch& w)
{
    bool whole_prefix = w.part > common_len; // and `which` says which mark it is
    if (!w.open) // only a start mark under way, once it can be nothing else, says one is coming
        return whole_prefix && w.which == '0' ? 0 : -1;
    if (!whole_prefix)
        return w.part; // the end mark and the start mark begin alike
    return w.which == '1' ? w.part : 0;
}

unsigned char paste_end_mark_after(unsigned char part, unsigned char byte)
{
    if (byte == static_cast<unsigned char>(end_mark[part]))
        return static_cast<unsigned char>(part + 1);
    return byte == 0x1B ? 1 : 0;
}

} // namespace vectores
