// Starting the built program and finding its windows.
#include "program_runner.h"

#include <X11/Xatom.h>
// After gtest, whose headers Xlib's macro None breaks.
#include "x_property.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <iterator>
#include <thread>

extern char** environ;

namespace
{

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

std::string NameOf(const std::string& variable)
{
    return variable.substr(0, variable.find('='));
}

int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

std::optional<pid_t> PidOf(Display* display, Window window)
{
    const auto pid =
        ReadXProperty32(display, window, "_NET_WM_PID", XA_CARDINAL, 1);
    if (!pid || pid->size() != 1)
        return std::nullopt;
    return static_cast<pid_t>(pid->front());
}

void AddWindowsOf(Display* display, pid_t pid, Window parent, int depth,
                  std::vector<Window>& found)
{
    Window root = 0;
    Window grandparent = 0;
    Window* children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, parent, &root, &grandparent, &children, &count))
        return;
    for (unsigned i = 0; i < count; ++i)
    {
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(display, children[i], &attributes) ||
            attributes.map_state != IsViewable)
            continue;
        if (PidOf(display, children[i]) == pid)
            found.push_back(children[i]);
        else if (depth < 3)
            AddWindowsOf(display, pid, children[i], depth + 1, found);
    }
    if (children)
        XFree(children);
}

} // namespace

bool PollUntil(const std::function<bool()>& done, int timeoutMs)
{
    // A steady clock: the wall clock may be set back or forward meanwhile.
    using Clock = std::chrono::steady_clock;
    const auto deadline = Clock::now() + std::chrono::milliseconds(timeoutMs);
    while (!done())
    {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

RunningProgram::RunningProgram(const std::vector<std::string>& args,
                               const std::vector<std::string>& environment,
                               const char* executable)
{
    char dir[] = "/tmp/tallywick-program-XXXXXX";
    if (!mkdtemp(dir))
    {
        ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
        return;
    }
    m_outputDir = dir;
    const std::string stdoutPath = m_outputDir + "/stdout";
    const std::string stderrPath = m_outputDir + "/stderr";

    std::vector<char*> argv{const_cast<char*>(executable)};
    for (const std::string& arg : args)
        argv.push_back(const_cast<char*>(arg.c_str()));
    argv.push_back(nullptr);
    // getenv takes the first of two of a name.
    std::vector<char*> envp;
    for (char** variable = environ; *variable; ++variable)
    {
        bool replaced = false;
        for (const std::string& extra : environment)
            replaced |= NameOf(*variable) == NameOf(extra);
        if (!replaced)
            envp.push_back(*variable);
    }
    for (const std::string& extra : environment)
        envp.push_back(const_cast<char*>(extra.c_str()));
    envp.push_back(nullptr);

    posix_spawn_file_actions_t files;
    posix_spawn_file_actions_init(&files);
    posix_spawn_file_actions_addopen(&files, 1, stdoutPath.c_str(),
                                     O_WRONLY | O_CREAT, 0600);
    posix_spawn_file_actions_addopen(&files, 2, stderrPath.c_str(),
                                     O_WRONLY | O_CREAT, 0600);
    if (posix_spawn(&m_pid, executable, &files, nullptr, argv.data(),
                    envp.data()) != 0)
    {
        m_pid = -1;
        ADD_FAILURE() << "cannot start " << executable;
    }
    posix_spawn_file_actions_destroy(&files);
}

RunningProgram::~RunningProgram()
{
    End();
    if (m_outputDir.empty())
        return;
    std::remove((m_outputDir + "/stdout").c_str());
    std::remove((m_outputDir + "/stderr").c_str());
    rmdir(m_outputDir.c_str());
}

bool RunningProgram::HasEnded()
{
    int status = 0;
    if (!m_status && m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid)
        m_status = status;
    return m_status.has_value();
}

void RunningProgram::End()
{
    if (m_pid <= 0 || m_status)
        return;
    kill(m_pid, SIGTERM);
    int status = 0;
    waitpid(m_pid, &status, 0);
    m_status = status;
}

std::optional<int> RunningProgram::ExitStatus()
{
    if (!PollUntil([this] { return HasEnded(); }))
        return std::nullopt;
    if (!WIFEXITED(*m_status))
        return -1;
    return WEXITSTATUS(*m_status);
}

std::string RunningProgram::Stdout() const
{
    return ReadFile(m_outputDir + "/stdout");
}

std::string RunningProgram::Stderr() const
{
    return ReadFile(m_outputDir + "/stderr");
}

std::vector<Window> WindowsOf(Display* display, pid_t pid)
{
    std::vector<Window> found;
    // Errors of earlier requests still go to the handler of the moment (in
    // a GTK program GDK's, which ends the process on one it was not told
    // to expect); only the walk's own are ignored.
    XSync(display, False);
    const XErrorHandler previous = XSetErrorHandler(IgnoreXErrors);
    AddWindowsOf(display, pid, XDefaultRootWindow(display), 0, found);
    XSync(display, False);
    XSetErrorHandler(previous);
    return found;
}

Window WaitForWindow(Display* display, RunningProgram& program)
{
    Window window = 0;
    PollUntil(
        [&]
        {
            const std::vector<Window> windows =
                WindowsOf(display, program.Pid());
            if (!windows.empty())
                window = windows.front();
            return window != 0 || program.HasEnded();
        });
    return window;
}
