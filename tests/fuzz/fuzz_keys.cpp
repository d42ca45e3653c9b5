// Fuzzing the key queue with the key decoder and the line editor: the input
// is a script of what the terminal sends (typed keys, pasted text, its
// marks) and of what asks for keys (the pauses, the editor reading a line).
// A copy of the queue is kept beside it, each byte with where it came from,
// and after every request:
//   - every byte went to exactly one keystroke, in order: what a request
//     took is one run of the bytes that were queued, and what is left is
//     the rest, in the order it came;
//   - a pause takes no byte between a paste's start mark and its end mark;
//   - the editor takes nothing after the key that ends its line.
#include "console/key_queue.h"
#include "console/line_editor.h"

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace {

using namespace vectores;

// Typed keys, each whole: what a pause or the editor takes one of.
const std::string_view typed_keys[] = {
    "0",
    "1",
    "7",
    "9",
    "-",
    "+",
    " ",
    "x",
    "\r",
    "\n",
    "\t",
    "\x7f",
    "\x08",
    "\x01",
    "\x05",
    "\x0b",
    "\x15",
    "\x17",
    "\x04",
    "\x03",
    "\x1b[D",
    "\x1b[C",
    "\x1b[A",
    "\x1b[B",
    "\x1bOD",
    "\x1b[3~",
    "\x1b[1;5D",
    "\x1b"
    "b",
    "\x1b[15~",
    "\xc3\xb1",
    "\xe2\x82\xac",
    "\xe6\x97\xa5",
};
const std::string_view paste_on = "\x1b[200~";
const std::string_view paste_off = "\x1b[201~";

struct byte_from {
    unsigned char byte;
    bool pasted; // between a start mark and its end mark, the marks too
};

unsigned char store[4096];
byte_from mirror[sizeof store];
std::size_t mirrored = 0;
key_queue q;
line_editor editor;
bool paste_open = false;

void check(bool holds)
{
    if (!holds)
        __builtin_trap();
}

// The terminal sends bytes; the script stops short of filling the queue.
bool send(std::string_view bytes, bool pasted)
{
    std::size_t room = 0;
    unsigned char* to = key_queue_room(q, room);
    if (bytes.size() >= room)
        return false;
    std::memcpy(to, bytes.data(), bytes.size());
    key_queue_added(q, bytes.size());
    for (char c : bytes)
        mirror[mirrored++] = {static_cast<unsigned char>(c), pasted};
    return true;
}

// What a request took, out of the copy; and the copy still the queue.
void took(const queue_answer& a)
{
    check(a.taken_at + a.taken <= mirrored);
    std::memmove(mirror + a.taken_at, mirror + a.taken_at + a.taken,
                 (mirrored - a.taken_at - a.taken) * sizeof mirror[0]);
    mirrored -= a.taken;
    check(mirrored == q.queued);
    for (std::size_t i = 0; i < mirrored; ++i)
        check(mirror[i].byte == q.bytes[i]);
}

void pause()
{
    std::size_t before = mirrored;
    byte_from was[sizeof store];
    std::memcpy(was, mirror, before * sizeof mirror[0]);
    queue_answer a = key_queue_pause(q, false);
    if (!a.ready) { // nothing but pasted text, or nothing at all: it would wait
        took(a);
        check(a.taken == 0);
        return;
    }
    for (std::size_t i = a.taken_at; i < a.taken_at + a.taken; ++i)
        check(!was[i].pasted);
    took(a);
}

void read_line()
{
    editor_start(editor);
    for (;;) {
        input_key key{};
        queue_answer a = key_queue_next(q, false, key);
        check(a.taken_at == 0);
        took(a);
        if (!a.ready)
            return; // it would wait for more
        edit e = editor_key(editor, key.kind, key.bytes, key.len, key.pasted);
        if (e == edit::line_done) {
            check(key.len == 1 && (key.bytes[0] == '\r' || key.bytes[0] == '\n'));
            editor_remember(editor);
            return; // and takes nothing more
        }
        if (e == edit::end_of_input)
            return;
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

// Each step is one byte: its low three bits say what happens, the rest
// which key or how much text.
extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    key_queue_open(q, store, sizeof store, least_spare, true);
    mirrored = 0;
    paste_open = false;
    editor = line_editor{};
    for (std::size_t at = 0; at < size; ++at) {
        unsigned what = data[at] & 7U, which = data[at] >> 3U;
        bool sent = true;
        switch (what) {
        case 0:
        case 1: // a typed key, or within a paste, its bytes as text
            sent = send(typed_keys[which % (sizeof typed_keys / sizeof typed_keys[0])], paste_open);
            break;
        case 2: { // pasted text of any bytes but ESC, which only the marks have
            std::size_t len = which + 1;
            if (!paste_open) {
                sent = send(paste_on, true);
                paste_open = sent;
            }
            for (std::size_t i = 0; sent && i < len && at + 1 < size; ++i) {
                char c = static_cast<char>(data[++at]);
                sent = send(std::string_view(c == '\x1b' ? "?" : &c, 1), true);
            }
            break;
        }
        case 3: // the paste's end mark
            if (paste_open)
                sent = send(paste_off, true);
            paste_open = paste_open && !sent;
            break;
        case 4:
        case 5:
            pause();
            break;
        default:
            read_line();
            break;
        }
        if (!sent)
            break; // the queue is as full as the script lets it be
    }
    return 0;
}
