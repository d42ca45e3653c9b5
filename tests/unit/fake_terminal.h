// A terminal of the tests' own behind the wait's port: what the terminal, its
// kernel and the shell around the program would do, as the test has them do
// it, between any two of the program's calls. It keeps the rules a real
// terminal would make the program keep, and says the first one broken:
//   - the program waits for keys and reads them only in key mode, in the
//     foreground (it sets key mode there too: from the background the
//     terminal stops it, as it stops a read);
//   - after any resume, key mode is set again before the next wait;
//   - at a stop the program makes, the user's settings stand, key mode is
//     off, and nothing the terminal held for the run is left for the shell;
//   - in the background, and at the end, the user's settings stand;
//   - a signal that ends the run, once the program has seen it, ends it
//     before anything else.
// The test drives it through `before`, called before each of the program's
// calls, and `choose`, which makes the choices the terminal and the shell
// make (how a read splits what came, where a stopped job goes on).
#pragma once

#include "console/terminal_port.h"

#include <algorithm>
#include <csignal>
#include <cstddef>
#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace vectores::testing {

// The terminal's settings: the user's (a generation, changed by the user
// with stty), or key mode made from one of them.
struct tty_settings {
    bool keys = false;
    int user = 0;
    bool operator==(const tty_settings&) const = default;
};

// A byte the program read, and what the terminal meant by it.
struct given_byte {
    unsigned char byte;
    bool pasted; // pasted text (not its marks)
    bool mark;   // a bracketed paste's start or end mark
};

enum class port_call {
    where,
    to_front,
    keys_on,
    keys_off,
    keys,
    wait,
    read,
    notes,
    discard,
    paste,
    stop,
    send,
    end
};

class fake_terminal {
  public:
    // The set-up: the editor on (the signal keys as keys), the shell that
    // puts its own settings back when a job stops (bash) or not (dash), the
    // user's isig and signal keys (0: switched off), signals ignored from the
    // start, the first process of a PID namespace, a group no shell brings
    // back.
    bool editor = true;
    bool bash = true;
    bool isig = true;
    unsigned char intr = 3, quit = 0x1C, susp = 0x1A;
    bool interrupt_ignored = false;
    bool stop_ignored = false;
    bool init = false;
    bool orphaned = false;
    std::function<void(fake_terminal&, port_call)> before = [](fake_terminal&, port_call) {};
    std::function<unsigned(unsigned)> choose = [](unsigned) { return 0U; };

    // What the program sees.
    terminal_port port()
    {
        return {this,       where,   to_front,     keys_on, keys_off, keys, wait,  read,
                take_notes, discard, paste_coming, stop,    send,     end,  now_ms};
    }

    // The terminal's side, for `before`.

    // Typed (or, with the marks, pasted) bytes, which come in at once. The
    // signal keys are signals, as the terminal makes them, but while key
    // mode has them as keys; a NUL never is one, being what a key switched
    // off is set to.
    void type(const std::string& bytes, bool pasted = false)
    {
        if (gone_ || !fg_ || dead_)
            return; // typed for the shell
        if (pasted) {
            come("\033[200~", false, true);
            come(bytes, true, false);
            come("\033[201~", false, true);
            return;
        }
        for (unsigned char b : bytes) {
            int sig = b == 0 ? 0 : b == intr ? SIGINT : b == quit ? SIGQUIT : b == susp ? SIGTSTP : 0;
            if (sig != 0 && isig && !(keys_on_ && editor)) {
                discarded += input_.size();
                input_.clear(); // the terminal throws away what is unread, and signals the group
                signal(sig);
                continue;
            }
            input_.push_back({b, false, false});
        }
    }
    // A signal from outside (kill), or from the terminal.
    void signal(int sig)
    {
        if (dead_)
            return;
        if (sig == SIGCONT)
            cont_ = true;
        else if (sig == SIGWINCH)
            winch_ = editor;
        else if (sig == SIGTSTP)
            tstp_ = !stop_ignored;
        else if (!(sig == SIGINT && interrupt_ignored))
            end_ = end_ == 0 ? sig : end_;
        // What is not held while key mode is off comes in at once.
        if (!keys_on_ && (end_ != 0 || tstp_))
            let_in();
    }
    // kill -STOP: no handler runs, the modes stay as they are.
    void sigstop()
    {
        if (dead_)
            return;
        stopped(false);
    }
    void hang_up() { gone_ = true; }
    void end_of_file() { eof_ = true; }
    bool in_foreground() const { return fg_; }
    // The shell's fg for a job running in the background.
    void bring_to_front()
    {
        if (!fg_ && !dead_) {
            fg_ = true;
            signal(SIGCONT);
        }
    }

    // What happened.
    std::vector<given_byte> given;   // every byte the program read, in order
    int ended = 0;                   // the signal the run ended by
    int stops = 0;                   // stops the program made and came back from
    int resumes = 0;                 // SIGCONTs the program was told of
    int stops_in_the_background = 0; // stops the terminal made of a wait in the background
    std::size_t lost_to_shell = 0;   // bytes the shell read while the job was stopped by SIGSTOP
    std::size_t discarded = 0;       // bytes thrown away unread, by the program or by the terminal
    std::string broken;              // the first rule broken
    tty_settings settings() const { return term_; }
    tty_settings users() const { return {false, user_}; }
    bool key_mode() const { return keys_on_; }
    bool dead() const { return dead_; }
    bool hung_up() const { return gone_; }
    bool at_its_end() const { return eof_read_; } // the program's last call read the terminal's end
    bool must_set_keys() const { return must_reapply_; }
    std::size_t unread() const { return input_.size(); }

  private:
    tty_settings term_;
    int user_ = 0;
    int saved_ = 0; // the user's settings key mode was made from
    bool keys_on_ = false;
    bool fg_ = true, gone_ = false, eof_ = false, eof_read_ = false, dead_ = false;
    bool must_reapply_ = false, end_due_ = false;
    bool cont_ = false, winch_ = false, tstp_ = false;
    int end_ = 0;
    terminal_notes notes_;
    std::deque<given_byte> input_;
    long clock_ = 0;

    void rule(bool holds, const char* what)
    {
        if (!holds && broken.empty())
            broken = what;
    }
    void come(const std::string& bytes, bool pasted, bool mark)
    {
        for (unsigned char b : bytes)
            input_.push_back({b, pasted, mark});
    }
    tty_settings ours() const { return {true, saved_}; }

    // Every call of the program's: what comes before it, and the rule that
    // an end seen is the next thing done.
    void entering(port_call call)
    {
        if (call != port_call::notes)
            eof_read_ = false; // the end was read by the last call, if any
        if (!dead_)
            before(*this, call);
        if (call != port_call::end && call != port_call::notes)
            rule(!end_due_, "an end the program has seen is the next thing it does");
    }

    // The user's settings back where key mode's stand.
    void leave_keys()
    {
        if (!keys_on_)
            return;
        if (term_ == ours())
            term_ = {false, saved_};
        keys_on_ = false;
    }

    // The job stopped, by its own stop (own) or by SIGSTOP: the shell takes
    // the terminal, puts its settings back (bash) and reads what is there,
    // the user may change the settings, and the job goes on in the
    // foreground or in the background, as chosen.
    void stopped(bool own)
    {
        if (own) {
            rule(!keys_on_ && term_ == users(), "the user's settings stand at a stop");
            rule(input_.empty() || gone_,
                 "nothing the terminal held for the run is left for the shell at a stop");
        }
        if (bash)
            term_ = {false, user_};
        lost_to_shell += input_.size();
        input_.clear();
        if (choose(4) == 1) { // stty while stopped
            ++user_;
            term_ = {false, user_};
        }
        fg_ = choose(3) != 1;
        cont_ = true;
        must_reapply_ = true;
    }

    // The signals let in, as at a wait: each noted, or acted on by its
    // handler, as the real one does it. True when any came.
    bool let_in()
    {
        bool any = false;
        if (tstp_) {
            tstp_ = false;
            any = true;
            if (keys_on_ && editor) {
                notes_.stop_asked = true;
            } else { // the handler puts the settings back, stops, and notes it
                leave_keys();
                if (!init && !orphaned)
                    stopped(false);
                notes_.resumed = true;
                must_reapply_ = true;
            }
        }
        if (end_ != 0) {
            int sig = end_;
            end_ = 0;
            any = true;
            if (keys_on_)
                notes_.ended = sig;
            else
                finish(sig); // the handler ends the run itself
        }
        if (cont_) {
            cont_ = false;
            notes_.resumed = true;
            ++resumes;
            any = true;
        }
        if (winch_) {
            winch_ = false;
            notes_.resized = true;
            any = true;
        }
        return any;
    }

    // The end, as the real one makes it: key mode left, the unread thrown away.
    void finish(int sig)
    {
        leave_keys();
        if (fg_)
            input_.clear();
        rule(term_ == users() || !fg_, "the user's settings stand at the end");
        ended = sig;
        dead_ = true;
    }

    static fake_terminal& of(void* self) { return *static_cast<fake_terminal*>(self); }

    static place where(void* self)
    {
        fake_terminal& t = of(self);
        t.entering(port_call::where);
        if (t.gone_ || t.dead_)
            return place::gone;
        return t.fg_ ? place::foreground : place::background;
    }

    static bool to_front(void* self)
    {
        fake_terminal& t = of(self);
        t.entering(port_call::to_front);
        t.leave_keys();
        t.rule(!t.term_.keys, "in the background the user's settings stand");
        if (t.orphaned || t.gone_ || t.dead_)
            return false;
        // The read of nothing: the terminal stops the job while it is in the
        // background at that moment, and not otherwise.
        for (int i = 0; !t.fg_ && i < 3; ++i) {
            t.stopped(false);
            ++t.stops_in_the_background;
        }
        if (!t.fg_) { // the shell's fg, at last
            t.fg_ = true;
            t.cont_ = true;
        }
        t.let_in();
        return true;
    }

    static bool keys_on(void* self)
    {
        fake_terminal& t = of(self);
        t.entering(port_call::keys_on);
        if (t.gone_ || t.dead_ || (!t.fg_ && t.orphaned))
            return false;
        // Set from the background, the terminal stops the job until it is
        // in the foreground again.
        for (int i = 0; !t.fg_ && i < 3; ++i)
            t.stopped(false);
        if (!t.fg_) {
            t.fg_ = true;
            t.cont_ = true;
        }
        if (!(t.keys_on_ && t.term_ == t.ours()))
            t.saved_ = t.term_.user;
        t.term_ = t.ours();
        t.keys_on_ = true;
        t.must_reapply_ = false;
        return true;
    }

    static void keys_off(void* self)
    {
        fake_terminal& t = of(self);
        t.entering(port_call::keys_off);
        t.leave_keys();
    }

    static signal_keys keys(void* self)
    {
        fake_terminal& t = of(self);
        t.entering(port_call::keys);
        return {t.isig, t.intr, t.quit, t.susp};
    }

    static woke wait(void* self, bool for_input, int timeout_ms)
    {
        fake_terminal& t = of(self);
        t.entering(port_call::wait);
        if (t.let_in()) // what came meanwhile, a resume among it, is told first
            return woke::signal;
        if (for_input) {
            t.rule(t.keys_on_ && t.fg_ && t.term_ == t.ours(),
                   "keys are waited for in key mode, in the foreground");
            t.rule(!t.must_reapply_, "after a resume key mode is set again before a wait");
        }
        if (for_input && (!t.input_.empty() || t.eof_ || t.gone_ || t.dead_))
            return woke::input;
        if (timeout_ms < 0) { // nothing more will ever come: the terminal's end
            t.eof_ = true;
            return for_input ? woke::input : woke::timeout;
        }
        t.clock_ += timeout_ms;
        return woke::timeout;
    }

    static long read(void* self, unsigned char* to, std::size_t room)
    {
        fake_terminal& t = of(self);
        t.entering(port_call::read);
        // A stop may come between the wait and the read, which no program
        // can help; the read itself stops a job in the background.
        t.rule(t.keys_on_, "keys are read in key mode");
        if (t.gone_ || t.dead_ || (!t.fg_ && t.orphaned))
            return -1;
        for (int i = 0; !t.fg_ && i < 3; ++i)
            t.stopped(false);
        if (!t.fg_) {
            t.fg_ = true;
            t.cont_ = true;
        }
        if (t.input_.empty()) {
            t.eof_read_ = t.eof_;
            return t.eof_ ? 0 : -2;
        }
        std::size_t n = std::min({room, t.input_.size(), std::size_t{1} + t.choose(8)});
        for (std::size_t i = 0; i < n; ++i) {
            to[i] = t.input_.front().byte;
            t.given.push_back(t.input_.front());
            t.input_.pop_front();
        }
        return static_cast<long>(n);
    }

    static terminal_notes take_notes(void* self)
    {
        fake_terminal& t = of(self);
        t.entering(port_call::notes);
        terminal_notes n = t.notes_;
        t.notes_ = {};
        t.end_due_ = t.end_due_ || n.ended != 0;
        return n;
    }

    static void discard(void* self)
    {
        fake_terminal& t = of(self);
        t.entering(port_call::discard);
        t.discarded += t.input_.size();
        t.input_.clear();
    }

    static void paste_coming(void* self, int) { of(self).entering(port_call::paste); }

    static void stop(void* self, bool)
    {
        fake_terminal& t = of(self);
        t.entering(port_call::stop);
        if (t.dead_ || t.stop_ignored || t.init || t.orphaned) {
            t.rule(!t.keys_on_ && t.term_ == t.users(), "the user's settings stand at a stop");
            return;
        }
        t.stopped(true);
        ++t.stops;
        t.let_in();
    }

    static void send(void* self, signal_key key)
    {
        fake_terminal& t = of(self);
        t.entering(port_call::send);
        t.signal(key == signal_key::quit ? SIGQUIT : SIGINT);
        t.let_in();
    }

    static void end(void* self, int sig)
    {
        fake_terminal& t = of(self);
        t.entering(port_call::end);
        t.end_due_ = false;
        t.finish(sig); // the first process of a PID namespace exits by 128 + sig instead: the same end
    }

    static long now_ms(void* self) { return of(self).clock_; }
};

} // namespace vectores::testing
