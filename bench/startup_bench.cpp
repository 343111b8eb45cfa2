// Start-up benchmark: launches programs on the X display it is given, which
// must have no window manager, interleaved over many rounds, and times exec
// to the first map and the first paint of each one's top-level window from X
// events. Once the window has settled it reads the process's memory and
// mapped libraries, then closes the window and waits for the exit. Run it
// under scripts/on-display.sh, which gives it a private Xvfb and session bus.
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
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <map>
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
    double mapMs = 0;
    double paintMs = 0;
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

class Launcher
{
public:
    explicit Launcher(const Options& options) : m_options(options)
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

    ~Launcher() { XCloseDisplay(m_display); }

    Launcher(const Launcher&) = delete;
    Launcher& operator=(const Launcher&) = delete;

    Sample Run(const std::string& program)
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
        const int pidfd = static_cast<int>(syscall(SYS_pidfd_open, pid, 0));
        pollfd fd = {pidfd, POLLIN, 0};
        if (pidfd < 0 || poll(&fd, 1, m_options.timeoutMs) != 1)
        {
            kill(pid, SIGKILL);
            waitpid(pid, nullptr, 0);
            Fail(program + " did not exit when its window was closed");
        }
        close(pidfd);
        int status = 0;
        waitpid(pid, &status, 0);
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

const Metric kMetrics[] = {
    {"exec to first map", "ms", &Sample::mapMs},
    {"exec to first paint", "ms", &Sample::paintMs},
    {"CPU time to first paint, all threads", "ms", &Sample::cpuMs},
    {"X server CPU time to first paint", "ms", &Sample::serverCpuMs},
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

void Report(const Options& options,
            const std::vector<std::vector<Sample>>& samples)
{
    std::printf("%d interleaved rounds after %d warm-up rounds, settle %d ms\n",
                options.rounds, options.warmup, options.settleMs);
    for (const Metric& metric : kMetrics)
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
    Launcher launcher(options);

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
            const Sample sample = launcher.Run(options.programs[p]);
            if (round >= 0)
                samples[p].push_back(sample);
        }
    }
    Report(options, samples);
    return 0;
}
