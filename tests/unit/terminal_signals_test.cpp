// The POSIX terminal's signals, over a pseudo-terminal of the test's own:
// with key mode on and the editor, a stop or an end from outside waits,
// blocked, for the wait, and comes in there, only noted, however little
// time lies between the wait's last look at the notes and the wait itself.
// Each case runs in a child process of its own session, whose controlling
// terminal the pseudo-terminal is, since the program's handlers and its
// signal mask stay as they are set for the rest of the process.
#include "console/terminal.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <string>
#include <sys/ioctl.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

namespace vectores {
namespace {

// Runs `body` in a child process, with the program's handlers on a terminal
// of the child's own and key mode on with the editor, as a run has it at a
// prompt; SIGTSTP blocked from the start where asked (a parent may leave it
// so). Gives what `body` found wrong, "" when nothing, or how the child
// failed to say: stopped, ended by a signal, or still running after 5 s.
template <typename Body> std::string in_key_mode(bool stop_blocked, Body body)
{
    int report[2];
    if (pipe(report) != 0)
        return "no pipe";
    pid_t pid = fork();
    if (pid == 0) {
        close(report[0]);
        std::string wrong;
        int leader = posix_openpt(O_RDWR | O_NOCTTY);
        if (setsid() < 0 || leader < 0 || grantpt(leader) != 0 || unlockpt(leader) != 0) {
            wrong = "no pseudo-terminal";
        } else {
            int fd = open(ptsname(leader), O_RDWR);
            if (fd < 0 || ioctl(fd, TIOCSCTTY, 0) != 0 || terminal_open(fd) != fd) {
                wrong = "the pseudo-terminal is not the controlling terminal";
            } else {
                sigset_t stop;
                sigemptyset(&stop);
                sigaddset(&stop, SIGTSTP);
                sigprocmask(stop_blocked ? SIG_BLOCK : SIG_UNBLOCK, &stop, nullptr);
                catch_signals(false);
                terminal_for_editing(-1);
                const terminal_port& port = terminal_port_of_the_run();
                wrong = port.keys_on(port.self) ? body(port, fd) : "no key mode";
            }
        }
        if (write(report[1], wrong.data(), wrong.size()) < 0)
            _exit(2);
        _exit(0);
    }
    close(report[1]);
    int status = 0;
    pid_t ended = 0;
    for (int waited_ms = 0; ended == 0 && waited_ms < 5000; waited_ms += 10) {
        ended = waitpid(pid, &status, WNOHANG | WUNTRACED);
        if (ended == 0)
            usleep(10 * 1000);
    }
    std::string said;
    if (ended == pid && WIFEXITED(status)) {
        char bytes[256];
        for (ssize_t r; (r = read(report[0], bytes, sizeof bytes)) > 0;)
            said.append(bytes, static_cast<std::size_t>(r));
    } else if (ended == pid && WIFSIGNALED(status)) {
        said = "the child ended by signal " + std::to_string(WTERMSIG(status));
    } else {
        said = ended == pid ? "the child stopped" : "the child still running after 5 s";
        kill(pid, SIGKILL);
        waitpid(pid, &status, 0);
    }
    close(report[0]);
    return said;
}

// The signal sent to the process right after the wait's last look at the
// notes and before the wait: the wait must wake at once, with it noted.
std::string sent_before_the_wait(const terminal_port& port, int sig, terminal_notes& notes)
{
    port.take_notes(port.self);
    kill(getpid(), sig);
    if (port.wait(port.self, true, 500) != woke::signal)
        return "the wait did not wake for signal " + std::to_string(sig) +
               ": it came in before, and was lost";
    notes = port.take_notes(port.self);
    return "";
}

// Whether this machine has pseudo-terminals at all (a build's chroot may
// have no /dev/pts).
bool pseudo_terminals()
{
    int leader = posix_openpt(O_RDWR | O_NOCTTY);
    if (leader < 0)
        return false;
    int fd = grantpt(leader) == 0 && unlockpt(leader) == 0 ? open(ptsname(leader), O_RDWR | O_NOCTTY) : -1;
    if (fd >= 0)
        close(fd);
    close(leader);
    return fd >= 0;
}

bool still_in_key_mode(int fd)
{
    struct termios now;
    return tcgetattr(fd, &now) == 0 && (now.c_lflag & (ICANON | ECHO)) == 0;
}

TEST(TerminalSignals, AStopFromOutsideComesInAtTheWaitAndIsOnlyNoted)
{
    if (!pseudo_terminals())
        GTEST_SKIP() << "no pseudo-terminals here";
    for (bool stop_blocked : {false, true}) {
        SCOPED_TRACE(stop_blocked ? "SIGTSTP blocked from the start" : "nothing blocked from the start");
        std::string wrong = in_key_mode(stop_blocked, [](const terminal_port& port, int fd) -> std::string {
            terminal_notes notes;
            std::string lost = sent_before_the_wait(port, SIGTSTP, notes);
            if (!lost.empty())
                return lost;
            if (!notes.stop_asked || notes.resumed)
                return "the stop was not only noted";
            if (!still_in_key_mode(fd))
                return "the handler put the user's settings back";
            return "";
        });
        EXPECT_EQ(wrong, "");
    }
}

TEST(TerminalSignals, AnEndFromOutsideComesInAtTheWaitAndIsOnlyNoted)
{
    if (!pseudo_terminals())
        GTEST_SKIP() << "no pseudo-terminals here";
    for (int sig : {SIGTERM, SIGHUP}) {
        SCOPED_TRACE(sig);
        std::string wrong = in_key_mode(false, [sig](const terminal_port& port, int fd) -> std::string {
            terminal_notes notes;
            std::string lost = sent_before_the_wait(port, sig, notes);
            if (!lost.empty())
                return lost;
            if (notes.ended != sig)
                return "the end was not noted";
            if (!still_in_key_mode(fd))
                return "the handler put the user's settings back";
            return "";
        });
        EXPECT_EQ(wrong, "");
    }
}

} // namespace
} // namespace vectores
