// The built program started as a user starts it, watched and driven through
// the X server: its window, its arguments, and the two ways it ends.
#include "gtk_complaints.h"
#include "no_display.h"
#include "x_keys.h"

#include <gtest/gtest.h>

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>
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
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

extern char** environ;

namespace
{

using Clock = std::chrono::steady_clock;

// Polls `done` every few milliseconds until it holds or `timeout` passes.
bool PollUntil(const std::function<bool()>& done,
               std::chrono::milliseconds timeout = std::chrono::seconds(10))
{
    const auto deadline = Clock::now() + timeout;
    while (!done())
    {
        if (Clock::now() > deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path);
    return std::string(std::istreambuf_iterator<char>(in), {});
}

// The running program, with its output kept in files; killed if a test
// leaves it running.
class Program
{
public:
    explicit Program(const std::vector<std::string>& args)
    {
        char out[] = "/tmp/tallywick-app-test-XXXXXX";
        if (!mkdtemp(out))
        {
            ADD_FAILURE() << "mkdtemp: " << std::strerror(errno);
            return;
        }
        m_outputDir = out;
        posix_spawn_file_actions_t files;
        posix_spawn_file_actions_init(&files);
        posix_spawn_file_actions_addopen(&files, 1, StdoutPath().c_str(),
                                         O_WRONLY | O_CREAT, 0600);
        posix_spawn_file_actions_addopen(&files, 2, StderrPath().c_str(),
                                         O_WRONLY | O_CREAT, 0600);
        std::vector<char*> argv{const_cast<char*>(TALLYWICK_EXECUTABLE)};
        for (const std::string& arg : args)
            argv.push_back(const_cast<char*>(arg.c_str()));
        argv.push_back(nullptr);
        if (posix_spawn(&m_pid, TALLYWICK_EXECUTABLE, &files, nullptr,
                        argv.data(), environ) != 0)
            m_pid = -1;
        posix_spawn_file_actions_destroy(&files);
    }

    ~Program()
    {
        if (m_pid > 0 && !m_status)
        {
            kill(m_pid, SIGKILL);
            waitpid(m_pid, nullptr, 0);
        }
        if (m_outputDir.empty())
            return;
        std::remove(StdoutPath().c_str());
        std::remove(StderrPath().c_str());
        rmdir(m_outputDir.c_str());
    }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    pid_t Pid() const { return m_pid; }

    bool HasEnded()
    {
        int status = 0;
        if (!m_status && m_pid > 0 && waitpid(m_pid, &status, WNOHANG) == m_pid)
            m_status = status;
        return m_status.has_value();
    }

    // The exit status once it has ended by itself within the time allowed.
    std::optional<int> ExitStatus()
    {
        if (!PollUntil([this] { return HasEnded(); }))
            return std::nullopt;
        if (!WIFEXITED(*m_status))
            return -1;
        return WEXITSTATUS(*m_status);
    }

    std::string Stdout() const { return ReadFile(StdoutPath()); }
    std::string Stderr() const { return ReadFile(StderrPath()); }

private:
    std::string StdoutPath() const { return m_outputDir + "/stdout"; }
    std::string StderrPath() const { return m_outputDir + "/stderr"; }

    pid_t m_pid = -1;
    std::optional<int> m_status;
    std::string m_outputDir;
};

struct Geometry
{
    int x;
    int y;
    unsigned width;
    unsigned height;

    bool operator==(const Geometry& other) const
    {
        return x == other.x && y == other.y && width == other.width &&
               height == other.height;
    }
};

void PrintTo(const Geometry& g, std::ostream* os)
{
    *os << g.width << "x" << g.height << " at (" << g.x << ", " << g.y << ")";
}

const std::string kAbout = "About Tallywick";

// A window can vanish between two requests; that is not an error here.
int IgnoreXErrors(Display*, XErrorEvent*) { return 0; }

class ProgramTest : public ::testing::Test
{
protected:
    void SetUp() override
    {
        if (const char* reason = NoDisplayReason(true))
            GTEST_SKIP() << reason;
        m_display = XOpenDisplay(nullptr);
        ASSERT_NE(m_display, nullptr) << "no X display";
        XSetErrorHandler(IgnoreXErrors);
    }

    void TearDown() override
    {
        if (m_display)
            XCloseDisplay(m_display);
    }

    Atom AtomNamed(const char* name)
    {
        return XInternAtom(m_display, name, False);
    }

    // The mapped top-level windows that belong to `pid`: children of the
    // root, or under a window manager children of its frames.
    std::vector<Window> WindowsOf(pid_t pid)
    {
        std::vector<Window> found;
        XSync(m_display, False);
        AddWindowsOf(pid, XDefaultRootWindow(m_display), 0, found);
        return found;
    }

    void AddWindowsOf(pid_t pid, Window parent, int depth,
                      std::vector<Window>& found)
    {
        Window root = 0;
        Window grandparent = 0;
        Window* children = nullptr;
        unsigned count = 0;
        if (!XQueryTree(m_display, parent, &root, &grandparent, &children,
                        &count))
            return;
        for (unsigned i = 0; i < count; ++i)
        {
            XWindowAttributes attributes;
            if (!XGetWindowAttributes(m_display, children[i], &attributes) ||
                attributes.map_state != IsViewable)
                continue;
            if (PidOf(children[i]) == pid)
                found.push_back(children[i]);
            else if (depth < 3)
                AddWindowsOf(pid, children[i], depth + 1, found);
        }
        if (children)
            XFree(children);
    }

    std::optional<pid_t> PidOf(Window window)
    {
        const auto pid =
            ReadXProperty32(m_display, window, "_NET_WM_PID", XA_CARDINAL, 1);
        if (!pid || pid->size() != 1)
            return std::nullopt;
        return static_cast<pid_t>(pid->front());
    }

    // The program's one window, once it is on screen.
    Window WaitForWindow(Program& program)
    {
        Window window = 0;
        PollUntil(
            [&]
            {
                const std::vector<Window> windows = WindowsOf(program.Pid());
                if (!windows.empty())
                    window = windows.front();
                return window != 0 || program.HasEnded();
            });
        return window;
    }

    Geometry GeometryOf(Window window)
    {
        Window root = 0;
        Geometry g{};
        unsigned border = 0;
        unsigned depth = 0;
        XGetGeometry(m_display, window, &root, &g.x, &g.y, &g.width, &g.height,
                     &border, &depth);
        return g;
    }

    std::string TitleOf(Window window)
    {
        char* name = nullptr;
        std::string title;
        if (XFetchName(m_display, window, &name) && name)
        {
            title = name;
            XFree(name);
        }
        return title;
    }

    // What a window manager sends when the user clicks the close box.
    void RequestClose(Window window)
    {
        XEvent event{};
        event.xclient.type = ClientMessage;
        event.xclient.window = window;
        event.xclient.message_type = AtomNamed("WM_PROTOCOLS");
        event.xclient.format = 32;
        event.xclient.data.l[0] =
            static_cast<long>(AtomNamed("WM_DELETE_WINDOW"));
        event.xclient.data.l[1] = CurrentTime;
        XSendEvent(m_display, window, False, NoEventMask, &event);
        XSync(m_display, False);
    }

    void PressKeys(const std::vector<KeySym>& keys)
    {
        for (KeySym key : keys)
        {
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key), True,
                              CurrentTime);
            XTestFakeKeyEvent(m_display, XKeysymToKeycode(m_display, key),
                              False, CurrentTime);
        }
        XSync(m_display, False);
    }

    // Presses `key` while `modifier` is held down.
    void PressWith(KeySym modifier, KeySym key)
    {
        ::PressWith(m_display, {modifier}, key);
    }

    void PressAltX() { PressWith(XK_Alt_L, XK_x); }

    // The program's mapped top-level windows with this title.
    size_t WindowsTitled(pid_t pid, const std::string& title)
    {
        size_t count = 0;
        for (Window window : WindowsOf(pid))
            count += TitleOf(window) == title;
        return count;
    }

    Display* m_display = nullptr;
};

TEST_F(ProgramTest, IgnoresItsArguments)
{
    Program plain({});
    const Window plainWindow = WaitForWindow(plain);
    ASSERT_NE(plainWindow, 0u) << "no window appeared";
    const Geometry expected = GeometryOf(plainWindow);
    EXPECT_EQ(expected.x, 50);
    EXPECT_EQ(expected.y, 50);
    EXPECT_NE(expected.width, 550u);
    EXPECT_NE(expected.height, 570u);
    EXPECT_EQ(TitleOf(plainWindow), "Tallywick");
    RequestClose(plainWindow);
    EXPECT_EQ(plain.ExitStatus(), 0);

    const std::vector<std::vector<std::string>> argumentLists = {
        {"--help", "-x", "foo"},
        {"-h"},
        {"--version"},
        {"42", "/no/such/file"},
    };
    for (const std::vector<std::string>& args : argumentLists)
    {
        std::ostringstream trace;
        for (const std::string& arg : args)
            trace << arg << " ";
        SCOPED_TRACE(trace.str());

        Program program(args);
        const Window window = WaitForWindow(program);
        ASSERT_NE(window, 0u)
            << "no window appeared; stderr: " << program.Stderr();
        EXPECT_EQ(GeometryOf(window), expected);
        EXPECT_EQ(TitleOf(window), "Tallywick");
        // Nothing to wait for: a message about the arguments would show
        // within this time, and none may come.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(WindowsOf(program.Pid()).size(), 1u);
        EXPECT_FALSE(program.HasEnded());
        EXPECT_EQ(program.Stdout(), "");

        RequestClose(window);
        EXPECT_EQ(program.ExitStatus(), 0);
    }
}

TEST_F(ProgramTest, AltXEndsItWithStatusZero)
{
    Program program({});
    const Window window = WaitForWindow(program);
    ASSERT_NE(window, 0u) << "no window appeared";
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    // Whatever the fields hold.
    PressKeys({XK_1, XK_2});
    PressAltX();
    EXPECT_EQ(program.ExitStatus(), 0);
    EXPECT_EQ(GtkComplaints(program.Stderr()), "");
}

// The About box keeps its keys: Ctrl+A there opens no second box, and Enter
// closes it.
TEST_F(ProgramTest, CtrlAWhileTheAboutBoxIsOpenOpensNoOther)
{
    Program program({});
    const Window window = WaitForWindow(program);
    ASSERT_NE(window, 0u) << "no window appeared";
    XSetInputFocus(m_display, window, RevertToPointerRoot, CurrentTime);
    PressWith(XK_Control_L, XK_a);
    ASSERT_TRUE(
        PollUntil([&] { return WindowsTitled(program.Pid(), kAbout) == 1; }))
        << "Ctrl+A opened no About box";

    PressWith(XK_Control_L, XK_a);
    // Nothing to wait for: a second box would be up within this time.
    std::this_thread::sleep_for(std::chrono::milliseconds(500));
    EXPECT_EQ(WindowsTitled(program.Pid(), kAbout), 1u);

    PressKeys({XK_Return});
    EXPECT_TRUE(
        PollUntil([&] { return WindowsTitled(program.Pid(), kAbout) == 0; }))
        << "Enter did not close the About box";
    PressAltX();
    EXPECT_EQ(program.ExitStatus(), 0);
}

TEST_F(ProgramTest, ClosingTheWindowEndsItWithStatusZero)
{
    Program program({});
    const Window window = WaitForWindow(program);
    ASSERT_NE(window, 0u) << "no window appeared";
    Atom* protocols = nullptr;
    int count = 0;
    bool acceptsClose = false;
    if (XGetWMProtocols(m_display, window, &protocols, &count))
    {
        for (int i = 0; i < count; ++i)
            acceptsClose |= protocols[i] == AtomNamed("WM_DELETE_WINDOW");
        XFree(protocols);
    }
    EXPECT_TRUE(acceptsClose);

    RequestClose(window);
    EXPECT_EQ(program.ExitStatus(), 0);
    EXPECT_EQ(GtkComplaints(program.Stderr()), "");
}

} // namespace
