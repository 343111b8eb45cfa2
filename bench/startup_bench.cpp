// Start-up benchmark: launches programs, interleaved over many rounds, and
// times exec to the first frame of each one's top-level window. Once the
// window has settled it reads the process's memory and mapped libraries,
// then ends the program. Run it under scripts/on-display.sh, which gives it a
// private display and session bus.
//
// On X11 (a bare Xvfb, no window manager) the times come from X events: the
// window's first map and its first damage; the window is closed as a close
// box does. On Wayland (WAYLAND_DISPLAY set: on-display.sh --desktop
// mutter-wayland) they come from each program's own protocol log
// (WAYLAND_DEBUG=client on its stderr): the first commit of a buffer to its
// top-level surface, and the compositor's frame callback for that commit. A
// compositor sends a client no close request of its choosing, so there the
// program is ended with SIGTERM.
//
// Usage: startup_bench [--rounds N] [--warmup N] [--settle-ms N]
//                      [--timeout-ms N] [--no-at-bridge] [--verbose]
//                      [--prefix "COMMAND WORDS"] PROGRAM [PROGRAM...]
// The first program is compared with each of the others as a ratio. All get
// the same environment; --no-at-bridge sets NO_AT_BRIDGE=1 for all of them.
// --prefix runs each program under a command, such as valgrind's callgrind
// for instruction counts.
#include <X11/Xlib.h>
#include <X11/extensions/Xdamage.h>

#include <dirent.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/syscall.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <memory>
#include <regex>
#include <set>
#include <sstream>
#include <string>
#include <vector>

extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

double MillisecondsBetween(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double, std::milli>(to - from).count();
}

struct Options
{
    int rounds = 20;
    int warmup = 3;
    int settleMs = 300;
    int timeoutMs = 10000;
    bool noAtBridge = false;
    bool verbose = false;
    std::vector<std::string> prefix; // e.g. valgrind and its options
    std::vector<std::string> programs;
};

// One launch of one program.
struct Sample
{
    double mapMs = 0;   // X11: first map; Wayland: the top-level role given
    double paintMs = 0; // X11: first damage; Wayland: first buffer committed
    double shownMs = 0; // Wayland: the compositor's callback for that frame
    double cpuMs = 0;
    double serverCpuMs = 0;
    double ussKiB = 0;
    double pssKiB = 0;
    double libraries = 0;
};

[[noreturn]] void Fail(const std::string& what)
{
    std::fprintf(stderr, "startup_bench: %s\n", what.c_str());
    std::exit(1);
}

int IgnoreXError(Display*, XErrorEvent*)
{
    // A window can vanish between its creation event and our request on it.
    return 0;
}

// Reads a "Name:   123 kB" field of /proc/PID/smaps_rollup.
double RollupKiB(const std::string& rollup, const std::string& field)
{
    std::istringstream in(rollup);
    std::string line;
    while (std::getline(in, line))
    {
        if (line.rfind(field + ":", 0) == 0)
            return std::strtod(line.c_str() + field.size() + 1, nullptr);
    }
    Fail("no " + field + " in smaps_rollup");
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

// Time on a CPU so far, of all the process's threads, from the scheduler's
// nanosecond counters: less shaken by a busy machine than the wall clock.
double CpuMilliseconds(pid_t pid)
{
    const std::string tasks = "/proc/" + std::to_string(pid) + "/task";
    double total = 0;
    if (DIR* dir = opendir(tasks.c_str()))
    {
        while (const dirent* entry = readdir(dir))
        {
            if (entry->d_name[0] == '.')
                continue;
            std::ifstream in(tasks + "/" + entry->d_name + "/schedstat");
            double nanoseconds = 0;
            if (in >> nanoseconds)
                total += nanoseconds / 1e6;
        }
        closedir(dir);
    }
    return total;
}

int CountSharedLibraries(pid_t pid)
{
    std::istringstream maps(ReadFile("/proc/" + std::to_string(pid) + "/maps"));
    std::set<std::string> libraries;
    std::string line;
    while (std::getline(maps, line))
    {
        const auto slash = line.find('/');
        if (slash == std::string::npos)
            continue;
        const std::string path = line.substr(slash);
        const auto so = path.find(".so");
        if (so != std::string::npos &&
            (so + 3 == path.size() || path[so + 3] == '.'))
            libraries.insert(path);
    }
    return static_cast<int>(libraries.size());
}

// The local X server's process, from the lock file it keeps for its
// display number.
pid_t ServerPid(const std::string& displayName)
{
    if (displayName.empty() || displayName[0] != ':')
        Fail("not a local display: " + displayName);
    const std::string number = displayName.substr(1, displayName.find('.') - 1);
    std::istringstream lock(ReadFile("/tmp/.X" + number + "-lock"));
    pid_t pid = 0;
    if (!(lock >> pid) || pid <= 0)
        Fail("no X server process for display " + displayName);
    return pid;
}

// Starts one program, times its first frame, reads its memory and ends it.
class Launcher
{
public:
    virtual ~Launcher() = default;
    virtual Sample Run(const std::string& program) = 0;
    // The server that shows the windows, for the report.
    virtual std::string Describe() const = 0;
};

// Ends a program that did not end by itself, and fails.
[[noreturn]] void KillAndFail(pid_t pid, const std::string& what)
{
    kill(pid, SIGKILL);
    waitpid(pid, nullptr, 0);
    Fail(what);
}

// Waits for the process to end, up to the time-out; its wait status.
int WaitForEnd(pid_t pid, int timeoutMs, const std::string& program)
{
    const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
    pollfd fd = {pidfd, POLLIN, 0};
    if (pidfd < 0 || poll(&fd, 1, timeoutMs) != 1)
        KillAndFail(pid, program + " did not end when asked");
    close(pidfd);
    int status = 0;
    waitpid(pid, &status, 0);
    return status;
}

class X11Launcher : public Launcher
{
public:
    explicit X11Launcher(const Options& options) : m_options(options)
    {
        XSetErrorHandler(IgnoreXError);
        m_display = XOpenDisplay(nullptr);
        if (!m_display)
            Fail("cannot open the display: run under scripts/on-display.sh");
        int error = 0;
        if (!XDamageQueryExtension(m_display, &m_damageEvent, &error))
            Fail("the X server has no DAMAGE extension");
        m_root = XDefaultRootWindow(m_display);
        // A window manager would reparent the windows and draw frames.
        if (HasWindowManager())
            Fail("the display has a window manager: give it a bare one");
        m_serverPid = ServerPid(DisplayString(m_display));
        XSelectInput(m_display, m_root, SubstructureNotifyMask);
        m_protocols = XInternAtom(m_display, "WM_PROTOCOLS", False);
        m_deleteWindow = XInternAtom(m_display, "WM_DELETE_WINDOW", False);
    }

    ~X11Launcher() override { XCloseDisplay(m_display); }

    X11Launcher(const X11Launcher&) = delete;
    X11Launcher& operator=(const X11Launcher&) = delete;

    std::string Describe() const override
    {
        return std::string("X11 display ") + DisplayString(m_display) +
               ", no window manager";
    }

    Sample Run(const std::string& program) override
    {
        Drain();
        std::vector<std::string> words = m_options.prefix;
        words.push_back(program);
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);

        const double serverCpuBefore = CpuMilliseconds(m_serverPid);
        const Clock::time_point start = Clock::now();
        pid_t pid = 0;
        if (posix_spawnp(&pid, argv[0], nullptr, nullptr, argv.data(),
                         environ) != 0)
            Fail("cannot start " + program);

        Sample sample;
        Window top = None;
        std::map<Window, Damage> damages;
        Clock::time_point mapped{};
        Clock::time_point painted{};
        while (painted == Clock::time_point{})
        {
            XEvent event;
            const Clock::time_point now = WaitEvent(event, start);
            if (event.type == CreateNotify)
            {
                // Watch every top-level window from its creation, so that no
                // drawing into it can be missed.
                const XCreateWindowEvent& created = event.xcreatewindow;
                if (!created.override_redirect)
                    damages[created.window] = XDamageCreate(
                        m_display, created.window, XDamageReportNonEmpty);
            }
            else if (event.type == MapNotify && top == None &&
                     damages.count(event.xmap.window) != 0)
            {
                top = event.xmap.window;
                mapped = now;
            }
            else if (event.type == m_damageEvent + XDamageNotify)
            {
                const auto& damage =
                    *reinterpret_cast<XDamageNotifyEvent*>(&event);
                if (damage.drawable == top)
                {
                    painted = now;
                    sample.cpuMs = CpuMilliseconds(pid);
                    sample.serverCpuMs =
                        CpuMilliseconds(m_serverPid) - serverCpuBefore;
                }
                XDamageSubtract(m_display, damage.damage, None, None);
            }
            if (m_options.verbose)
                Trace(event, start, now);
        }
        sample.mapMs = MillisecondsBetween(start, mapped);
        sample.paintMs = MillisecondsBetween(start, painted);

        // Let the window settle: first paint plus a quiet spell.
        const Clock::time_point settled =
            painted + std::chrono::milliseconds(m_options.settleMs);
        XEvent event;
        while (NextEvent(event, settled))
        {
            if (m_options.verbose)
                Trace(event, start, Clock::now());
            if (event.type == m_damageEvent + XDamageNotify)
                XDamageSubtract(
                    m_display,
                    reinterpret_cast<XDamageNotifyEvent*>(&event)->damage, None,
                    None);
        }

        const std::string rollup =
            ReadFile("/proc/" + std::to_string(pid) + "/smaps_rollup");
        sample.pssKiB = RollupKiB(rollup, "Pss");
        sample.ussKiB = RollupKiB(rollup, "Private_Clean") +
                        RollupKiB(rollup, "Private_Dirty");
        sample.libraries = CountSharedLibraries(pid);

        for (const auto& [window, damage] : damages)
            XDamageDestroy(m_display, damage);
        Close(top);
        WaitForExit(pid, program);
        return sample;
    }

private:
    bool HasWindowManager() const
    {
        Atom type = None;
        int format = 0;
        unsigned long count = 0;
        unsigned long after = 0;
        unsigned char* data = nullptr;
        XGetWindowProperty(
            m_display, m_root,
            XInternAtom(m_display, "_NET_SUPPORTING_WM_CHECK", False), 0, 1,
            False, AnyPropertyType, &type, &format, &count, &after, &data);
        if (data)
            XFree(data);
        return type != None;
    }

    void Trace(const XEvent& event, Clock::time_point start,
               Clock::time_point now) const
    {
        const char* what = "other";
        Window window = event.xany.window;
        if (event.type == CreateNotify)
        {
            what = "create";
            window = event.xcreatewindow.window;
        }
        else if (event.type == MapNotify)
        {
            what = "map";
            window = event.xmap.window;
        }
        else if (event.type == ConfigureNotify)
        {
            what = "configure";
            window = event.xconfigure.window;
        }
        else if (event.type == m_damageEvent + XDamageNotify)
        {
            what = "damage";
            window =
                reinterpret_cast<const XDamageNotifyEvent*>(&event)->drawable;
        }
        std::printf("  %8.2f ms  %-9s 0x%lx\n", MillisecondsBetween(start, now),
                    what, window);
    }

    // Waits for the next event; fails past the time-out.
    Clock::time_point WaitEvent(XEvent& event, Clock::time_point start)
    {
        const Clock::time_point deadline =
            start + std::chrono::milliseconds(m_options.timeoutMs);
        if (!NextEvent(event, deadline))
            Fail("no window painted within the time-out");
        return Clock::now();
    }

    // Waits for the next event until the deadline; false when none came.
    bool NextEvent(XEvent& event, Clock::time_point deadline)
    {
        while (XPending(m_display) == 0)
        {
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - Clock::now());
            if (left.count() <= 0)
                return false;
            pollfd fd = {XConnectionNumber(m_display), POLLIN, 0};
            poll(&fd, 1, static_cast<int>(left.count()) + 1);
        }
        XNextEvent(m_display, &event);
        return true;
    }

    void Drain()
    {
        XSync(m_display, False);
        XEvent event;
        while (XPending(m_display) != 0)
            XNextEvent(m_display, &event);
    }

    // What a window manager's close box sends.
    void Close(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = m_protocols;
        event.xclient.format = 32;
        event.xclient.data.l[0] = static_cast<long>(m_deleteWindow);
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XFlush(m_display);
    }

    void WaitForExit(pid_t pid, const std::string& program)
    {
        const int status = WaitForEnd(pid, m_options.timeoutMs, program);
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
            Fail(program + " did not exit with status 0");
    }

    const Options& m_options;
    pid_t m_serverPid = 0;
    Display* m_display = nullptr;
    Window m_root = None;
    int m_damageEvent = 0;
    Atom m_protocols = None;
    Atom m_deleteWindow = None;
};

// CLOCK_REALTIME in microseconds, the clock of libwayland's protocol log.
uint64_t RealtimeMicroseconds()
{
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    return static_cast<uint64_t>(now.tv_sec) * 1000000u +
           static_cast<uint64_t>(now.tv_nsec) / 1000u;
}

// The path of the compositor's socket, as libwayland finds it.
std::string WaylandSocketPath()
{
    const char* name = std::getenv("WAYLAND_DISPLAY");
    if (!name || !*name)
        Fail("no WAYLAND_DISPLAY");
    if (name[0] == '/')
        return name;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (!runtime)
        Fail("no XDG_RUNTIME_DIR for the Wayland socket");
    return std::string(runtime) + "/" + name;
}

// The compositor's process: the peer of a connection to its socket, which
// is closed again before a word is said.
pid_t CompositorPid()
{
    const std::string path = WaylandSocketPath();
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof(address.sun_path))
        Fail("Wayland socket path too long: " + path);
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    ucred peer{};
    socklen_t size = sizeof(peer);
    if (fd < 0 ||
        connect(fd, reinterpret_cast<const sockaddr*>(&address),
                sizeof(address)) != 0 ||
        getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) != 0)
        Fail("cannot reach the Wayland compositor at " + path);
    close(fd);
    return peer.pid;
}

// Follows one program's Wayland protocol log, line by line, to its top-level
// surface's first frame: the first commit after a buffer was attached (the
// commit that gives the surface its role carries none), and the done event
// of the frame callback asked for with it.
class ProtocolLog
{
public:
    struct Times
    {
        double toplevelMs = -1;
        double committedMs = -1;
        double shownMs = -1;
    };

    explicit ProtocolLog(uint64_t start) : m_start(start) {}

    // One line of the program's stderr; true when it was a protocol line.
    bool Read(std::string line, bool verbose)
    {
        // Colours, should a terminal setting ask for them.
        static const std::regex colour("\x1b\\[[0-9;]*m");
        if (line.find('\x1b') != std::string::npos)
            line = std::regex_replace(line, colour, "");
        // libwayland up to 1.23 stamps a line with the realtime clock's
        // microseconds modulo 2^32, as milliseconds: "[1234567.890]"; 1.26
        // with the time of day in UTC: "[07:33:38.832653]". Objects are
        // interface@id up to 1.22 and interface#id from 1.23, which may also
        // put the queue's name before the message.
        static const std::regex counter(R"(^\[\s*(\d+)\.(\d{3})\] )");
        static const std::regex clock(
            R"(^\[(\d{2}):(\d{2}):(\d{2})\.(\d{6})\] )");
        std::smatch match;
        uint64_t elapsed = 0;
        if (std::regex_search(line, match, counter))
        {
            const uint64_t at =
                std::stoull(match[1]) * 1000u + std::stoull(match[2]);
            elapsed = (at - m_start) % (uint64_t{1} << 32);
        }
        else if (std::regex_search(line, match, clock))
        {
            const uint64_t day = 86400000000u;
            const uint64_t at =
                ((std::stoull(match[1]) * 60 + std::stoull(match[2])) * 60 +
                 std::stoull(match[3])) *
                    1000000u +
                std::stoull(match[4]);
            elapsed = (at + day - m_start % day) % day;
        }
        else
            return false;
        const double ms = static_cast<double>(elapsed) / 1000.0;
        const bool request = line.find(" -> ") != std::string::npos;
        if (request)
            ReadRequest(line, ms, verbose);
        else if (m_times.committedMs >= 0 && m_times.shownMs < 0)
        {
            static const std::regex done(R"(wl_callback[@#](\d+)\.done\()");
            if (std::regex_search(line, match, done) &&
                match[1] == m_frameCallback)
            {
                m_times.shownMs = ms;
                Trace(verbose, ms, "frame shown", line);
            }
        }
        return true;
    }

    const Times& Get() const { return m_times; }
    // Whether the first frame came with a frame callback to wait for.
    bool AwaitsFrameCallback() const { return !m_frameCallback.empty(); }

private:
    void ReadRequest(const std::string& line, double ms, bool verbose)
    {
        static const std::regex role(
            R"(get_xdg_surface\(new id xdg_surface[@#](\d+), wl_surface[@#](\d+)\))");
        static const std::regex toplevel(
            R"(xdg_surface[@#](\d+)\.get_toplevel\()");
        static const std::regex surface(
            R"(-> wl_surface[@#](\d+)\.(attach|frame|commit)\(([^,)]*))");
        static const std::regex callback(R"(wl_callback[@#](\d+))");
        std::smatch match;
        if (std::regex_search(line, match, role))
            m_xdgSurfaces[match[1]] = match[2];
        else if (m_toplevel.empty() &&
                 std::regex_search(line, match, toplevel) &&
                 m_xdgSurfaces.count(match[1]) != 0)
        {
            m_toplevel = m_xdgSurfaces[match[1]];
            m_times.toplevelMs = ms;
            Trace(verbose, ms, "toplevel", line);
        }
        else if (!m_toplevel.empty() && m_times.committedMs < 0 &&
                 std::regex_search(line, match, surface) &&
                 match[1] == m_toplevel)
        {
            const std::string what = match[2];
            const std::string argument = match[3];
            if (what == "attach")
                m_attached = argument != "nil";
            else if (what == "frame" &&
                     std::regex_search(argument, match, callback))
                m_frameCallback = match[1];
            else if (what == "commit" && m_attached)
            {
                m_times.committedMs = ms;
                Trace(verbose, ms, "first frame", line);
            }
            else if (what == "commit")
                m_frameCallback.clear(); // asked for a frame without a buffer
        }
    }

    static void Trace(bool verbose, double ms, const char* what,
                      const std::string& line)
    {
        if (verbose)
            std::printf("  %8.2f ms  %-12s %s\n", ms, what, line.c_str());
    }

    uint64_t m_start; // realtime microseconds at the launch
    Times m_times;
    std::map<std::string, std::string> m_xdgSurfaces; // xdg_surface: wl_surface
    std::string m_toplevel;                           // its wl_surface
    bool m_attached = false;
    std::string m_frameCallback;
};

// Reads a program's stderr by lines, passing on to ours whatever is not its
// protocol log.
class LineReader
{
public:
    explicit LineReader(int fd) : m_fd(fd) {}

    // Waits for the next line until the deadline. False at the deadline or
    // at the end of the stream (then Ended() is true).
    bool Next(std::string& line, Clock::time_point deadline)
    {
        for (;;)
        {
            const auto newline = m_buffer.find('\n');
            if (newline != std::string::npos)
            {
                line = m_buffer.substr(0, newline);
                m_buffer.erase(0, newline + 1);
                return true;
            }
            if (m_ended)
                return false;
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(
                    deadline - Clock::now());
            if (left.count() < 0)
                return false;
            pollfd fd = {m_fd, POLLIN, 0};
            if (poll(&fd, 1, static_cast<int>(left.count()) + 1) <= 0)
                continue;
            char chunk[65536];
            const ssize_t got = read(m_fd, chunk, sizeof(chunk));
            if (got <= 0)
            {
                m_ended = true;
                if (!m_buffer.empty())
                    m_buffer += '\n';
            }
            else
                m_buffer.append(chunk, static_cast<size_t>(got));
        }
    }

    bool Ended() const { return m_ended; }

private:
    int m_fd;
    std::string m_buffer;
    bool m_ended = false;
};

class WaylandLauncher : public Launcher
{
public:
    explicit WaylandLauncher(const Options& options)
        : m_options(options), m_compositorPid(CompositorPid())
    {
        for (char** entry = environ; *entry; ++entry)
            if (std::strncmp(*entry, "WAYLAND_DEBUG=", 14) != 0)
                m_environment.emplace_back(*entry);
        m_environment.emplace_back("WAYLAND_DEBUG=client");
    }

    std::string Describe() const override
    {
        const std::string comm =
            ReadFile("/proc/" + std::to_string(m_compositorPid) + "/comm");
        return "Wayland compositor " + comm.substr(0, comm.find('\n')) +
               " at " + WaylandSocketPath();
    }

    Sample Run(const std::string& program) override
    {
        std::vector<std::string> words = m_options.prefix;
        words.push_back(program);
        std::vector<char*> argv;
        for (auto& word : words)
            argv.push_back(word.data());
        argv.push_back(nullptr);
        std::vector<char*> envp;
        for (auto& entry : m_environment)
            envp.push_back(entry.data());
        envp.push_back(nullptr);

        int pipeFds[2];
        if (pipe2(pipeFds, O_CLOEXEC) != 0)
            Fail("cannot make a pipe");
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_adddup2(&actions, pipeFds[1], STDERR_FILENO);

        const double serverCpuBefore = CpuMilliseconds(m_compositorPid);
        const Clock::time_point start = Clock::now();
        const uint64_t stamp = RealtimeMicroseconds();
        pid_t pid = 0;
        const int spawned = posix_spawnp(&pid, argv[0], &actions, nullptr,
                                         argv.data(), envp.data());
        posix_spawn_file_actions_destroy(&actions);
        close(pipeFds[1]);
        if (spawned != 0)
            Fail("cannot start " + program);

        ProtocolLog log(stamp);
        LineReader reader(pipeFds[0]);
        Sample sample;
        const Clock::time_point deadline =
            start + std::chrono::milliseconds(m_options.timeoutMs);
        std::string line;
        while (log.Get().shownMs < 0)
        {
            if (!reader.Next(line, deadline))
            {
                close(pipeFds[0]);
                KillAndFail(pid,
                            program + (reader.Ended()
                                           ? " ended before its first frame"
                                           : " showed no frame within the "
                                             "time-out"));
            }
            const bool committed = log.Get().committedMs >= 0;
            if (!log.Read(line, m_options.verbose))
                std::fprintf(stderr, "%s\n", line.c_str());
            if (!committed && log.Get().committedMs >= 0)
            {
                if (!log.AwaitsFrameCallback())
                {
                    close(pipeFds[0]);
                    KillAndFail(pid, program + " committed its first frame "
                                               "without a frame callback");
                }
                sample.cpuMs = CpuMilliseconds(pid);
                sample.serverCpuMs =
                    CpuMilliseconds(m_compositorPid) - serverCpuBefore;
            }
        }
        sample.mapMs = log.Get().toplevelMs;
        sample.paintMs = log.Get().committedMs;
        sample.shownMs = log.Get().shownMs;

        // Let the window settle, reading on so that the program never waits
        // on a full pipe.
        const Clock::time_point settled =
            Clock::now() + std::chrono::milliseconds(m_options.settleMs);
        while (reader.Next(line, settled))
            if (!log.Read(line, false))
                std::fprintf(stderr, "%s\n", line.c_str());

        const std::string rollup =
            ReadFile("/proc/" + std::to_string(pid) + "/smaps_rollup");
        sample.pssKiB = RollupKiB(rollup, "Pss");
        sample.ussKiB = RollupKiB(rollup, "Private_Clean") +
                        RollupKiB(rollup, "Private_Dirty");
        sample.libraries = CountSharedLibraries(pid);

        kill(pid, SIGTERM);
        const Clock::time_point ended =
            Clock::now() + std::chrono::milliseconds(m_options.timeoutMs);
        while (reader.Next(line, ended))
            if (!log.Read(line, false))
                std::fprintf(stderr, "%s\n", line.c_str());
        close(pipeFds[0]);
        const int status = WaitForEnd(pid, m_options.timeoutMs, program);
        if (!(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) &&
            !(WIFEXITED(status) && WEXITSTATUS(status) == 0))
            Fail(program + " did not end cleanly on SIGTERM");
        return sample;
    }

private:
    const Options& m_options;
    pid_t m_compositorPid;
    std::vector<std::string> m_environment; // ours, plus the protocol log
};

double Median(std::vector<double> values)
{
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 != 0 ? values[n / 2] : (values[n / 2 - 1] + values[n / 2]) / 2;
}

struct Metric
{
    const char* name;
    const char* unit;
    double Sample::*field;
};

const std::vector<Metric> kX11Metrics = {
    {"exec to first map", "ms", &Sample::mapMs},
    {"exec to first paint", "ms", &Sample::paintMs},
    {"CPU time to first paint, all threads", "ms", &Sample::cpuMs},
    {"X server CPU time to first paint", "ms", &Sample::serverCpuMs},
    {"USS after start", "KiB", &Sample::ussKiB},
    {"PSS after start", "KiB", &Sample::pssKiB},
    {"shared libraries", "", &Sample::libraries},
};

const std::vector<Metric> kWaylandMetrics = {
    {"exec to top-level role", "ms", &Sample::mapMs},
    {"exec to first frame committed", "ms", &Sample::paintMs},
    {"exec to first frame shown (frame callback)", "ms", &Sample::shownMs},
    {"CPU time to first frame, all threads", "ms", &Sample::cpuMs},
    {"compositor CPU time to first frame", "ms", &Sample::serverCpuMs},
    {"USS after start", "KiB", &Sample::ussKiB},
    {"PSS after start", "KiB", &Sample::pssKiB},
    {"shared libraries", "", &Sample::libraries},
};

std::vector<double> Values(const std::vector<Sample>& samples,
                           double Sample::*field)
{
    std::vector<double> values;
    for (const Sample& s : samples)
        values.push_back(s.*field);
    return values;
}

std::string BaseName(const std::string& path)
{
    const auto slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

void Report(const Options& options, const Launcher& launcher,
            const std::vector<Metric>& metrics,
            const std::vector<std::vector<Sample>>& samples)
{
    std::printf("%s\n", launcher.Describe().c_str());
    std::printf("%d interleaved rounds after %d warm-up rounds, settle %d ms\n",
                options.rounds, options.warmup, options.settleMs);
    for (const Metric& metric : metrics)
    {
        std::printf("\n%s%s%s%s\n", metric.name, *metric.unit ? " (" : "",
                    metric.unit, *metric.unit ? ")" : "");
        for (size_t p = 0; p < options.programs.size(); ++p)
        {
            const auto values = Values(samples[p], metric.field);
            std::printf("  %-24s median %9.2f   range %9.2f - %9.2f\n",
                        BaseName(options.programs[p]).c_str(), Median(values),
                        *std::min_element(values.begin(), values.end()),
                        *std::max_element(values.begin(), values.end()));
        }
        const double first = Median(Values(samples[0], metric.field));
        for (size_t p = 1; p < options.programs.size(); ++p)
        {
            // Rounds are paired, so the median of the per-round ratios is
            // less shaken by a slow spell of the machine.
            std::vector<double> ratios;
            for (int r = 0; r < options.rounds; ++r)
                ratios.push_back(
                    samples[0][static_cast<size_t>(r)].*metric.field /
                    (samples[p][static_cast<size_t>(r)].*metric.field));
            std::printf("  ratio %s / %s: %.3f (of medians), %.3f (median of "
                        "round ratios)\n",
                        BaseName(options.programs[0]).c_str(),
                        BaseName(options.programs[p]).c_str(),
                        first / Median(Values(samples[p], metric.field)),
                        Median(ratios));
        }
    }
}

Options ParseOptions(int argc, char** argv)
{
    Options options;
    for (int i = 1; i < argc; ++i)
    {
        const std::string arg = argv[i];
        const auto number = [&]()
        {
            if (i + 1 >= argc)
                Fail(arg + " needs a number");
            return std::atoi(argv[++i]);
        };
        if (arg == "--rounds")
            options.rounds = number();
        else if (arg == "--warmup")
            options.warmup = number();
        else if (arg == "--settle-ms")
            options.settleMs = number();
        else if (arg == "--timeout-ms")
            options.timeoutMs = number();
        else if (arg == "--prefix")
        {
            if (i + 1 >= argc)
                Fail("--prefix needs a command");
            std::istringstream words(argv[++i]);
            std::string word;
            while (words >> word)
                options.prefix.push_back(word);
        }
        else if (arg == "--no-at-bridge")
            options.noAtBridge = true;
        else if (arg == "--verbose")
            options.verbose = true;
        else if (arg.rfind("--", 0) == 0)
            Fail("unknown option " + arg);
        else
            options.programs.push_back(arg);
    }
    if (options.programs.empty() || options.rounds < 1 || options.warmup < 0)
        Fail("usage: startup_bench [--rounds N] [--warmup N] [--settle-ms N] "
             "[--timeout-ms N] [--no-at-bridge] [--verbose] [--prefix "
             "\"COMMAND WORDS\"] PROGRAM [PROGRAM...]");
    return options;
}

} // namespace

int main(int argc, char** argv)
{
    const Options options = ParseOptions(argc, argv);
    // Without a bus of the caller's, each program would start one through X
    // that outlives it.
    if (!std::getenv("DBUS_SESSION_BUS_ADDRESS"))
        Fail("no session bus: run under scripts/on-display.sh");
    if (options.noAtBridge)
        setenv("NO_AT_BRIDGE", "1", 1);
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const bool onWayland = wayland && *wayland;
    std::unique_ptr<Launcher> launcher;
    if (onWayland)
        launcher = std::make_unique<WaylandLauncher>(options);
    else
        launcher = std::make_unique<X11Launcher>(options);

    const size_t count = options.programs.size();
    std::vector<std::vector<Sample>> samples(count);
    for (int round = -options.warmup; round < options.rounds; ++round)
    {
        // Alternate the order each round so neither program always follows
        // the same one.
        for (size_t k = 0; k < count; ++k)
        {
            const size_t p = (round % 2 == 0) ? k : count - 1 - k;
            if (options.verbose)
                std::printf("round %d: %s\n", round,
                            options.programs[p].c_str());
            const Sample sample = launcher->Run(options.programs[p]);
            if (round >= 0)
                samples[p].push_back(sample);
        }
    }
    Report(options, *launcher, onWayland ? kWaylandMetrics : kX11Metrics,
           samples);
    return 0;
}
