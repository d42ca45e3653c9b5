// Fuzzing pasted text: any bytes, pasted (between the terminal's marks) and
// then Enter, go through the key queue and the line editor as at a prompt.
// The lines handed to the number reader must be the same text as those bytes
// in a file, each CR or CR LF read as one LF: the same numbers and the same
// refusals. (A tab, vertical tab or form feed becomes a blank, which the
// reader takes as it takes them; a line longer than a line can be is
// refused whole.) The line as drawn must hold no control byte.
#include "console/key_queue.h"
#include "console/line_display.h"
#include "console/line_editor.h"

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

namespace {

using namespace vectores;

unsigned char store[68 * 1024];
line_editor editor;

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// The text as a file would give it to the number reader, line by line.
std::string as_from_a_file(std::string_view pasted)
{
    std::string text, line;
    auto end_line = [&] {
        text += line.size() > line_capacity ? "?" : line;
        text += '\n';
        line.clear();
    };
    for (std::size_t i = 0; i < pasted.size(); ++i) {
        char c = pasted[i];
        if (c == '\r') {
            end_line();
            if (i + 1 < pasted.size() && pasted[i + 1] == '\n')
                ++i;
        } else if (c == '\n') {
            end_line();
        } else {
            line += c == '\t' || c == '\v' || c == '\f' ? ' ' : c;
        }
    }
    return text;
}

// The drawing, kept to look at: only what shows.
void no_control_bytes(void*, const char* bytes, std::size_t len)
{
    for (std::size_t i = 0; i < len; ++i) {
        auto b = static_cast<unsigned char>(bytes[i]);
        check(b >= 0x20 && b != 0x7F);
    }
}

void no_move(void*, cursor_move, int) {}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static const std::string_view on = "\x1b[200~", off = "\x1b[201~";
    std::string_view pasted(reinterpret_cast<const char*>(data), size);
    if (pasted.find(off) != std::string_view::npos || size + on.size() + off.size() + 1 > sizeof store)
        return 0; // outside the rule: the paste would end early, or not fit
    key_queue q;
    key_queue_open(q, store, sizeof store, least_spare, true);
    std::string sent = std::string(on) + std::string(pasted) + std::string(off) + "\r";
    std::memcpy(store, sent.data(), sent.size());
    key_queue_added(q, sent.size());

    editor = line_editor{};
    line_display display;
    display_sink sink = {nullptr, no_control_bytes, no_move};
    std::string lines;
    while (key_queue_has_more(q)) {
        editor_start(editor);
        display_start(display, 80, 10);
        edit e = edit::unchanged;
        while (e != edit::line_done) {
            input_key key{};
            queue_answer a = key_queue_next(q, false, key);
            if (!a.ready) { // all taken, and the queue would wait: the paste's end mark is gone too
                check(q.queued == 0 && !q.in_paste);
                break;
            }
            e = editor_key(editor, key.kind, key.bytes, key.len, key.pasted);
            check(e != edit::end_of_input);
        }
        if (e != edit::line_done) {
            check(editor.len == 0); // nothing left behind an Enter but, after a CR LF, its LF
            break;
        }
        display_draw(display, editor, sink);
        lines += editor.overflowed ? "?" : std::string(editor.line, editor.len);
        lines += '\n';
    }
    check(lines == as_from_a_file(std::string(pasted) + "\r"));
    return 0;
}
