// The main window as it opens on real desktops: under X11 window managers and
// Wayland compositors, with large fonts and scales, with other keyboard
// layouts; and the program itself as the desktop sees it. The desktop is
// chosen by scripts/on-display.sh; each test runs in a process and on a
// display of its own (tests/support/desktop_row.sh), since wx learns the size
// of the decorations once per process and only a process's first window opens
// the way the program's own does.
#include "gtk_complaints.h"
#include "gui_fixture.h"
#include "program_runner.h"
#include "x_keys.h"

#include <wx/button.h>
#include <wx/menu.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <atspi/atspi-constants.h>
#include <gio/gio.h>
#include <gtk/gtk.h>
#ifdef GDK_WINDOWING_X11
#include <gdk/gdkx.h>
#include <X11/XKBlib.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/XTest.h>
// After the X11 headers and gtest: it needs the former, and Xlib's None
// macro would break the latter.
#include "x_property.h"
#endif

#include <fcntl.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <functional>
#include <initializer_list>
#include <optional>
#include <ostream>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

namespace
{

// Everything written to stderr goes to a file from the start, so that the
// tests can read what GTK complained about. A child process copies the file
// to the real stderr once this process has ended, however it ended: GDK's
// _exit on an X error, a crash or an abort would otherwise take the reason
// with them. It learns of the end from a pipe whose only writer is this
// process, so the kernel closes it whatever happens.
std::FILE* g_stderrFile = nullptr;
int g_realStderr = -1;
int g_copierPipe = -1;
pid_t g_copier = -1;

// The whole of the file, read from its start whatever its offset.
std::string WholeFile(int fd)
{
    std::string text;
    char buffer[4096];
    for (off_t at = 0;;)
    {
        const ssize_t n = pread(fd, buffer, sizeof buffer, at);
        if (n <= 0)
            break;
        text.append(buffer, static_cast<size_t>(n));
        at += n;
    }
    return text;
}

void CaptureStderr()
{
    g_stderrFile = std::tmpfile();
    int ends[2];
    // Close-on-exec, so that no program the tests start holds it open.
    if (!g_stderrFile || pipe2(ends, O_CLOEXEC) != 0)
        return;
    std::fflush(stderr);
    const pid_t pid = fork();
    if (pid == 0)
    {
        close(ends[1]);
        close(0);
        close(1);
        // It ends as soon as the tests do, and copies what they printed when
        // they are interrupted as well.
        for (int sig : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
            signal(sig, SIG_IGN);
        char byte;
        while (read(ends[0], &byte, 1) < 0 && errno == EINTR)
        {
        }
        const std::string text = WholeFile(fileno(g_stderrFile));
        for (size_t done = 0; done < text.size();)
        {
            const ssize_t n = write(2, text.data() + done, text.size() - done);
            if (n < 0 && errno != EINTR)
                break;
            done += static_cast<size_t>(std::max<ssize_t>(n, 0));
        }
        _exit(0);
    }
    close(ends[0]);
    if (pid < 0)
    {
        close(ends[1]);
        return;
    }
    g_copier = pid;
    g_copierPipe = ends[1];
    g_realStderr = dup(2);
    dup2(fileno(g_stderrFile), 2);
}

std::string CapturedStderr()
{
    if (g_copier < 0)
        return "";
    std::fflush(stderr);
    return WholeFile(fileno(g_stderrFile));
}

// Has the copier copy the file now and waits for it; what is printed after
// goes straight to the real stderr.
void ReleaseStderr()
{
    if (g_copier < 0)
        return;
    std::fflush(stderr);
    close(g_copierPipe);
    while (waitpid(g_copier, nullptr, 0) < 0 && errno == EINTR)
    {
    }
    dup2(g_realStderr, 2);
    close(g_realStderr);
}

bool OnX11() { return wxGetDisplayInfo().type == wxDisplayX11; }

// GTK's own complaint when a window with its own title bar comes back from
// maximize on Wayland: GTK lays the window out once at the size the
// compositor asks for with the shadow still taken as nil, as when maximized,
// and its box gives the menu bar less than its minimum width whenever the
// window is less than the shadow wider than that. A plain GTK window of the
// same layout prints it as well (docs/desktops.md).
const char kGtkRestoreComplaint[] =
    "gtk_distribute_natural_allocation: assertion 'extra_space >= 0' failed";

size_t LinesWith(const std::string& text, const std::string& part)
{
    std::istringstream lines(text);
    size_t count = 0;
    for (std::string line; std::getline(lines, line);)
        count += line.find(part) != std::string::npos;
    return count;
}

// GTK's natural size for the widget, not the size wx asked of it.
wxSize NaturalSize(GtkWidget* widget)
{
    int width = 0;
    int height = 0;
    gtk_widget_get_size_request(widget, &width, &height);
    gtk_widget_set_size_request(widget, -1, -1);
    GtkRequisition natural{};
    gtk_widget_get_preferred_size(widget, nullptr, &natural);
    gtk_widget_set_size_request(widget, width, height);
    return {natural.width, natural.height};
}

// Where GTK has put the widget, in the coordinates of `area`.
wxRect AllocationIn(GtkWidget* widget, GtkWidget* area)
{
    GtkAllocation allocation{};
    gtk_widget_get_allocation(widget, &allocation);
    int x = 0;
    int y = 0;
    gtk_widget_translate_coordinates(widget, area, 0, 0, &x, &y);
    return {x, y, allocation.width, allocation.height};
}

#ifdef GDK_WINDOWING_X11
Display* XDisplay() { return GDK_DISPLAY_XDISPLAY(gdk_display_get_default()); }

Window XWindowOf(GtkWidget* toplevel)
{
    return GDK_WINDOW_XID(gtk_widget_get_window(toplevel));
}

std::optional<std::vector<long>> Property(Window window, const char* name,
                                          Atom type, long length)
{
    return ReadXProperty32(XDisplay(), window, name, type, length);
}

bool HasWindowManager()
{
    const auto check = Property(DefaultRootWindow(XDisplay()),
                                "_NET_SUPPORTING_WM_CHECK", XA_WINDOW, 1);
    return check && check->size() == 1;
}

// The window manager's decorations around the window (left, right, top,
// bottom), once it has told them.
std::optional<std::vector<long>> FrameExtents(GtkWidget* toplevel)
{
    auto extents =
        Property(XWindowOf(toplevel), "_NET_FRAME_EXTENTS", XA_CARDINAL, 4);
    if (extents && extents->size() != 4)
        extents.reset();
    return extents;
}

// The top-left corner of the window with its decorations, in GTK's logical
// pixels.
wxPoint OuterTopLeft(GtkWidget* toplevel)
{
    Display* display = XDisplay();
    int x = 0;
    int y = 0;
    Window child = 0;
    XTranslateCoordinates(display, XWindowOf(toplevel),
                          DefaultRootWindow(display), 0, 0, &x, &y, &child);
    if (const auto extents = FrameExtents(toplevel))
    {
        x -= static_cast<int>((*extents)[0]);
        y -= static_cast<int>((*extents)[2]);
    }
    const int scale = gtk_widget_get_scale_factor(toplevel);
    return {x / scale, y / scale};
}

// The key at a place on the keyboard, by its XKB name ("AC01" is where a US
// keyboard has A), whatever the layout makes of it.
KeyCode KeyAt(const char* name)
{
    Display* display = XDisplay();
    KeyCode found = 0;
    XkbDescPtr keyboard = XkbGetMap(display, 0, XkbUseCoreKbd);
    if (!keyboard)
        return found;
    if (XkbGetNames(display, XkbKeyNamesMask, keyboard) == Success)
    {
        for (int code = keyboard->min_key_code;
             code <= keyboard->max_key_code && !found; ++code)
        {
            if (std::strncmp(keyboard->names->keys[code].name, name,
                             XkbKeyNameLength) == 0)
                found = static_cast<KeyCode>(code);
        }
    }
    XkbFreeKeyboard(keyboard, 0, True);
    return found;
}

// Presses the keys at these places in order and releases them in reverse.
void PressKeysAt(std::initializer_list<const char*> names)
{
    Display* display = XDisplay();
    std::vector<KeyCode> codes;
    for (const char* name : names)
    {
        codes.push_back(KeyAt(name));
        ASSERT_NE(codes.back(), 0) << "no key " << name << " on this keyboard";
        // A Ctrl or Alt key that the server's map leaves out presses a
        // plain letter instead.
        if (std::strcmp(name, "LCTL") == 0 || std::strcmp(name, "LALT") == 0)
        {
            ASSERT_TRUE(SetsAModifier(display, codes.back(), name));
        }
    }
    for (KeyCode code : codes)
        XTestFakeKeyEvent(display, code, True, CurrentTime);
    for (auto code = codes.rbegin(); code != codes.rend(); ++code)
        XTestFakeKeyEvent(display, *code, False, CurrentTime);
    XSync(display, False);
}
#endif // GDK_WINDOWING_X11

// The window's size as the desktop has it: with the window manager's
// decorations on X11, with GTK's own title bar and shadow on Wayland.
wxSize OuterSize(GtkWidget* toplevel)
{
    GdkWindow* window = gtk_widget_get_window(toplevel);
    GdkRectangle frame{};
    gdk_window_get_frame_extents(window, &frame);
    return {frame.width, frame.height};
}

bool IsMaximized(GtkWidget* toplevel)
{
    GdkWindow* window = gtk_widget_get_window(toplevel);
    return window &&
           (gdk_window_get_state(window) & GDK_WINDOW_STATE_MAXIMIZED) != 0;
}

// What the settling waits for: where everything is.
struct Layout
{
    std::vector<wxRect> rects;
    wxSize client;
    wxPoint outer;
    bool extentsKnown = true;

    bool operator==(const Layout& other) const
    {
        return rects == other.rects && client == other.client &&
               outer == other.outer && extentsKnown == other.extentsKnown;
    }
};

// The main window on the desktop of the moment. Its checks of what GTK
// printed on stderr cover each whole test.
class DesktopTest : public FrameFixture
{
protected:
    void SetUp() override
    {
        m_stderrAtStart = CapturedStderr().size();
        FrameFixture::SetUp();
        if (HasFatalFailure() || IsSkipped())
            return;
        m_controls = ControlsInCreationOrder();
        WaitUntilSettled();
    }

    void TearDown() override
    {
        FrameFixture::TearDown();
        std::istringstream lines(
            GtkComplaints(CapturedStderr().substr(m_stderrAtStart)));
        std::string complaints;
        size_t tolerated = m_gtkOwnComplaints;
        for (std::string line; std::getline(lines, line);)
        {
            if (tolerated > 0 &&
                line.find(kGtkRestoreComplaint) != std::string::npos)
                --tolerated;
            else
                complaints += line + "\n";
        }
        EXPECT_EQ(complaints, "") << "GTK complained on stderr";
    }

    // The frame's client area, where the panel is.
    GtkWidget* ClientArea() const
    {
        return gtk_widget_get_parent(ConvertButton()->GetParent()->GetHandle());
    }

    Layout CurrentLayout() const
    {
        Layout layout;
        for (wxWindow* control : m_controls)
            layout.rects.push_back(
                AllocationIn(control->GetHandle(), ClientArea()));
        GtkAllocation client{};
        gtk_widget_get_allocation(ClientArea(), &client);
        layout.client = {client.width, client.height};
#ifdef GDK_WINDOWING_X11
        if (OnX11())
        {
            layout.outer = OuterTopLeft(Frame()->GetHandle());
            layout.extentsKnown =
                !HasWindowManager() || FrameExtents(Frame()->GetHandle());
        }
#endif
        return layout;
    }

    // Until the window manager has told the decorations and nothing moves
    // any more between two looks a tenth of a second apart; five seconds at
    // most.
    void WaitUntilSettled()
    {
        Layout last = CurrentLayout();
        WaitUntil(
            [&]
            {
                RunEventLoopFor(100);
                const Layout now = CurrentLayout();
                const bool settled = now.extentsKnown && now == last;
                last = now;
                return settled;
            });
    }

    // Every control at least as large as GTK would make it, inside the
    // client area, and none over another.
    void ExpectEveryControlWhole() const
    {
        GtkAllocation client{};
        gtk_widget_get_allocation(ClientArea(), &client);
        const wxRect clientRect(0, 0, client.width, client.height);
        std::vector<wxRect> rects;
        const char* const names[] = {
            "Decimal label", "Decimal field", "Hex label",     "Hex field",
            "Binary label",  "Binary field",  "Convert button"};
        for (size_t i = 0; i < m_controls.size(); ++i)
        {
            wxWindow* control = m_controls[i];
            SCOPED_TRACE(names[i]);
            const wxRect rect =
                AllocationIn(control->GetHandle(), ClientArea());
            const wxSize natural = NaturalSize(control->GetHandle());
            EXPECT_GE(rect.width, natural.x)
                << "allocated " << rect.width << "x" << rect.height
                << ", natural " << natural.x << "x" << natural.y;
            EXPECT_GE(rect.height, natural.y)
                << "allocated " << rect.width << "x" << rect.height
                << ", natural " << natural.x << "x" << natural.y;
            EXPECT_TRUE(clientRect.Contains(rect))
                << "at " << rect.x << "," << rect.y << " " << rect.width << "x"
                << rect.height << " in a client area of " << client.width << "x"
                << client.height;
            for (size_t other = 0; other < rects.size(); ++other)
            {
                EXPECT_FALSE(rects[other].Intersects(rect))
                    << "overlaps the " << names[other];
            }
            rects.push_back(rect);
        }
    }

    // Shows a plain GTK window beside the frame and waits until the desktop
    // has mapped and settled it.
    void ShowAndSettle(GtkWidget* plain)
    {
        gtk_widget_show_all(plain);
        WaitUntil(
            [&]
            {
                RunEventLoopFor(100);
                return gtk_widget_get_mapped(plain) != 0;
            });
        WaitUntilSettled();
    }

    // The window's outer size at first and after each of two maximize and
    // restore cycles, done through GTK as the title bar's button does; `step`
    // runs after each restore. Empty when nothing maximizes the window.
    std::vector<wxSize> SizesThroughCycles(GtkWidget* toplevel,
                                           const std::function<void()>& step)
    {
        std::vector<wxSize> sizes{OuterSize(toplevel)};
        for (int cycle = 1; cycle <= 2; ++cycle)
        {
            gtk_window_maximize(GTK_WINDOW(toplevel));
            if (!WaitUntil(
                    [&]
                    {
                        RunEventLoopFor(100);
                        return IsMaximized(toplevel) &&
                               OuterSize(toplevel) != sizes.front();
                    }))
                return {};
            WaitUntilSettled();
            gtk_window_unmaximize(GTK_WINDOW(toplevel));
            EXPECT_TRUE(WaitUntil(
                [&]
                {
                    RunEventLoopFor(100);
                    return !IsMaximized(toplevel);
                }))
                << "the window stayed maximized";
            WaitUntilSettled();
            sizes.push_back(OuterSize(toplevel));
            step();
        }
        return sizes;
    }

    // Takes GTK's complaint on the way back from maximize, which the frame
    // printed `frameLines` times, for GTK's own only if a plain GTK window of
    // the frame's layout (the title, the menu bar, an area of the client
    // size) prints it as often through the same cycles on this desktop; the
    // plain window's own lines are GTK's in any case.
    void TolerateWhatPlainGtkPrints(size_t frameLines, wxSize client)
    {
        GtkWidget* plain = gtk_window_new(GTK_WINDOW_TOPLEVEL);
        gtk_window_set_title(GTK_WINDOW(plain), "Tallywick");
        GtkWidget* box = gtk_box_new(GTK_ORIENTATION_VERTICAL, 0);
        GtkWidget* bar = gtk_menu_bar_new();
        const wxMenuBar* menus = Frame()->GetMenuBar();
        for (size_t i = 0; menus && i < menus->GetMenuCount(); ++i)
            gtk_menu_shell_append(GTK_MENU_SHELL(bar),
                                  gtk_menu_item_new_with_label(
                                      menus->GetMenuLabelText(i).utf8_str()));
        gtk_box_pack_start(GTK_BOX(box), bar, FALSE, FALSE, 0);
        GtkWidget* area = gtk_drawing_area_new();
        gtk_widget_set_size_request(area, client.x, client.y);
        gtk_box_pack_start(GTK_BOX(box), area, TRUE, TRUE, 0);
        gtk_container_add(GTK_CONTAINER(plain), box);
        ShowAndSettle(plain);
        const size_t at = CapturedStderr().size();
        SizesThroughCycles(plain, [] {});
        const size_t plainLines =
            LinesWith(CapturedStderr().substr(at), kGtkRestoreComplaint);
        gtk_widget_destroy(plain);
        std::printf("[ desktop  ] GTK's restore complaint: %zu from the "
                    "frame, %zu from a plain GTK window\n",
                    frameLines, plainLines);
        m_gtkOwnComplaints += plainLines;
        if (plainLines >= frameLines)
            m_gtkOwnComplaints += frameLines;
    }

    std::vector<wxWindow*> m_controls;

private:
    size_t m_stderrAtStart = 0;
    // Lines of GTK's restore complaint that are GTK's own.
    size_t m_gtkOwnComplaints = 0;
};

TEST_F(DesktopTest, ShowsEveryControlWholeInsideTheClientArea)
{
    const Layout layout = CurrentLayout();
    // The scale too: sizes here are in GTK's logical pixels at any scale.
    std::printf("[ desktop  ] client area %dx%d at scale %d\n", layout.client.x,
                layout.client.y,
                gtk_widget_get_scale_factor(Frame()->GetHandle()));
    // GTK takes the scale from the desktop, which a row must really set.
    if (const char* rowScale = std::getenv("TALLYWICK_ROW_SCALE"))
    {
        EXPECT_EQ(std::atoi(rowScale),
                  gtk_widget_get_scale_factor(Frame()->GetHandle()));
    }
    // So must its font, and a named family must be the one drawn: Pango
    // stands another in for a family the machine does not have.
    if (const char* rowFont = std::getenv("TALLYWICK_ROW_FONT"))
    {
        PangoContext* pango = gtk_widget_get_pango_context(
            GTK_WIDGET(Field(SourceField_Decimal)->GetHandle()));
        const PangoFontDescription* asked =
            pango_context_get_font_description(pango);
        gchar* askedName = pango_font_description_to_string(asked);
        PangoFont* font = pango_context_load_font(pango, asked);
        ASSERT_NE(nullptr, font);
        PangoFontDescription* drawn = pango_font_describe(font);
        const std::string family = pango_font_description_get_family(asked);
        std::printf("[ desktop  ] field font %s, drawn in %s\n", askedName,
                    pango_font_description_get_family(drawn));
        EXPECT_STREQ(rowFont, askedName);
        if (family != "Sans" && family != "Serif" && family != "Monospace")
        {
            EXPECT_EQ(family, pango_font_description_get_family(drawn));
        }
        pango_font_description_free(drawn);
        g_object_unref(font);
        g_free(askedName);
    }
    // The client area is what wx reports, and the panel fills it.
    EXPECT_EQ(wxSize(layout.client.x, layout.client.y),
              Frame()->GetClientSize());
    EXPECT_EQ(ConvertButton()->GetParent()->GetSize(),
              Frame()->GetClientSize());
    ExpectEveryControlWhole();
}

TEST_F(DesktopTest, OpensAt50By50WhereAPlainGtkWindowDoes)
{
#ifdef GDK_WINDOWING_X11
    if (!OnX11())
        GTEST_SKIP() << "Wayland gives a program no say in its position";
    const wxPoint tallywick = CurrentLayout().outer;
    std::printf("[ desktop  ] Tallywick's window at (%d, %d)\n", tallywick.x,
                tallywick.y);

    // A plain GTK window asking for the same place on the same desktop.
    GtkWidget* plain = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(plain), "Plain");
    gtk_window_set_default_size(GTK_WINDOW(plain), 200, 100);
    gtk_window_move(GTK_WINDOW(plain), 50, 50);
    gtk_widget_show(plain);
    std::optional<wxPoint> last;
    WaitUntil(
        [&]
        {
            RunEventLoopFor(100);
            if (!gtk_widget_get_mapped(plain) ||
                (HasWindowManager() && !FrameExtents(plain)))
                return false;
            const wxPoint now = OuterTopLeft(plain);
            const bool settled = last == now;
            last = now;
            return settled;
        });
    const wxPoint plainAt = OuterTopLeft(plain);
    gtk_widget_destroy(plain);
    std::printf("[ desktop  ] the plain GTK window at (%d, %d)\n", plainAt.x,
                plainAt.y);

    if (plainAt != wxPoint(50, 50))
        GTEST_SKIP() << "this desktop places windows itself";
    EXPECT_EQ(tallywick, wxPoint(50, 50));
#else
    GTEST_SKIP() << "positions are checked on X11";
#endif
}

TEST_F(DesktopTest, CannotBeShrunkOverItsControls)
{
    // A user resizes a Wayland window through the compositor alone, which
    // has no way in for a test.
    if (!OnX11())
        GTEST_SKIP() << "resizing is checked on X11";
    GtkWidget* toplevel = Frame()->GetHandle();
    // Half its size, asked by the program itself, through wx, and on X11
    // through the window manager too, as a user's drag or a pager asks. (wx
    // takes the decorations off the size it is given, which must leave some
    // room.)
    const wxSize half = Frame()->GetSize() / 2;
    const auto shrinkAndCheck = [&](const char* when)
    {
        SCOPED_TRACE(when);
        Frame()->SetSize(half);
        WaitUntilSettled();
        ExpectEveryControlWhole();
#ifdef GDK_WINDOWING_X11
        if (HasWindowManager())
        {
            Display* display = XDisplay();
            XResizeWindow(display, XWindowOf(toplevel),
                          static_cast<unsigned>(half.x),
                          static_cast<unsigned>(half.y));
            XSync(display, False);
            WaitUntilSettled();
            ExpectEveryControlWhole();
        }
#endif
    };
    shrinkAndCheck("at start");
    const char* const cycles[] = {"after one maximize and restore",
                                  "after two"};
    size_t cycle = 0;
    const std::vector<wxSize> sizes =
        SizesThroughCycles(toplevel, [&] { shrinkAndCheck(cycles[cycle++]); });
    if (sizes.empty())
        std::printf("[ desktop  ] nobody maximizes the window here\n");
}

TEST_F(DesktopTest, KeepsItsSizeThroughMaximizeAndRestore)
{
    const wxSize client = Frame()->GetClientSize();
    // What wx makes of it after each cycle.
    std::vector<wxSize> clients;
    const size_t at = CapturedStderr().size();
    const std::vector<wxSize> sizes =
        SizesThroughCycles(Frame()->GetHandle(),
                           [&]
                           {
                               clients.push_back(Frame()->GetClientSize());
                               ExpectEveryControlWhole();
                           });
    const size_t frameLines =
        LinesWith(CapturedStderr().substr(at), kGtkRestoreComplaint);
    if (frameLines > 0)
        TolerateWhatPlainGtkPrints(frameLines, client);
    if (sizes.empty())
        GTEST_SKIP() << "nobody maximizes the window here";
    std::printf("[ desktop  ] %dx%d at start, %dx%d after one maximize and "
                "restore, %dx%d after two (client %dx%d)\n",
                sizes[0].x, sizes[0].y, sizes[1].x, sizes[1].y, sizes[2].x,
                sizes[2].y, client.x, client.y);
    if (sizes[1] == sizes[0] && sizes[2] == sizes[0])
    {
        EXPECT_EQ(clients, (std::vector<wxSize>{client, client}));
        return;
    }

    // A plain GTK window on the same desktop, of about the same size.
    GtkWidget* plain = gtk_window_new(GTK_WINDOW_TOPLEVEL);
    gtk_window_set_title(GTK_WINDOW(plain), "Plain");
    GtkWidget* content = gtk_label_new("content");
    gtk_widget_set_size_request(content, client.x, client.y);
    gtk_container_add(GTK_CONTAINER(plain), content);
    ShowAndSettle(plain);
    const std::vector<wxSize> plainSizes = SizesThroughCycles(plain, [] {});
    gtk_widget_destroy(plain);
    if (plainSizes.size() == 3 &&
        (plainSizes[1] != plainSizes[0] || plainSizes[2] != plainSizes[0]))
        GTEST_SKIP() << "this desktop does not keep a plain GTK window's size "
                        "either: "
                     << plainSizes[0].x << "x" << plainSizes[0].y << ", then "
                     << plainSizes[1].x << "x" << plainSizes[1].y << ", then "
                     << plainSizes[2].x << "x" << plainSizes[2].y;
    EXPECT_EQ(sizes[1], sizes[0]) << "after one cycle";
    EXPECT_EQ(sizes[2], sizes[0]) << "after two cycles";
    EXPECT_EQ(clients, (std::vector<wxSize>{client, client}));
}

// The title label in GTK's own title bar (client-side decorations), or
// nothing when the window manager draws the title.
GtkLabel* TitleBarLabel(GtkWidget* widget)
{
    if (GTK_IS_LABEL(widget))
        return std::strcmp(gtk_label_get_text(GTK_LABEL(widget)), "Tallywick")
                   ? nullptr
                   : GTK_LABEL(widget);
    GtkLabel* found = nullptr;
    if (GTK_IS_CONTAINER(widget))
    {
        // Internal children too: the title bar is one of the window's.
        gtk_container_forall(
            GTK_CONTAINER(widget),
            [](GtkWidget* child, gpointer data)
            {
                auto* result = static_cast<GtkLabel**>(data);
                if (!*result)
                    *result = TitleBarLabel(child);
            },
            &found);
    }
    return found;
}

TEST_F(DesktopTest, ShowsItsWholeTitle)
{
    GtkWidget* toplevel = Frame()->GetHandle();
    GtkWidget* titlebar = nullptr;
    gtk_container_forall(
        GTK_CONTAINER(toplevel),
        [](GtkWidget* child, gpointer data)
        {
            if (GTK_IS_HEADER_BAR(child))
                *static_cast<GtkWidget**>(data) = child;
        },
        &titlebar);
    if (!titlebar)
        GTEST_SKIP() << "the window manager draws the title";
    GtkLabel* title = TitleBarLabel(titlebar);
    ASSERT_NE(title, nullptr) << "no title in the title bar";
    int minimum = 0;
    int natural = 0;
    gtk_widget_get_preferred_width(titlebar, &minimum, &natural);
    GtkAllocation allocation{};
    gtk_widget_get_allocation(titlebar, &allocation);
    std::printf("[ desktop  ] title bar %d wide, natural %d\n",
                allocation.width, natural);
    EXPECT_FALSE(pango_layout_is_ellipsized(gtk_label_get_layout(title)))
        << "the title is cut";
    EXPECT_GE(allocation.width, natural);
}

#ifdef GDK_WINDOWING_X11
// The keys are pressed by their place on the keyboard, so that with a
// layout such as Russian the letter keys give the layout's letters, as they
// do for its users.
class DesktopKeyTest : public DesktopTest
{
protected:
    void SetUp() override
    {
        // Skipped there without any display, before wx is asked about it.
        DesktopTest::SetUp();
        if (!HasFatalFailure() && !IsSkipped() && !OnX11())
            GTEST_SKIP() << "no simulated keys on Wayland";
    }

    // Presses the keys and waits until each has been released.
    void PressKeysAtAndWait(std::initializer_list<const char*> names)
    {
        const int ups = m_events.Count(wxEVT_KEY_UP);
        PressKeysAt(names);
        const int expected = ups + static_cast<int>(names.size());
        EXPECT_TRUE(
            WaitUntil([&] { return m_events.Count(wxEVT_KEY_UP) >= expected; }))
            << "the keys were not released";
    }
};

TEST_F(DesktopKeyTest, CtrlAInEachFieldOpensTheAboutBox)
{
    for (SourceField f = SourceField_Decimal; f <= SourceField_Binary; ++f)
    {
        SCOPED_TRACE(Label(f)->GetLabel());
        // Digits only: they are digits in every layout's first level.
        TypeInto(Field(f), "10");
        ExpectAboutBox about(Frame());
        wxTEST_DIALOG(PressKeysAtAndWait({"LCTL", "AC01"}), about);
        EXPECT_EQ(about.TimesShown(), 1);
        long from = 0;
        long to = 0;
        Field(f)->GetSelection(&from, &to);
        EXPECT_EQ(from, to) << "the key selected the field's text";
        EXPECT_EQ(Field(f)->GetValue(), "10");
    }
}

TEST_F(DesktopKeyTest, AltXInAFieldClosesTheWindow)
{
    TypeInto(Field(SourceField_Hex), "10");
    PressKeysAt({"LALT", "AB02"});
    EXPECT_TRUE(WaitUntil([this] { return !FrameExists(); }))
        << "the window is still open";
}

TEST_F(DesktopKeyTest, EnterInAFieldConverts)
{
    TypeInto(Field(SourceField_Decimal), "255");
    PressKeysAtAndWait({"RTRN"});
    EXPECT_EQ(Texts(), (FieldTexts{"255", "FF", "11111111"}));
}
#endif // GDK_WINDOWING_X11

// The value of `key` in the desktop entry's main group, or "".
std::string DesktopEntryValue(const std::string& key)
{
    std::ifstream in(TALLYWICK_DESKTOP_ENTRY);
    for (std::string line; std::getline(in, line);)
    {
        if (line.rfind(key + "=", 0) == 0)
            return line.substr(key.size() + 1);
    }
    return "";
}

// The desktop entry's name without ".desktop": what a desktop matches a
// window's application id against.
std::string DesktopEntryId()
{
    std::string name = TALLYWICK_DESKTOP_ENTRY;
    name = name.substr(name.rfind('/') + 1);
    return name.substr(0, name.size() - std::strlen(".desktop"));
}

// How the desktop knows the program: by its Wayland app_id, or on X11 by
// WM_CLASS, which the desktop entry names as StartupWMClass.
TEST(DesktopProgramTest, NamesItselfAsItsDesktopEntry)
{
    ASSERT_TRUE(std::ifstream(TALLYWICK_DESKTOP_ENTRY).good())
        << "no desktop entry " << TALLYWICK_DESKTOP_ENTRY;
    if (!OnX11())
    {
        // The requests the program sends go to its stderr; libwayland 1.23
        // and later write an object as interface#id, before as interface@id.
        RunningProgram program({}, {"WAYLAND_DEBUG=client"});
        const std::regex request(
            R"re(xdg_toplevel[@#]\d+\.set_app_id\("([^"]*)"\))re");
        std::smatch match;
        std::string log;
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                log = program.Stderr();
                return std::regex_search(log, match, request);
            },
            10000))
            << "no set_app_id request was sent";
        ASSERT_FALSE(match.empty());
        std::printf("[ desktop  ] app_id \"%s\"\n", match[1].str().c_str());
        EXPECT_EQ(match[1].str(), DesktopEntryId());
        return;
    }
#ifdef GDK_WINDOWING_X11
    RunningProgram program;
    const Window window = WaitForWindow(XDisplay(), program);
    ASSERT_NE(window, 0u) << "the program showed no window";
    XClassHint hint{};
    ASSERT_TRUE(XGetClassHint(XDisplay(), window, &hint));
    const std::string instance = hint.res_name ? hint.res_name : "";
    const std::string windowClass = hint.res_class ? hint.res_class : "";
    XFree(hint.res_name);
    XFree(hint.res_class);
    std::printf("[ desktop  ] WM_CLASS \"%s\", \"%s\"\n", instance.c_str(),
                windowClass.c_str());
    EXPECT_EQ(windowClass, DesktopEntryValue("StartupWMClass"));
    EXPECT_EQ(instance, DesktopEntryId());
#endif
}

// A screen reader's view: the AT-SPI objects of the applications, read over
// the accessibility bus with plain D-Bus calls (libatspi's own client can
// deadlock when a signal comes in while it waits for a reply).
class AccessibilityBus
{
public:
    struct Object
    {
        std::string bus;
        std::string path;
    };

    AccessibilityBus()
    {
        GDBusConnection* session =
            g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!session)
            return;
        if (GVariant* reply = g_dbus_connection_call_sync(
                session, "org.a11y.Bus", "/org/a11y/bus", "org.a11y.Bus",
                "GetAddress", nullptr, G_VARIANT_TYPE("(s)"),
                G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr))
        {
            const gchar* address = nullptr;
            g_variant_get(reply, "(&s)", &address);
            m_bus = g_dbus_connection_new_for_address_sync(
                address,
                static_cast<GDBusConnectionFlags>(
                    G_DBUS_CONNECTION_FLAGS_AUTHENTICATION_CLIENT |
                    G_DBUS_CONNECTION_FLAGS_MESSAGE_BUS_CONNECTION),
                nullptr, nullptr, nullptr);
            g_variant_unref(reply);
        }
        g_object_unref(session);
    }
    ~AccessibilityBus()
    {
        if (m_bus)
            g_object_unref(m_bus);
    }
    AccessibilityBus(const AccessibilityBus&) = delete;
    AccessibilityBus& operator=(const AccessibilityBus&) = delete;

    bool IsConnected() const { return m_bus != nullptr; }

    // The application that process `pid` registered, if it has.
    std::optional<Object> ApplicationOf(pid_t pid)
    {
        for (const Object& app : Children({"org.a11y.atspi.Registry",
                                           "/org/a11y/atspi/accessible/root"}))
        {
            GVariant* reply =
                Call("org.freedesktop.DBus", "/org/freedesktop/DBus",
                     "org.freedesktop.DBus", "GetConnectionUnixProcessID",
                     g_variant_new("(s)", app.bus.c_str()), "(u)");
            guint32 owner = 0;
            if (reply)
            {
                g_variant_get(reply, "(u)", &owner);
                g_variant_unref(reply);
            }
            if (owner == static_cast<guint32>(pid))
                return app;
        }
        return std::nullopt;
    }

    std::vector<Object> Children(const Object& object)
    {
        std::vector<Object> children;
        GVariant* reply = Call(object, "org.a11y.atspi.Accessible",
                               "GetChildren", nullptr, "(a(so))");
        if (!reply)
            return children;
        GVariantIter* iter = nullptr;
        g_variant_get(reply, "(a(so))", &iter);
        const gchar* bus = nullptr;
        const gchar* path = nullptr;
        while (g_variant_iter_loop(iter, "(&s&o)", &bus, &path))
            children.push_back({bus, path});
        g_variant_iter_free(iter);
        g_variant_unref(reply);
        return children;
    }

    guint32 Role(const Object& object)
    {
        guint32 role = ATSPI_ROLE_INVALID;
        if (GVariant* reply = Call(object, "org.a11y.atspi.Accessible",
                                   "GetRole", nullptr, "(u)"))
        {
            g_variant_get(reply, "(u)", &role);
            g_variant_unref(reply);
        }
        return role;
    }

    std::string Name(const Object& object)
    {
        std::string name;
        if (GVariant* reply =
                Call(object, "org.freedesktop.DBus.Properties", "Get",
                     g_variant_new("(ss)", "org.a11y.atspi.Accessible", "Name"),
                     "(v)"))
        {
            GVariant* value = nullptr;
            g_variant_get(reply, "(v)", &value);
            if (g_variant_is_of_type(value, G_VARIANT_TYPE_STRING))
                name = g_variant_get_string(value, nullptr);
            g_variant_unref(value);
            g_variant_unref(reply);
        }
        return name;
    }

    // Whether the object has the state (ATSPI_STATE_...).
    bool Has(const Object& object, AtspiStateType state)
    {
        bool has = false;
        if (GVariant* reply = Call(object, "org.a11y.atspi.Accessible",
                                   "GetState", nullptr, "(au)"))
        {
            GVariantIter* iter = nullptr;
            g_variant_get(reply, "(au)", &iter);
            guint32 bits = 0;
            const auto index = static_cast<guint32>(state);
            for (guint32 word = 0; g_variant_iter_next(iter, "u", &bits);
                 ++word)
                has |= word == index / 32 && (bits >> (index % 32) & 1) != 0;
            g_variant_iter_free(iter);
            g_variant_unref(reply);
        }
        return has;
    }

    // The text an object holds.
    std::string Text(const Object& object)
    {
        std::string text;
        if (GVariant* reply = Call(object, "org.a11y.atspi.Text", "GetText",
                                   g_variant_new("(ii)", 0, -1), "(s)"))
        {
            const gchar* value = nullptr;
            g_variant_get(reply, "(&s)", &value);
            text = value;
            g_variant_unref(reply);
        }
        return text;
    }

    // Replaces an editable object's text, as a screen reader's user can.
    bool SetText(const Object& object, const std::string& text)
    {
        return Succeeds(Call(object, "org.a11y.atspi.EditableText",
                             "SetTextContents",
                             g_variant_new("(s)", text.c_str()), "(b)"));
    }

    // Puts the object's text cursor before the character at `offset`.
    bool SetCaret(const Object& object, int offset)
    {
        return Succeeds(Call(object, "org.a11y.atspi.Text", "SetCaretOffset",
                             g_variant_new("(i)", offset), "(b)"));
    }

    // Does the object's first action (a button's click).
    bool DoFirstAction(const Object& object)
    {
        return Succeeds(Call(object, "org.a11y.atspi.Action", "DoAction",
                             g_variant_new("(i)", 0), "(b)"));
    }

    // Where the object is in its window, which Wayland reports too.
    std::optional<wxRect> Extents(const Object& object)
    {
        return Rect(Call(object, "org.a11y.atspi.Component", "GetExtents",
                         g_variant_new("(u)", ATSPI_COORD_TYPE_WINDOW),
                         "((iiii))"),
                    "((iiii))");
    }

    // Where the character at `offset` of the object's text is drawn, in
    // the same coordinates.
    std::optional<wxRect> CharacterExtents(const Object& object, int offset)
    {
        return Rect(Call(object, "org.a11y.atspi.Text", "GetCharacterExtents",
                         g_variant_new("(iu)", offset, ATSPI_COORD_TYPE_WINDOW),
                         "(iiii)"),
                    "(iiii)");
    }

    // The objects with `role` under `root`, in the tree's order.
    std::vector<Object> WithRole(const Object& root, guint32 role,
                                 int depth = 0)
    {
        std::vector<Object> found;
        for (const Object& child : Children(root))
        {
            if (Role(child) == role)
                found.push_back(child);
            if (depth < 20)
            {
                for (Object& below : WithRole(child, role, depth + 1))
                    found.push_back(std::move(below));
            }
        }
        return found;
    }

private:
    static constexpr int kTimeoutMs = 5000;

    static bool Succeeds(GVariant* reply)
    {
        gboolean done = FALSE;
        if (reply)
        {
            g_variant_get(reply, "(b)", &done);
            g_variant_unref(reply);
        }
        return done != FALSE;
    }

    static std::optional<wxRect> Rect(GVariant* reply, const char* type)
    {
        if (!reply)
            return std::nullopt;
        gint32 x = 0;
        gint32 y = 0;
        gint32 width = 0;
        gint32 height = 0;
        g_variant_get(reply, type, &x, &y, &width, &height);
        g_variant_unref(reply);
        return wxRect(x, y, width, height);
    }

    GVariant* Call(const Object& object, const char* interface,
                   const char* method, GVariant* args, const char* replyType)
    {
        return Call(object.bus.c_str(), object.path.c_str(), interface, method,
                    args, replyType);
    }
    GVariant* Call(const char* bus, const char* path, const char* interface,
                   const char* method, GVariant* args, const char* replyType)
    {
        if (!m_bus)
        {
            if (args)
                g_variant_unref(g_variant_ref_sink(args));
            return nullptr;
        }
        return g_dbus_connection_call_sync(m_bus, bus, path, interface, method,
                                           args, G_VARIANT_TYPE(replyType),
                                           G_DBUS_CALL_FLAGS_NONE, kTimeoutMs,
                                           nullptr, nullptr);
    }

    GDBusConnection* m_bus = nullptr;
};

// Waits up to 10 seconds until the program at `pid` is on the accessibility
// bus and `ready` holds for its application, which `app` keeps once found.
bool WaitForApplication(
    AccessibilityBus& atspi, pid_t pid,
    std::optional<AccessibilityBus::Object>& app,
    const std::function<bool(const AccessibilityBus::Object&)>& ready)
{
    return WaitUntil(
        [&]
        {
            if (!app)
                app = atspi.ApplicationOf(pid);
            return app && ready(*app);
        },
        10000);
}

// The names a screen reader reads: each field's is its label's text, and
// the About box's is its title, not GTK's "Information".
TEST(DesktopProgramTest, ScreenReadersGetTheFieldsAndTheAboutBoxByName)
{
    AccessibilityBus atspi;
    ASSERT_TRUE(atspi.IsConnected()) << "no accessibility bus";
    RunningProgram program;
    std::optional<AccessibilityBus::Object> app;
    std::vector<std::string> fields;
    EXPECT_TRUE(WaitForApplication(atspi, program.Pid(), app,
                                   [&](const AccessibilityBus::Object& found)
                                   {
                                       fields.clear();
                                       for (const auto& field : atspi.WithRole(
                                                found, ATSPI_ROLE_TEXT))
                                           fields.push_back(atspi.Name(field));
                                       return fields.size() == 3;
                                   }))
        << "the program's three fields did not reach AT-SPI";
    ASSERT_TRUE(app);
    EXPECT_EQ(fields, (std::vector<std::string>{"Decimal", "Hex", "Binary"}));

#ifdef GDK_WINDOWING_X11
    if (!OnX11())
        GTEST_SKIP() << "no simulated keys on Wayland to open the About box";
    // With its keys. (Its menu item's AT-SPI action opens the box from
    // inside GTK's accessibility handler, which leaves the program's whole
    // tree empty for AT-SPI while the box is up.)
    // Its accessible tree can be up before the window manager has mapped
    // its window.
    const Window window = WaitForWindow(XDisplay(), program);
    ASSERT_NE(window, 0u) << "the program showed no window";
    GdkDisplay* display = gdk_display_get_default();
    gdk_x11_display_error_trap_push(display);
    XSetInputFocus(XDisplay(), window, RevertToPointerRoot, CurrentTime);
    ASSERT_EQ(gdk_x11_display_error_trap_pop(display), 0)
        << "the program's window could not take the focus";
    PressKeysAt({"LCTL", "AC01"});
#else
    GTEST_SKIP() << "no simulated keys on Wayland to open the About box";
#endif

    std::vector<std::string> windows;
    EXPECT_TRUE(WaitUntil(
        [&]
        {
            windows.clear();
            bool found = false;
            for (const auto& shown : atspi.Children(*app))
            {
                const guint32 role = atspi.Role(shown);
                windows.push_back(atspi.Name(shown));
                found |=
                    (role == ATSPI_ROLE_ALERT || role == ATSPI_ROLE_DIALOG) &&
                    windows.back() == "About Tallywick";
            }
            return found;
        },
        10000))
        << "no window named \"About Tallywick\"; the program's windows: "
        << ::testing::PrintToString(windows);
}

// Physical keys, numbered as Linux numbers them (linux/input-event-codes.h);
// an X server's key codes are these plus 8.
constexpr guint32 kKeyEscape = 1;
constexpr guint32 kKeyReturn = 28;
constexpr guint32 kKeyCtrl = 29;
constexpr guint32 kKeyA = 30;
constexpr guint32 kKeyShift = 42;
constexpr guint32 kKeyX = 45;
constexpr guint32 kKeyAlt = 56;
constexpr guint32 kKeyF10 = 68;
constexpr guint32 kKeyRight = 106;

// A keyboard that presses keys as a user's does, for whichever window has
// the keyboard focus: through XTest on X11, through a virtual keyboard of
// mutter's remote desktop (org.gnome.Mutter.RemoteDesktop) on mutter's
// Wayland, and none on other compositors. It stays on the seat while it
// lives: taking it away takes the windows' keyboard focus with it.
class Keyboard
{
public:
    Keyboard()
    {
        if (OnX11())
        {
            m_x11 = true;
            return;
        }
        m_bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!m_bus)
            return;
        GVariant* reply = g_dbus_connection_call_sync(
            m_bus, kService, kPath, kService, "CreateSession", nullptr,
            G_VARIANT_TYPE("(o)"), G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr,
            nullptr);
        if (!reply)
            return;
        const gchar* session = nullptr;
        g_variant_get(reply, "(&o)", &session);
        m_session = session;
        g_variant_unref(reply);
        if (!CallSession("Start", nullptr))
        {
            m_session.clear();
            return;
        }
        // The virtual keyboard joins the seat with its first key, which no
        // window gets.
        Press({kKeyShift});
    }
    ~Keyboard()
    {
        if (!m_session.empty())
            CallSession("Stop", nullptr);
        if (m_bus)
            g_object_unref(m_bus);
    }
    Keyboard(const Keyboard&) = delete;
    Keyboard& operator=(const Keyboard&) = delete;

    bool Exists() const { return m_x11 || !m_session.empty(); }

    // Presses the keys in order and releases them in reverse.
    void Press(std::initializer_list<guint32> keys)
    {
        for (guint32 key : keys)
            Key(key, true);
        for (auto key = std::rbegin(keys); key != std::rend(keys); ++key)
            Key(*key, false);
#ifdef GDK_WINDOWING_X11
        if (m_x11)
            XSync(XDisplay(), False);
#endif
    }

private:
    static constexpr const char* kService = "org.gnome.Mutter.RemoteDesktop";
    static constexpr const char* kPath = "/org/gnome/Mutter/RemoteDesktop";
    static constexpr int kTimeoutMs = 10000;

    void Key(guint32 key, bool pressed)
    {
#ifdef GDK_WINDOWING_X11
        if (m_x11)
        {
            XTestFakeKeyEvent(XDisplay(), key + 8, pressed, CurrentTime);
            return;
        }
#endif
        CallSession("NotifyKeyboardKeycode",
                    g_variant_new("(ub)", key, gboolean{pressed}));
    }

    bool CallSession(const char* method, GVariant* args)
    {
        GVariant* reply = g_dbus_connection_call_sync(
            m_bus, kService, m_session.c_str(),
            "org.gnome.Mutter.RemoteDesktop.Session", method, args, nullptr,
            G_DBUS_CALL_FLAGS_NONE, kTimeoutMs, nullptr, nullptr);
        if (reply)
            g_variant_unref(reply);
        return reply != nullptr;
    }

    bool m_x11 = false;
    GDBusConnection* m_bus = nullptr;
    std::string m_session;
};

// A program's windows as a screen reader finds them.
struct ProgramWindows
{
    AccessibilityBus::Object app;
    AccessibilityBus::Object frame;
};

// The application and main window of the program at `pid`, once it has
// shown it: 10 seconds at most.
std::optional<ProgramWindows> WaitForFrame(AccessibilityBus& atspi, pid_t pid)
{
    std::optional<AccessibilityBus::Object> app;
    std::optional<ProgramWindows> found;
    WaitForApplication(atspi, pid, app,
                       [&](const AccessibilityBus::Object& shown)
                       {
                           for (const auto& window : atspi.Children(shown))
                           {
                               if (atspi.Role(window) == ATSPI_ROLE_FRAME &&
                                   atspi.Has(window, ATSPI_STATE_SHOWING))
                                   found = ProgramWindows{shown, window};
                           }
                           return found.has_value();
                       });
    return found;
}

// The title bar's contents from left to right as a person sees them: each
// button's name, "icon" for the window's icon, "[title]" for the title.
// Empty where the window manager draws the title bar.
std::string TitleBar(AccessibilityBus& atspi,
                     const AccessibilityBus::Object& frame)
{
    const std::string title = atspi.Name(frame);
    for (const auto& bar : atspi.Children(frame))
    {
        if (atspi.Role(bar) != ATSPI_ROLE_PANEL)
            continue;
        std::vector<std::pair<int, std::string>> parts;
        bool hasTitle = false;
        const std::function<void(const AccessibilityBus::Object&, int)>
            collect = [&](const AccessibilityBus::Object& object, int depth)
        {
            for (const auto& child : atspi.Children(object))
            {
                if (!atspi.Has(child, ATSPI_STATE_SHOWING))
                    continue;
                const guint32 role = atspi.Role(child);
                std::string part;
                if (role == ATSPI_ROLE_PUSH_BUTTON)
                    part = atspi.Name(child);
                else if (role == ATSPI_ROLE_ICON)
                    part = "icon";
                else if (role == ATSPI_ROLE_LABEL && atspi.Name(child) == title)
                    part = "[title]";
                if (!part.empty())
                {
                    hasTitle |= part == "[title]";
                    parts.emplace_back(
                        atspi.Extents(child).value_or(wxRect()).x, part);
                }
                if (depth < 3)
                    collect(child, depth + 1);
            }
        };
        collect(bar, 0);
        if (!hasTitle)
            continue;
        std::sort(parts.begin(), parts.end());
        std::string text;
        for (const auto& part : parts)
            text += (text.empty() ? "" : " ") + part.second;
        return text;
    }
    return "";
}

// Sets GNOME's button layout in the row's private settings, where GTK on
// Wayland reads it, running programs included. False, and nothing changed,
// where the row has no private settings (a user's own are never touched) or
// no GNOME schemas.
bool SetButtonLayout(const char* layout)
{
    const char* backend = std::getenv("GSETTINGS_BACKEND");
    if (!backend || std::strcmp(backend, "keyfile") != 0)
        return false;
    const char* const id = "org.gnome.desktop.wm.preferences";
    GSettingsSchemaSource* schemas = g_settings_schema_source_get_default();
    GSettingsSchema* schema =
        schemas ? g_settings_schema_source_lookup(schemas, id, TRUE) : nullptr;
    if (!schema)
        return false;
    g_settings_schema_unref(schema);
    GSettings* settings = g_settings_new(id);
    const bool set = g_settings_set_string(settings, "button-layout", layout);
    g_settings_sync();
    g_object_unref(settings);
    return set;
}

// The title bar under GNOME's default layout and under another, as the
// program opens with it and when it changes while the program runs: the
// same buttons in the same places as a plain GTK window's. Under an X11
// window manager, neither has a title bar of its own.
TEST(DesktopProgramTest, TitleBarHasThePlainGtkWindowsButtons)
{
    AccessibilityBus atspi;
    ASSERT_TRUE(atspi.IsConnected()) << "no accessibility bus";
    const char* const layouts[] = {"appmenu:close", "close,minimize:"};
    const bool canSet = SetButtonLayout(layouts[0]);
    if (!canSet)
        std::printf("[ desktop  ] no private GNOME settings on this row: its "
                    "own button layout alone\n");
    for (size_t i = 0; i < (canSet ? 2u : 1u); ++i)
    {
        SCOPED_TRACE(canSet ? layouts[i] : "the row's own layout");
        ASSERT_TRUE(!canSet || SetButtonLayout(layouts[i]));
        RunningProgram program;
        RunningProgram plain({}, {}, TALLYWICK_PLAIN_GTK_WINDOW);
        const auto programWindows = WaitForFrame(atspi, program.Pid());
        const auto plainWindows = WaitForFrame(atspi, plain.Pid());
        ASSERT_TRUE(programWindows) << "the program showed no window";
        ASSERT_TRUE(plainWindows) << "the plain GTK window did not show";
        std::string programBar;
        std::string plainBar;
        // Until neither has changed over three looks a tenth of a second
        // apart (GTK makes the buttons anew on each change) and `ready`
        // holds; ten seconds at most.
        const auto settle = [&](const std::function<bool()>& ready)
        {
            int steady = 0;
            WaitUntil(
                [&]
                {
                    RunEventLoopFor(100);
                    const std::string programNow =
                        TitleBar(atspi, programWindows->frame);
                    const std::string plainNow =
                        TitleBar(atspi, plainWindows->frame);
                    steady = programNow == programBar && plainNow == plainBar
                                 ? steady + 1
                                 : 0;
                    programBar = programNow;
                    plainBar = plainNow;
                    return steady >= 3 && ready();
                },
                10000);
        };
        // GTK's own title bar is there from the first frame on.
        settle([&] { return OnX11() || !plainBar.empty(); });
        std::printf("[ desktop  ] title bar \"%s\", a plain GTK window's "
                    "\"%s\"\n",
                    programBar.c_str(), plainBar.c_str());
        EXPECT_EQ(programBar, plainBar);

        // GTK on X11 reads no GNOME settings.
        if (!canSet || OnX11())
            continue;
        const char* other = layouts[1 - i];
        ASSERT_TRUE(SetButtonLayout(other));
        const std::string plainBefore = plainBar;
        settle([&] { return plainBar != plainBefore; });
        EXPECT_NE(plainBar, plainBefore)
            << "the plain GTK window did not follow the change to " << other;
        std::printf("[ desktop  ] changed to %s: \"%s\", a plain GTK "
                    "window's \"%s\"\n",
                    other, programBar.c_str(), plainBar.c_str());
        EXPECT_EQ(programBar, plainBar) << "after the change to " << other;
    }
}

// The lines of `text` that are wx's debug messages.
std::string DebugLines(const std::string& text)
{
    std::istringstream lines(text);
    std::string found;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find("Debug: ") != std::string::npos)
            found += line + "\n";
    }
    return found;
}

// GTK's warnings and criticals in `text`, each as its level and message
// without the program's name, the time or any address.
std::vector<std::string> GtkComplaintMessages(const std::string& text)
{
    const std::regex stamp(R"re(^.*(Gtk-[A-Z]+) \*\*: [0-9:.]+: )re");
    const std::regex address("0x[0-9a-f]+");
    std::istringstream lines(GtkComplaints(text));
    std::vector<std::string> messages;
    for (std::string line; std::getline(lines, line);)
        messages.push_back(std::regex_replace(
            std::regex_replace(line, stamp, "$1: "), address, "0x..."));
    return messages;
}

// Opens the first menu with F10 and the next with Right, closes them with
// Escape, opens the About box (a plain GTK window: its message box) with
// Ctrl+A and closes it with Enter, then ends the program with Alt+X: each
// step once the last has shown. Without a keyboard the window only opens,
// and is ended.
void GoThroughMenusAndTheBox(AccessibilityBus& atspi, Keyboard& keyboard,
                             RunningProgram& program)
{
    const auto windows = WaitForFrame(atspi, program.Pid());
    ASSERT_TRUE(windows) << "no window showed";
    if (!keyboard.Exists())
    {
        program.End();
        return;
    }
    const auto focusTheWindow = [&]
    {
#ifdef GDK_WINDOWING_X11
        if (OnX11())
        {
            const Window window = WaitForWindow(XDisplay(), program);
            ASSERT_NE(window, 0u) << "no window on the X display";
            XSetInputFocus(XDisplay(), window, RevertToPointerRoot,
                           CurrentTime);
            XSync(XDisplay(), False);
        }
#endif
        ASSERT_TRUE(WaitUntil(
            [&] { return atspi.Has(windows->frame, ATSPI_STATE_ACTIVE); }))
            << "the window never became the active one";
    };
    const auto showingItems = [&]
    {
        std::vector<std::string> names;
        for (const auto& item :
             atspi.WithRole(windows->frame, ATSPI_ROLE_MENU_ITEM))
        {
            if (atspi.Has(item, ATSPI_STATE_SHOWING))
                names.push_back(atspi.Name(item));
        }
        return names;
    };
    const auto boxes = [&]
    {
        std::vector<AccessibilityBus::Object> found;
        for (const auto& window : atspi.Children(windows->app))
        {
            const guint32 role = atspi.Role(window);
            if (role == ATSPI_ROLE_ALERT || role == ATSPI_ROLE_DIALOG)
                found.push_back(window);
        }
        return found;
    };

    focusTheWindow();
    if (::testing::Test::HasFatalFailure())
        return;
    keyboard.Press({kKeyF10});
    std::vector<std::string> first;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            first = showingItems();
            return !first.empty();
        }))
        << "F10 opened no menu";
    std::printf("[ desktop  ] F10 showed %s\n",
                ::testing::PrintToString(first).c_str());
    keyboard.Press({kKeyRight});
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            const auto now = showingItems();
            return !now.empty() && now != first;
        }))
        << "Right did not open the next menu";
    keyboard.Press({kKeyEscape});
    ASSERT_TRUE(WaitUntil([&] { return showingItems().empty(); }))
        << "Escape did not close the menu";

    focusTheWindow();
    if (::testing::Test::HasFatalFailure())
        return;
    keyboard.Press({kKeyCtrl, kKeyA});
    std::vector<AccessibilityBus::Object> box;
    ASSERT_TRUE(WaitUntil(
        [&]
        {
            // On X11 keys reach a modal box through GTK's grab, also
            // where no window manager gives it the focus.
            box = boxes();
            return !box.empty() &&
                   atspi.Has(box.front(), OnX11() ? ATSPI_STATE_SHOWING
                                                  : ATSPI_STATE_ACTIVE);
        }))
        << "Ctrl+A opened no box";
    std::printf("[ desktop  ] Ctrl+A showed \"%s\"\n",
                atspi.Name(box.front()).c_str());
    keyboard.Press({kKeyReturn});
    ASSERT_TRUE(WaitUntil([&] { return boxes().empty(); }))
        << "Enter did not close the box";

    focusTheWindow();
    if (::testing::Test::HasFatalFailure())
        return;
    keyboard.Press({kKeyAlt, kKeyX});
    EXPECT_EQ(program.ExitStatus(), 0);
}

// Nothing on the terminal that a user should not see, through the menus
// and the About box: none of wx's debug messages (a Debug build of the
// program keeps them), and no GTK warning or critical beyond those a plain
// GTK window prints going through the same.
TEST(DesktopProgramTest, PrintsNoMoreThanPlainGtkThroughTheMenusAndTheAboutBox)
{
    AccessibilityBus atspi;
    ASSERT_TRUE(atspi.IsConnected()) << "no accessibility bus";
    // On the seat before the windows map, as a real one would be.
    Keyboard keyboard;
    if (!keyboard.Exists())
        std::printf("[ desktop  ] no keyboard on this desktop (weston's "
                    "headless seat has none): the windows open and end "
                    "alone\n");
    std::string printed[2];
    const char* const executables[] = {TALLYWICK_EXECUTABLE,
                                       TALLYWICK_PLAIN_GTK_WINDOW};
    for (size_t i = 0; i < 2; ++i)
    {
        SCOPED_TRACE(i == 0 ? "the program" : "the plain GTK window");
        RunningProgram program({}, {}, executables[i]);
        GoThroughMenusAndTheBox(atspi, keyboard, program);
        if (HasFatalFailure())
            return;
        printed[i] = program.Stderr();
    }
    if (!TALLYWICK_PROGRAM_KEEPS_DEBUG_LOG)
    {
        EXPECT_EQ(DebugLines(printed[0]), "")
            << "the program printed debug messages";
    }
    std::vector<std::string> plains = GtkComplaintMessages(printed[1]);
    std::string beyond;
    for (const std::string& message : GtkComplaintMessages(printed[0]))
    {
        const auto same = std::find(plains.begin(), plains.end(), message);
        if (same != plains.end())
            plains.erase(same);
        else
            beyond += message + "\n";
    }
    EXPECT_EQ(beyond, "") << "GTK complained about the program more than "
                             "about a plain GTK window, which printed:\n"
                          << GtkComplaints(printed[1]);
}

// A field's text as a person sees it, over AT-SPI: where the field is, and
// where its first and last characters are drawn.
struct ShownText
{
    std::string text;
    wxRect field;
    wxRect first;
    wxRect last;
};

std::ostream& operator<<(std::ostream& os, const ShownText& shown)
{
    return os << '"' << shown.text << "\" in a field at " << shown.field.x
              << "," << shown.field.y << " " << shown.field.width << "x"
              << shown.field.height << ": first character at " << shown.first.x
              << "," << shown.first.y << " " << shown.first.width << "x"
              << shown.first.height << ", last at " << shown.last.x << ","
              << shown.last.y << " " << shown.last.width << "x"
              << shown.last.height;
}

std::optional<ShownText> Shown(AccessibilityBus& atspi,
                               const AccessibilityBus::Object& field)
{
    ShownText shown;
    shown.text = atspi.Text(field);
    const auto extents = atspi.Extents(field);
    const auto first = atspi.CharacterExtents(field, 0);
    const auto last =
        atspi.CharacterExtents(field, static_cast<int>(shown.text.size()) - 1);
    if (shown.text.empty() || !extents || !first || !last)
        return std::nullopt;
    shown.field = *extents;
    shown.first = *first;
    shown.last = *last;
    return shown;
}

// The widest decimal and hex values, typed in each of their fields and
// converted with the button: each shows whole in its field, its first and
// last digits inside the field, its text where a one-digit text starts (not
// scrolled, so nothing is cut on the left) and clear of the field's right
// edge by as much as of its left. A cut number reads as another number.
// Through AT-SPI alone, as a screen reader sees the program, so that it
// holds on Wayland, which takes no simulated keys.
TEST(DesktopProgramTest, ShowsTheWidestNumbersWhole)
{
    AccessibilityBus atspi;
    ASSERT_TRUE(atspi.IsConnected()) << "no accessibility bus";
    RunningProgram program;
    std::optional<AccessibilityBus::Object> app;
    std::vector<AccessibilityBus::Object> fields;
    std::optional<AccessibilityBus::Object> convert;
    EXPECT_TRUE(WaitForApplication(
        atspi, program.Pid(), app,
        [&](const AccessibilityBus::Object& found)
        {
            fields = atspi.WithRole(found, ATSPI_ROLE_TEXT);
            for (const auto& button :
                 atspi.WithRole(found, ATSPI_ROLE_PUSH_BUTTON))
            {
                if (atspi.Name(button) == "Convert")
                    convert = button;
            }
            // Laid out: the fields have their size on the screen.
            const auto extents =
                fields.size() == 3 ? atspi.Extents(fields[0]) : std::nullopt;
            return convert && extents && extents->width > 1;
        }))
        << "the program's fields and button did not reach AT-SPI";
    ASSERT_EQ(fields.size(), 3u);
    ASSERT_TRUE(convert);

    // The widest values, and the widest texts of fonts whose digits differ
    // in width: Cantarell's 0 and 9 are wider than its 1, 2 and 3, and most
    // fonts' D is wider than their F.
    struct WidestCase
    {
        size_t source;
        std::vector<std::string> texts; // Decimal, Hex, Binary
    };
    const WidestCase cases[] = {
        {0, {"4294967295", "FFFFFFFF", std::string(32, '1')}},
        {1, {"4294967295", "FFFFFFFF", std::string(32, '1')}},
        {0, {"4099999999", "F46108FF", "11110100011000010000100011111111"}},
        {1, {"3722304989", "DDDDDDDD", "11011101110111011101110111011101"}},
    };
    const char* const names[] = {"Decimal", "Hex"};
    // Converts `text` from field `source` and waits until all three fields
    // show `expected`.
    const auto convertFrom = [&](size_t source, const std::string& text,
                                 const std::vector<std::string>& expected)
    {
        ASSERT_TRUE(atspi.SetText(fields[source], text));
        ASSERT_TRUE(atspi.DoFirstAction(*convert));
        std::vector<std::string> texts;
        EXPECT_TRUE(WaitUntil(
            [&]
            {
                texts.clear();
                for (const auto& field : fields)
                    texts.push_back(atspi.Text(field));
                return texts == expected;
            },
            10000))
            << "after converting " << text << " the fields show "
            << ::testing::PrintToString(texts);
    };

    for (const WidestCase& c : cases)
    {
        SCOPED_TRACE(c.texts[c.source] + " converted from the " +
                     names[c.source] + " field");
        // Where a text that fits starts: one digit in every field.
        convertFrom(0, "1", {"1", "1", "1"});
        std::vector<int> starts;
        for (size_t f = 0; f < 2; ++f)
        {
            const auto one = Shown(atspi, fields[f]);
            ASSERT_TRUE(one) << names[f] << " field: no extents over AT-SPI";
            starts.push_back(one->first.x);
        }

        convertFrom(c.source, c.texts[c.source], c.texts);
        for (size_t f = 0; f < 2; ++f)
        {
            SCOPED_TRACE(names[f] + std::string(" field"));
            // With the cursor at the end, as after typing, a field whose
            // text is too long scrolls its start out of sight; with the
            // cursor at the start it cuts the end.
            ASSERT_TRUE(
                atspi.SetCaret(fields[f], static_cast<int>(c.texts[f].size())));
            RunEventLoopFor(200);
            const auto shown = Shown(atspi, fields[f]);
            ASSERT_TRUE(shown) << "no extents over AT-SPI";
            const wxRect& field = shown->field;
            const int inset = starts[f] - field.x;
            std::printf("[ desktop  ] %s field %dx%d: \"%s\" from %d to %d "
                        "(%d to %d for a whole text)\n",
                        names[f], field.width, field.height,
                        shown->text.c_str(), shown->first.x - field.x,
                        shown->last.GetRight() + 1 - field.x, inset,
                        field.width - inset);
            EXPECT_TRUE(field.Contains(shown->first)) << *shown;
            EXPECT_TRUE(field.Contains(shown->last)) << *shown;
            EXPECT_EQ(shown->first.x, starts[f])
                << "the text is scrolled: " << *shown;
            EXPECT_LE(shown->last.GetRight() + 1 - field.x, field.width - inset)
                << "the text runs into the field's right side: " << *shown;
        }
    }
}

} // namespace

int main(int argc, char** argv)
{
    CaptureStderr();
    const int status = RunGuiTests(argc, argv);
    ReleaseStderr();
    return status;
}
