// Fuzzing the wait for keys over a terminal of the tests' own
// (tests/unit/fake_terminal.h). The input is a script: how the terminal is
// set up (the editor on or not, bash or dash around the program, the user's
// isig, signals ignored, the first process of a PID namespace, a group no
// shell brings back), then, before each of the program's calls, what comes
// between (keys typed, a paste, a SIGSTOP, a kill -CONT, a stop or an end
// from outside, the shell's fg, a resize, the terminal hung up or at its
// end), the splits of the reads, and what the program asks for (the editor's
// next key, or a pause). The fake terminal keeps its own rules (key mode only
// in the foreground, waits and reads only in key mode, key mode set again
// after any resume, the user's settings at every stop, in the background and
// at the end, an end seen is an end made). Beside it the keys are followed,
// and after every request:
//   (a) the keys the editor gets are the bytes read, in order, pasted ones as
//       pasted, less the marks and the typed signal keys, none lost or taken
//       twice: at the terminal's end every one of them has been taken (until
//       a SIGSTOP lets the shell read what the terminal held, or a signal key
//       that does nothing throws it away, which may cut a paste or a mark:
//       what follows is then the queue's rules', which its own targets follow);
//   (b) a typed interrupt or quit ends the run before any key behind it;
//   (c) a pause takes the first typed key behind the pasted text in front;
//   (d) key mode is on whenever the editor has the terminal, off after a
//       pause without it;
//   (e) with the editor on, a resume has the line written again before the
//       next key.
#include "console/keyboard.h"
#include "fake_terminal.h"

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <deque>
#include <fcntl.h>
#include <string>
#include <unistd.h>

namespace {

using namespace vectores;
using vectores::testing::fake_terminal;
using vectores::testing::given_byte;
using vectores::testing::port_call;

void check(bool holds, const char* what, unsigned line = __builtin_LINE())
{
    if (holds)
        return;
    std::fprintf(stderr, "fuzz_wait.cpp:%u: %s\n", line, what);
    __builtin_trap();
}

struct script {
    const std::uint8_t* bytes;
    std::size_t len, at = 0;
    unsigned next(unsigned n) { return at < len ? bytes[at++] % n : 0; }
    bool over() const { return at >= len; }
};

// Typed keys, one byte each: digits, a letter, Enter, and the signal keys.
const char typed_keys[] = {'3', '4', 'x', '\r', 3, 0x1C, 0x1A};

const bool tracing = std::getenv("FUZZ_WAIT_TRACE") != nullptr;

// What comes before one of the program's calls.
void between(fake_terminal& t, script& s, port_call call)
{
    if (tracing)
        std::fprintf(stderr, "call %d fg %d keys %d term %d/%d\n", static_cast<int>(call), t.in_foreground(),
                     t.key_mode(), t.settings().keys, t.settings().user);
    if (s.over())
        return;
    unsigned what = s.next(64);
    if (tracing && what >= 40 && what <= 55)
        std::fprintf(stderr, "  event %u\n", what);
    switch (what) {
    case 40:
    case 41:
    case 42:
    case 43:
    case 44: { // keys typed: they come while the program waits
        if (call != port_call::wait)
            break;
        std::string keys;
        for (unsigned n = 1 + s.next(3); n > 0; --n)
            keys += typed_keys[s.next(sizeof typed_keys)];
        t.type(keys);
        break;
    }
    case 45:
    case 46: { // a paste, control keys and line ends among its text
        if (call != port_call::wait || !t.editor)
            break;
        const char text[] = {'7', ' ', '\r', 3, 0x1A};
        std::string pasted;
        for (unsigned n = s.next(6); n > 0; --n)
            pasted += text[s.next(sizeof text)];
        t.type(pasted, true);
        break;
    }
    case 47: // two signal keys in one read
        if (call == port_call::wait)
            t.type(s.next(2) == 0 ? "\x1a\x03" : "\x1a\x1a");
        break;
    case 48:
        t.sigstop();
        break;
    case 49:
        t.signal(SIGCONT);
        break;
    case 50:
        t.signal(SIGTSTP);
        break;
    case 51: {
        const int endings[] = {SIGTERM, SIGHUP, SIGUSR1, SIGINT};
        t.signal(endings[s.next(4)]);
        break;
    }
    case 52:
        t.bring_to_front();
        break;
    case 53:
        t.signal(SIGWINCH);
        break;
    case 54:
        t.hang_up();
        break;
    case 55:
        t.end_of_file();
        break;
    default:
        break;
    }
}

// The keys the program is to get, from the bytes it read.
struct expected {
    unsigned char byte;
    bool pasted;
    signal_key action; // a typed signal key: no key, but what it does
};

bool is_signal_byte(unsigned char b)
{
    return b == 3 || b == 0x1C || b == 0x1A;
}

signal_key action_of(unsigned char b)
{
    return b == 3 ? signal_key::interrupt : b == 0x1C ? signal_key::quit : signal_key::suspend;
}

struct follower {
    const fake_terminal& t;
    std::deque<expected> keys;
    std::size_t seen = 0;

    bool cut_short() const { return t.lost_to_shell > 0 || t.discarded > 0; }

    void catch_up()
    {
        for (; seen < t.given.size(); ++seen) {
            const given_byte& g = t.given[seen];
            if (g.mark)
                continue;
            if (!g.pasted && t.editor && t.isig && is_signal_byte(g.byte))
                keys.push_back({g.byte, false, action_of(g.byte)});
            else
                keys.push_back({g.byte, g.pasted, signal_key::none});
        }
    }

    // The signal keys in front of the next key: one that ends the run must
    // have ended it (b).
    void pass_signal_keys_before(std::size_t at)
    {
        for (std::size_t i = 0; i < at && i < keys.size(); ++i) {
            signal_key a = keys[i].action;
            if (a == signal_key::quit || (a == signal_key::interrupt && !t.interrupt_ignored))
                check(false, "a typed interrupt or quit ends the run before any key behind it");
        }
    }

    void editor_got(const input_key& key)
    {
        catch_up();
        // Once a SIGSTOP let the shell read what the terminal held, or a
        // signal key that did nothing threw it away, a paste may have lost
        // its end mark, or a mark its rest, and the queue's rules for those
        // (text until a quiet second; a broken mark is a key, or text)
        // decide what the keys after it are: they are followed no further.
        if (cut_short()) {
            keys.clear();
            seen = t.given.size();
            return;
        }
        std::size_t at = 0;
        while (at < keys.size() && keys[at].action != signal_key::none)
            ++at;
        pass_signal_keys_before(at);
        if (tracing)
            for (const expected& x : keys)
                std::fprintf(stderr, "  expect %02x pasted %d action %d\n", x.byte, x.pasted,
                             static_cast<int>(x.action));
        check(at < keys.size(), "a key the terminal never sent"); // (a)
        check(key.len == 1 && key.bytes[0] == keys[at].byte && key.pasted == keys[at].pasted,
              "the keys in the order they came"); // (a)
        keys.erase(keys.begin(), keys.begin() + static_cast<std::ptrdiff_t>(at) + 1);
    }

    void pause_took()
    {
        catch_up();
        if (tracing) {
            for (const expected& x : keys)
                std::fprintf(stderr, "  pause expects %02x pasted %d action %d\n", x.byte, x.pasted,
                             static_cast<int>(x.action));
            for (const given_byte& g : t.given)
                std::fprintf(stderr, " %02x%s", g.byte, g.mark ? "m" : g.pasted ? "p" : "");
            std::fprintf(stderr, "\n");
        }
        if (cut_short()) { // as for the editor
            keys.clear();
            seen = t.given.size();
            return;
        }
        std::size_t at = 0;
        while (at < keys.size() && (keys[at].pasted || keys[at].action != signal_key::none))
            ++at;
        std::size_t signals_before = 0;
        for (std::size_t i = 0; i < at; ++i)
            if (!keys[i].pasted)
                signals_before = i + 1;
        pass_signal_keys_before(signals_before);
        check(at < keys.size(), "a pause ends on a key typed"); // (c)
        keys.erase(keys.begin() + static_cast<std::ptrdiff_t>(at));
        // The signal keys before it were acted on.
        std::deque<expected> rest;
        for (std::size_t i = 0; i < keys.size(); ++i)
            if (i >= at || keys[i].pasted)
                rest.push_back(keys[i]);
        keys = rest;
    }

    bool any_key_left()
    {
        if (cut_short())
            return false;
        catch_up();
        for (const expected& e : keys)
            if (e.action == signal_key::none)
                return true;
        return false;
    }
};

int devnull()
{
    static int fd = open("/dev/null", O_WRONLY | O_CLOEXEC);
    return fd;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    script s{data, size};
    fake_terminal t;
    unsigned setup = s.next(256);
    t.editor = (setup & 1) == 0;
    t.bash = (setup & 2) == 0;
    t.isig = (setup & 4) == 0;
    t.interrupt_ignored = (setup & 8) != 0;
    t.stop_ignored = (setup & 16) != 0;
    t.init = (setup & 32) != 0;
    t.orphaned = (setup & 64) != 0;
    t.before = [&s](fake_terminal& term, port_call call) { between(term, s, call); };
    t.choose = [&s](unsigned n) { return s.next(n); };
    terminal_port port = t.port();

    static keyboard_state k;
    k = keyboard_state{};
    keyboard_open(k, &port, true);
    static output_state o;
    o = output_state{};
    output_open(o, devnull(), true);
    screen_state screen;
    follower f{t};
    bool redraw_due = false;
    int resumes = 0;

    if (t.editor && !keyboard_for_editing(k)) {
        keyboard_close(k);
        output_close(o);
        check(t.broken.empty(), t.broken.c_str());
        return 0;
    }
    resumes = t.resumes; // before the first prompt, nothing is on the screen to write again
    for (int requests = 0; requests < 200; ++requests) {
        bool pause = !t.editor || s.next(8) >= 6;
        if (pause) {
            getch(k, o, screen);
            check(t.broken.empty(), t.broken.c_str());
            if (t.dead() || k.wait.lost)
                break;
            f.pause_took();
            check(t.key_mode() == t.editor,
                  "key mode while the editor is on, off after a pause without it"); // (d)
            redraw_due = false; // the pause writes its prompt again itself
            resumes = t.resumes;
            continue;
        }
        input_key key{};
        key_event e = next_key(k, key);
        check(t.broken.empty(), t.broken.c_str());
        if (t.resumes > resumes) {
            redraw_due = true;
            resumes = t.resumes;
        }
        if (tracing)
            std::fprintf(stderr, "next_key: event %d key %02x pasted %d queued %zu\n", static_cast<int>(e),
                         key.bytes[0], key.pasted, k.queue.queued);
        if (e == key_event::gone) {
            if (tracing)
                for (const expected& x : f.keys)
                    std::fprintf(stderr, "  left %02x pasted %d action %d\n", x.byte, x.pasted,
                                 static_cast<int>(x.action));
            if (!t.dead() && !t.hung_up() && t.at_its_end()) // not a group no shell brings back
                check(!f.any_key_left(), "every key read has been taken at the terminal's end"); // (a)
            break;
        }
        check(t.key_mode(), "key mode while the editor has the terminal"); // (d)
        if (e == key_event::resumed) {
            redraw_due = false;
            continue;
        }
        if (e == key_event::resized)
            continue;
        check(!redraw_due, "the line written again after a resume, before the next key"); // (e)
        f.editor_got(key);
    }
    keyboard_close(k);
    output_close(o);
    check(t.broken.empty(), t.broken.c_str());
    return 0;
}
