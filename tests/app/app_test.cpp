// The built program started as a user starts it, watched and driven through
// the X server: its window, its arguments, and the two ways it ends.
#include "gtk_complaints.h"
#include "no_display.h"
#include "program_runner.h"
#include "x_keys.h"

#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/XTest.h>
#include <X11/keysym.h>

#include <chrono>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

namespace
{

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
        for (Window window : WindowsOf(m_display, pid))
            count += TitleOf(window) == title;
        return count;
    }

    Display* m_display = nullptr;
};

TEST_F(ProgramTest, IgnoresItsArguments)
{
    RunningProgram plain;
    const Window plainWindow = WaitForWindow(m_display, plain);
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

        RunningProgram program(args);
        const Window window = WaitForWindow(m_display, program);
        ASSERT_NE(window, 0u)
            << "no window appeared; stderr: " << program.Stderr();
        EXPECT_EQ(GeometryOf(window), expected);
        EXPECT_EQ(TitleOf(window), "Tallywick");
        // Nothing to wait for: a message about the arguments would show
        // within this time, and none may come.
        std::this_thread::sleep_for(std::chrono::milliseconds(200));
        EXPECT_EQ(WindowsOf(m_display, program.Pid()).size(), 1u);
        EXPECT_FALSE(program.HasEnded());
        EXPECT_EQ(program.Stdout(), "");

        RequestClose(window);
        EXPECT_EQ(program.ExitStatus(), 0);
    }
}

TEST_F(ProgramTest, AltXEndsItWithStatusZero)
{
    RunningProgram program;
    const Window window = WaitForWindow(m_display, program);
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
    RunningProgram program;
    const Window window = WaitForWindow(m_display, program);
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
    RunningProgram program;
    const Window window = WaitForWindow(m_display, program);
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
