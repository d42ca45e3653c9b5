// Fuzzing pasted text through a store it does not fit: any bytes, pasted
// (between the terminal's marks), then F5 held down and Enter typed, go
// through the key queue and the line editor as at a prompt, read in the
// reads the input says, with up to two pauses between lines where the
// input says, each taking an F5 and nothing else. The lines handed to the number reader must
// be the same text as those bytes in a file, each CR or CR LF read as one
// LF: the same numbers and the same refusals. (A tab, vertical tab or form
// feed becomes a blank, which the reader takes as it takes them; a line
// longer than a line can be is refused whole.) A pause that comes to the
// end of the queue inside the paste with `kept` bytes or more queued cuts
// it, behind its last line end within them, and says so once: the lines
// are then those of the text up to there, and nothing of the rest. A paste
// whose end mark never comes all ends when the wait for more runs out, what
// came of the mark being text, and the keys come after that wait. The line
// as drawn must hold no control byte.
//
// The input: the pasted bytes, then, behind an end mark (which the pasted
// text cannot hold), how many bytes the store keeps, after which line each
// pause comes, how much of the end mark the terminal sends, and the size
// of each read in turn.
#include "console/key_queue.h"
#include "console/line_display.h"
#include "console/line_editor.h"

#include <clocale>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

namespace {

using namespace vectores;

const std::string_view paste_on = "\x1b[200~", paste_off = "\x1b[201~";
const std::string_view f5 = "\x1b[15~"; // a key the editor does nothing with

std::vector<unsigned char> store;
key_queue q;
line_editor editor;

void check(bool holds, unsigned line = __builtin_LINE())
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz_paste.cpp:%u: pasted text not read as from a file\n", line);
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

// The terminal's side: what it sends, how far the queue has read it, and
// where the queue's front stands in it (the editor takes from the front).
struct terminal {
    std::string sent;
    std::size_t read = 0, front = 0;
    std::size_t paste_end = 0; // where the paste's end mark ends in `sent`; none if it never comes
    bool paste_over = false;   // the paste ended, by its mark or by a wait
    std::string typed;         // the keys typed behind the paste
    bool typed_sent = false;
    std::string_view reads; // the size of each read in turn, 0 for all the room
    std::size_t reads_done = 0;
    int waits_run_out = 0; // in a row: a queue that waits for nothing comes to no end
};
terminal t;

// A request that is not ready: the terminal sends what it has, or the wait
// runs out when it has sent all (and then, after the paste, F5 and Enter);
// false when nothing more can come.
bool serve(const queue_answer& a, bool& waited_out)
{
    std::size_t room = 0;
    unsigned char* to = key_queue_room(q, room);
    check(room > 0); // a request that waits has room for what it waits for
    waited_out = false;
    if (t.read == t.sent.size() && a.wait_ms >= 0) {
        check(++t.waits_run_out < 8);
        waited_out = true;
        return true;
    }
    if (t.read == t.sent.size()) {
        if (t.typed_sent)
            return false;
        t.sent += t.typed;
        t.typed_sent = true;
    }
    std::size_t count = room;
    if (!t.reads.empty()) {
        auto size = static_cast<unsigned char>(t.reads[t.reads_done++ % t.reads.size()]);
        if (size > 0 && size < count)
            count = size;
    }
    if (a.most > 0 && count > a.most)
        count = a.most;
    if (count > t.sent.size() - t.read)
        count = t.sent.size() - t.read;
    std::memcpy(to, t.sent.data() + t.read, count);
    t.read += count;
    key_queue_added(q, count);
    t.waits_run_out = 0;
    return true;
}

// Where the documented cut falls, for a pause about to ask: the paste's
// text kept up to there, or none of it when even its start goes. False
// when the pause cuts nothing now: it cuts a paste that fills what the
// queue keeps, open or come whole.
bool cut_here(std::string_view pasted, std::size_t kept, std::size_t& text_kept)
{
    std::size_t text = paste_on.size();
    bool inside = t.read >= text && (t.paste_end == 0 || t.read < t.paste_end) && !t.paste_over;
    // Or all of it came, its end mark starting past what the queue keeps.
    bool whole = t.paste_end > 0 && t.read >= t.paste_end && !t.paste_over &&
                 t.paste_end - paste_off.size() - t.front > kept;
    if (!whole && (!inside || t.read - t.front < kept))
        return false;
    std::size_t from = t.front > text ? t.front : text;
    std::size_t line_end = from;
    for (std::size_t i = from; i < t.front + kept && i < t.read && i < text + pasted.size(); ++i)
        if (t.sent[i] == '\r' || t.sent[i] == '\n')
            line_end = i + 1;
    bool start_stays = line_end > from || t.front > 0;
    text_kept = start_stays ? line_end - text : 0;
    return true;
}

// The pause: it walks the pasted text in front of its key, waits for the
// paste's end, and takes F5, and only F5. True when it cut the paste.
bool pause(std::string_view pasted, std::size_t kept, std::size_t& text_kept)
{
    bool waited_out = false, cut = false;
    for (;;) {
        if (waited_out)
            t.paste_over = true; // the only waits that run out here are for the paste's end
        std::size_t at_cut = 0;
        bool cut_now = !cut && cut_here(pasted, kept, at_cut);
        std::string before(reinterpret_cast<char*>(q.bytes), q.queued);
        queue_answer a = key_queue_pause(q, waited_out);
        check(key_queue_was_cut(q) == cut_now); // said once, when it is cut
        if (cut_now) {
            cut = true;
            text_kept = at_cut;
        }
        if (a.ready) { // (a cut in the same request moved the bytes behind it)
            check(cut_now ? a.taken == f5.size() && a.first == static_cast<unsigned char>(f5[0])
                          : before.substr(a.taken_at, a.taken) == f5);
            return cut;
        }
        check(serve(a, waited_out));
    }
}

} // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    std::setlocale(LC_CTYPE, "C.UTF-8");
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view input(reinterpret_cast<const char*>(data), size);
    std::size_t split = input.find(paste_off);
    std::string_view pasted = input.substr(0, split);
    std::string_view plan = split == std::string_view::npos ? "" : input.substr(split + paste_off.size());
    auto plan_byte = [&](std::size_t i) {
        return i < plan.size() ? static_cast<unsigned char>(plan[i]) : 0U;
    };
    std::size_t kept = 128 + plan_byte(0) + plan_byte(0) / 2;
    int pause_after[2] = {static_cast<int>(plan_byte(1)) - 1, static_cast<int>(plan_byte(2)) - 1}; // -1: none
    std::size_t end_sent =
        (plan_byte(3) & 3U) == 3U ? (plan_byte(3) >> 2U) % paste_off.size() : paste_off.size();

    store.assign(kept + least_spare, 0); // exactly its size: a byte written past it is a report
    key_queue_open(q, store.data(), store.size(), least_spare, true);
    t = terminal{};
    t.sent = std::string(paste_on) + std::string(pasted) + std::string(paste_off.substr(0, end_sent));
    t.paste_end = end_sent == paste_off.size() ? t.sent.size() : 0;
    // F5 held down behind the paste, more of it than a read after a cut takes,
    // for the pauses (the editor does nothing with it); then Enter.
    for (int i = 0; i < 120; ++i)
        t.typed += f5;
    t.typed += '\r';
    if (t.paste_end > 0) { // typed right behind the paste; else after a wait for the rest of it
        t.sent += t.typed;
        t.typed_sent = true;
    }
    t.reads = plan.size() > 4 ? plan.substr(4) : "";

    editor = line_editor{};
    line_display display;
    display_sink sink = {nullptr, no_control_bytes, no_move};
    std::string lines;
    bool cut = false;
    std::size_t text_kept = 0;
    for (int line = 0;; ++line) {
        for (int after : pause_after) {
            if (line == after) {
                cut = pause(pasted, kept, text_kept) || cut;
                t.paste_over = true; // a pause ends only on a key typed after it
            }
        }
        editor_start(editor);
        display_start(display, 80, 10);
        edit e = edit::unchanged;
        bool waited_out = false;
        while (e != edit::line_done) {
            input_key key{};
            bool in_the_paste = t.front >= paste_on.size() && (t.paste_end == 0 || t.front < t.paste_end);
            queue_answer a = key_queue_next(q, waited_out, key);
            if (waited_out && in_the_paste && !cut)
                t.paste_over = true; // nothing more of it came: what is queued of it is its last text
            t.front += a.taken;
            if (t.paste_end > 0 && t.front >= t.paste_end)
                t.paste_over = true;
            if (!a.ready) {
                check(serve(a, waited_out)); // Enter always comes
                continue;
            }
            e = editor_key(editor, key.kind, key.bytes, key.len, key.pasted);
            check(e != edit::end_of_input);
        }
        display_draw(display, editor, sink);
        lines += editor.overflowed ? "?" : std::string(editor.line, editor.len);
        lines += '\n';
        if (t.typed_sent && t.read == t.sent.size() && q.queued == 0)
            break; // Enter was the last key
    }
    std::string text(cut ? pasted.substr(0, text_kept) : pasted);
    if (!cut && end_sent < paste_off.size())
        text += paste_off.substr(0, end_sent); // an end mark cut short is text
    check(lines == as_from_a_file(text + "\r"));
    return 0;
}
