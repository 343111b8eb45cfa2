// The built program started as a user starts it, in a process of its own,
// and the X windows it shows.
#ifndef TALLYWICK_TESTS_SUPPORT_PROGRAM_RUNNER_H
#define TALLYWICK_TESTS_SUPPORT_PROGRAM_RUNNER_H

// GoogleTest before Xlib, whose macros (None, Bool) break its headers.
#include <gtest/gtest.h>

#include <X11/Xlib.h>

#include <sys/types.h>

#include <functional>
#include <optional>
#include <string>
#include <vector>

// Polls `done` every few milliseconds until it holds or `timeoutMs` have
// passed; returns whether it held.
bool PollUntil(const std::function<bool()>& done, int timeoutMs = 10000);

// The built program (or another), started with these arguments and with
// the test's environment plus these variables (NAME=value, each in place of
// one of the same name); its output goes to files. Ended when it goes out of
// scope, unless it has ended by then.
class RunningProgram
{
public:
    explicit RunningProgram(const std::vector<std::string>& args = {},
                            const std::vector<std::string>& environment = {},
                            const char* executable = TALLYWICK_EXECUTABLE);
    ~RunningProgram();
    RunningProgram(const RunningProgram&) = delete;
    RunningProgram& operator=(const RunningProgram&) = delete;

    pid_t Pid() const { return m_pid; }
    bool HasEnded();
    // Ends it (SIGTERM), unless it has ended, and waits for it.
    void End();
    // The exit status (-1 for a signal) once it has ended by itself, within
    // 10 seconds.
    std::optional<int> ExitStatus();

    std::string Stdout() const;
    std::string Stderr() const;

private:
    pid_t m_pid = -1;
    std::optional<int> m_status;
    std::string m_outputDir;
};

// The mapped top-level windows that process `pid` shows: children of the
// root or, under a window manager, of its frames. Other clients' windows may
// go while they are walked; the X errors that gives are ignored.
std::vector<Window> WindowsOf(Display* display, pid_t pid);

// The program's first window, once it is on the display: 10 seconds at
// most, and 0 if it ends first.
Window WaitForWindow(Display* display, RunningProgram& program);

#endif
