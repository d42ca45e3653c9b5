// What a long paste costs the key queue: a paste of `size` bytes, one line of
// numbers after another, arriving in the reads a terminal gives (4 KiB at
// most, no more than there is room for), either at a pause (which leaves it
// for the numbers, cut past what the store keeps) or at a prompt (where the
// line editor takes every character). Run under callgrind for a count of
// instructions that does not depend on the machine's load:
//
//     valgrind --tool=callgrind --callgrind-out-file=/dev/null paste_cost pause 10000000
//
// The cost per pasted byte must not grow with the paste.
#include "console/key_queue.h"
#include "console/line_editor.h"

#include <algorithm>
#include <cstddef>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

namespace {

using namespace vectores;

constexpr std::size_t kept = std::size_t{68} * 1024, spare = std::size_t{4} * 1024;
unsigned char store[kept + spare];
line_editor editor;

// The terminal: the start mark, `size` bytes of lines, the end mark, then a
// typed key; handed out a read at a time.
struct terminal {
    std::size_t size, sent = 0;
    const std::string_view on = "\x1b[200~", off = "\x1b[201~", line = "1234 56789\r", key = "k";

    std::size_t total() const { return on.size() + size + off.size() + key.size(); }

    char at(std::size_t i) const
    {
        if (i < on.size())
            return on[i];
        i -= on.size();
        if (i < size)
            return line[i % line.size()];
        i -= size;
        return i < off.size() ? off[i] : key[i - off.size()];
    }

    // One read into the queue; false when there is nothing more to send.
    bool read(key_queue& q, std::size_t most)
    {
        if (sent == total())
            return false;
        std::size_t room = 0;
        unsigned char* to = key_queue_room(q, room);
        std::size_t n = std::min({room, std::size_t{4096}, total() - sent, most > 0 ? most : room});
        for (std::size_t i = 0; i < n; ++i)
            to[i] = static_cast<unsigned char>(at(sent + i));
        sent += n;
        key_queue_added(q, n);
        return true;
    }
};

// The pause waits through the paste for the key typed after it.
bool at_a_pause(key_queue& q, terminal& t)
{
    for (;;) {
        queue_answer a = key_queue_pause(q, false);
        if (a.ready)
            return a.taken == 1;
        if (!t.read(q, a.most))
            return false;
    }
}

// The editor takes the paste a character at a time, line after line.
bool at_a_prompt(key_queue& q, terminal& t)
{
    editor_start(editor);
    for (;;) {
        input_key key{};
        queue_answer a = key_queue_next(q, false, key);
        if (!a.ready) {
            if (!t.read(q, a.most))
                return true;
            continue;
        }
        if (editor_key(editor, key.kind, key.bytes, key.len, key.pasted) == edit::line_done)
            editor_start(editor);
    }
}

} // namespace

int main(int argc, char** argv)
{
    if (argc != 3 || (std::strcmp(argv[1], "pause") != 0 && std::strcmp(argv[1], "prompt") != 0)) {
        std::fputs("usage: paste_cost pause|prompt BYTES\n", stderr);
        return 2;
    }
    terminal t{std::strtoull(argv[2], nullptr, 10)};
    key_queue q;
    key_queue_open(q, store, sizeof store, spare, true);
    bool done = argv[1][1] == 'a' ? at_a_pause(q, t) : at_a_prompt(q, t);
    return done ? 0 : 1;
}
