// The wait for keys, over a terminal of the tests' own (fake_terminal.h): a
// stop the program did not ask for, signal keys behind a stop, a stop from
// outside with keys unread, the user's isig, the first process of a PID
// namespace, the shell's fg right before the wait in the background, and
// the ends. Each case says what the terminal does at which of the program's
// waits, and what the editor (or a pause) gets.
#include "console/keyboard.h"
#include "fake_terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <fcntl.h>
#include <functional>
#include <map>
#include <string>
#include <unistd.h>

namespace vectores {
namespace {

using testing::fake_terminal;
using testing::port_call;

// A run over the fake terminal: what it does before its n-th wait (from 1),
// and what the editor gets, key by key ("key:x", "resumed", "resized",
// "gone"), or a pause ("pause").
class session {
  public:
    std::map<int, std::function<void(fake_terminal&)>> at_wait;
    std::function<void(fake_terminal&, port_call)> also = [](fake_terminal&, port_call) {};
    fake_terminal t;

    explicit session(bool editor = true)
    {
        t.editor = editor;
        t.before = [this](fake_terminal& term, port_call call) {
            also(term, call);
            if (call != port_call::wait)
                return;
            auto act = at_wait.find(++waits_);
            if (act != at_wait.end())
                act->second(term);
        };
    }

    // The editor's keys, or pauses, in turn: what each gave.
    std::vector<std::string> run(const std::vector<std::string>& requests)
    {
        port_ = t.port();
        static keyboard_state k;
        k = keyboard_state{};
        keyboard_open(k, &port_, true);
        int devnull = open("/dev/null", O_WRONLY | O_CLOEXEC);
        output_state o;
        output_open(o, devnull, true);
        screen_state s;
        std::vector<std::string> got;
        if (t.editor)
            keyboard_for_editing(k);
        for (const std::string& r : requests) {
            if (r == "pause") {
                getch(k, o, s);
                got.push_back(k.wait.lost ? "gone" : "pause");
                continue;
            }
            input_key key{};
            key_event e = next_key(k, key);
            got.push_back(e == key_event::key       ? "key:" + std::string(1, static_cast<char>(key.bytes[0]))
                          : e == key_event::resumed ? "resumed"
                          : e == key_event::resized ? "resized"
                                                    : "gone");
        }
        keyboard_close(k);
        output_close(o);
        close(devnull);
        return got;
    }

  private:
    terminal_port port_{};
    int waits_ = 0;
};

using keys = std::vector<std::string>;

TEST(Waiting, AStopThatRanNoHandlerHasKeyModeAndTheLineBack)
{
    for (bool bash : {true, false}) {
        SCOPED_TRACE(bash ? "bash" : "dash");
        session s;
        s.t.bash = bash;
        s.at_wait[1] = [](fake_terminal& t) { t.type("1"); };
        s.at_wait[2] = [](fake_terminal& t) { t.sigstop(); }; // and fg
        s.at_wait[3] = [](fake_terminal& t) { t.type("2"); };
        EXPECT_EQ(s.run({"k", "k", "k"}), (keys{"key:1", "resumed", "key:2"}));
        EXPECT_EQ(s.t.broken, "");
        EXPECT_EQ(s.t.settings(), s.t.users()); // dash left key mode's on: they are not taken for the user's
    }
}

TEST(Waiting, KillContAloneHasTheLineWrittenAgain)
{
    session s;
    s.at_wait[1] = [](fake_terminal& t) { t.signal(SIGCONT); };
    s.at_wait[2] = [](fake_terminal& t) { t.type("4"); };
    EXPECT_EQ(s.run({"k", "k"}), (keys{"resumed", "key:4"}));
    EXPECT_EQ(s.t.broken, "");
}

TEST(Waiting, AnInterruptTypedBehindAStopEndsTheRunAfterFg)
{
    for (const char* where : {"prompt", "pause"}) {
        SCOPED_TRACE(where);
        session s;
        s.at_wait[1] = [](fake_terminal& t) { t.type("12\x1a\x03"); };
        std::string request = where == std::string("prompt") ? "k" : "pause";
        s.run({request, request, request, request});
        EXPECT_EQ(s.t.stops, 1);
        EXPECT_EQ(s.t.ended, SIGINT);
        EXPECT_EQ(s.t.broken, "");
    }
}

TEST(Waiting, TwoStopsTypedInOneReadStopTwice)
{
    session s;
    s.at_wait[1] = [](fake_terminal& t) { t.type("\x1a\x1a"); };
    s.at_wait[2] = [](fake_terminal& t) { t.type("5"); };
    EXPECT_EQ(s.run({"k", "k", "k"}), (keys{"resumed", "resumed", "key:5"}));
    EXPECT_EQ(s.t.stops, 2);
    EXPECT_EQ(s.t.broken, "");
}

TEST(Waiting, WithIsigOffTheSignalKeysAreKeys)
{
    session s;
    s.t.isig = false;
    s.at_wait[1] = [](fake_terminal& t) {
        t.type("\x03\x1a\x1c"
               "6");
    };
    EXPECT_EQ(s.run({"k", "k", "k", "k"}), (keys{"key:\x03", "key:\x1a", "key:\x1c", "key:6"}));
    EXPECT_EQ(s.t.stops, 0);
    EXPECT_EQ(s.t.ended, 0);
}

// The interrupt is the user's own intr character (stty), and only as a key
// of one byte: a NUL is none where intr is switched off (stty intr undef
// sets it to NUL), and with intr on Esc, Up, which starts with an Esc, is
// still the pause's key or the editor's, while Esc alone interrupts.
TEST(Waiting, TheInterruptIsTheUsersOwnKeyAndOnlyAKeyOfOneByte)
{
    struct {
        const char* name;
        unsigned char intr;
        std::string typed;
        keys requests, got;
        int ended;
    } cases[] = {
        {"NUL, intr switched off",
         0,
         std::string{'1', '2', '\0', '3'},
         {"k", "k", "k", "k"},
         {"key:1", "key:2", std::string("key:") + '\0', "key:3"},
         0},
        {"Up at a pause, intr on Esc", 0x1B, "\x1b[A", {"pause"}, {"pause"}, 0},
        {"Up at a prompt, intr on Esc", 0x1B, "\x1b[A", {"k"}, {"key:\x1b"}, 0},
        {"Esc alone, intr on Esc", 0x1B, "\x1b", {"k"}, {"gone"}, SIGINT},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        session s;
        s.t.intr = c.intr;
        s.at_wait[1] = [&c](fake_terminal& t) { t.type(c.typed); };
        EXPECT_EQ(s.run(c.requests), c.got);
        EXPECT_EQ(s.t.ended, c.ended);
        EXPECT_EQ(s.t.broken, "");
    }
}

TEST(Waiting, TheFirstProcessOfANamespaceEndsOnAnInterruptAndDoesNotStop)
{
    session s;
    s.t.init = true;
    s.at_wait[1] = [](fake_terminal& t) {
        t.type("\x1a"
               "7");
    };
    s.at_wait[2] = [](fake_terminal& t) {
        t.type("\x03"
               "8");
    };
    EXPECT_EQ(s.run({"k", "k"}), (keys{"key:7", "gone"}));
    EXPECT_EQ(s.t.resumes, 0); // nothing stopped it, and nothing was written again
    EXPECT_EQ(s.t.ended, SIGINT);
    EXPECT_EQ(s.t.broken, "");
}

TEST(Waiting, KeysUnreadAtAStopAreTheRunsAfterFg)
{
    for (bool from_outside : {false, true}) {
        SCOPED_TRACE(from_outside ? "a stop from outside" : "a stop typed");
        session s;
        s.t.choose = [](unsigned) { return 0U; }; // each read takes one byte
        s.at_wait[1] = [from_outside](fake_terminal& t) {
            if (from_outside) {
                t.type("34");
                t.signal(SIGTSTP);
            } else {
                t.type("\x1a"
                       "34");
            }
        };
        EXPECT_EQ(s.run({"k", "k", "k"}), (keys{"resumed", "key:3", "key:4"}));
        EXPECT_EQ(s.t.stops, 1);
        EXPECT_EQ(s.t.broken, ""); // nothing was left for the shell
    }
}

TEST(Waiting, TheShellsFgRightBeforeTheWaitInTheBackgroundStopsNothing)
{
    session s;
    s.at_wait[1] = [](fake_terminal& t) {
        t.choose = [](unsigned n) { return n == 3 ? 1U : 0U; }; // the job goes on in the background
        t.sigstop();
        t.choose = [](unsigned) { return 0U; };
    };
    s.also = [](fake_terminal& t, port_call call) {
        if (call == port_call::to_front)
            t.bring_to_front(); // between the look and the wait
    };
    s.at_wait[2] = [](fake_terminal& t) { t.type("9"); };
    EXPECT_EQ(s.run({"k", "k"}), (keys{"resumed", "key:9"}));
    EXPECT_EQ(s.t.stops_in_the_background, 0);
    EXPECT_EQ(s.t.broken, "");
}

TEST(Waiting, ASignalThatEndsTheRunEndsItWhereverItComes)
{
    for (bool editor : {true, false}) {
        SCOPED_TRACE(editor ? "editor" : "pause without it");
        session s(editor);
        s.at_wait[1] = [](fake_terminal& t) { t.signal(SIGTERM); };
        s.run({editor ? "k" : "pause"});
        EXPECT_EQ(s.t.ended, SIGTERM);
        EXPECT_EQ(s.t.settings(), s.t.users());
        EXPECT_EQ(s.t.broken, "");
    }
}

} // namespace
} // namespace vectores
