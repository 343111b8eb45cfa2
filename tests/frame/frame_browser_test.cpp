// The website items, on a private desktop whose only web browser is a stub
// that records what it is asked to open ("stub"), or that has no browser at
// all ("none"). The desktop is made before wx starts, since GTK reads it then.
// No real browser can start and nothing reaches the network.
#include "gui_fixture.h"

#include "expected_texts.h"

#include <wx/textctrl.h>
#include <wx/utils.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace
{

fs::path g_desktop;

void WriteFile(const fs::path& path, const std::string& text,
               bool executable = false)
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
    if (executable)
        fs::permissions(path, fs::perms::owner_all);
}

// A program that appends its arguments as one line to `log`, then exits with
// `status`.
std::string RecorderScript(const fs::path& log, int status)
{
    return "#!/bin/sh\nprintf '%s\\n' \"$*\" >> '" + log.string() + "'\nexit " +
           std::to_string(status) + "\n";
}

fs::path OpenedLog() { return g_desktop / "opened.log"; }
fs::path FailedXdgOpenLog() { return g_desktop / "failed-xdg-open.log"; }

std::vector<std::string> Lines(const fs::path& path)
{
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

// Every route the toolkit may take to a browser leads to the stub: the
// desktop's default http(s) handler, xdg-open, and BROWSER for xdg-open.
void MakeStubDesktop()
{
    const fs::path stub = g_desktop / "bin" / "stub-browser";
    WriteFile(stub, RecorderScript(OpenedLog(), 0), true);
    WriteFile(g_desktop / "bin" / "xdg-open", RecorderScript(OpenedLog(), 0),
              true);
    WriteFile(g_desktop / "data" / "applications" /
                  "tallywick-test-browser.desktop",
              "[Desktop Entry]\nType=Application\nName=Test browser\n"
              "Exec=" +
                  stub.string() +
                  " %u\nMimeType=x-scheme-handler/http;"
                  "x-scheme-handler/https;\nNoDisplay=true\n");
    WriteFile(g_desktop / "config" / "mimeapps.list",
              "[Default Applications]\n"
              "x-scheme-handler/http=tallywick-test-browser.desktop\n"
              "x-scheme-handler/https=tallywick-test-browser.desktop\n");
    const char* path = std::getenv("PATH");
    setenv("PATH",
           ((g_desktop / "bin").string() + ":" + (path ? path : "")).c_str(),
           1);
    setenv("BROWSER", stub.c_str(), 1);
}

// No handler and an empty BROWSER; each test decides whether xdg-open is
// missing or fails.
void MakeBrowserlessDesktop()
{
    WriteFile(g_desktop / "failing-bin" / "xdg-open",
              RecorderScript(FailedXdgOpenLog(), 1), true);
    fs::create_directories(g_desktop / "empty-bin");
    setenv("PATH", (g_desktop / "empty-bin").c_str(), 1);
    setenv("BROWSER", "", 1);
}

void MakePrivateDesktop(const std::string& kind)
{
    char dir[] = "/tmp/tallywick-browser-test-XXXXXX";
    if (!mkdtemp(dir))
    {
        std::perror("mkdtemp");
        std::exit(1);
    }
    g_desktop = dir;
    for (const char* name : {"home", "config", "data", "data-dirs", "etc"})
        fs::create_directories(g_desktop / name);
    setenv("HOME", (g_desktop / "home").c_str(), 1);
    setenv("XDG_CONFIG_HOME", (g_desktop / "config").c_str(), 1);
    setenv("XDG_DATA_HOME", (g_desktop / "data").c_str(), 1);
    setenv("XDG_DATA_DIRS", (g_desktop / "data-dirs").c_str(), 1);
    setenv("XDG_CONFIG_DIRS", (g_desktop / "etc").c_str(), 1);
    // Desktop-specific lookups would bypass the private directories.
    for (const char* name :
         {"XDG_CURRENT_DESKTOP", "XDG_SESSION_DESKTOP", "DESKTOP_SESSION",
          "GNOME_DESKTOP_SESSION_ID", "KDE_FULL_SESSION", "GIO_USE_VFS"})
        unsetenv(name);
    if (kind == "stub")
        MakeStubDesktop();
    else
        MakeBrowserlessDesktop();
}

class WebsiteItemTest : public FrameFixture
{
protected:
    // Alt+P opens the vendor menu.
    void ChooseVendorItem(int downPresses)
    {
        Click(Field(SourceField_Decimal));
        ChooseFromMenu('P', downPresses);
    }

    // Nothing may open, on screen or as a dialog. There is no event to wait
    // for when nothing happens: a window or error box would be up by then.
    void ExpectNothingShown()
    {
        RunEventLoopFor(200);
        EXPECT_EQ(wxTopLevelWindows.size(), 1u);
    }
};

using StubBrowserTest = WebsiteItemTest;

TEST_F(StubBrowserTest, WebsiteItemsOpenTheHomeAndDonationPages)
{
    ChooseVendorItem(0);
    EXPECT_TRUE(WaitUntil([] { return Lines(OpenedLog()).size() >= 1; }));
    ChooseVendorItem(1);
    EXPECT_TRUE(WaitUntil([] { return Lines(OpenedLog()).size() >= 2; }));
    ExpectNothingShown();

    const std::vector<std::string> expected = {kExpectedWebsiteAddress,
                                               kExpectedDonationAddress};
    EXPECT_EQ(Lines(OpenedLog()), expected);
}

struct NoBrowserCase
{
    const char* what;
    const char* pathDir; // the only directory on PATH
    bool xdgOpenAsked;
};

using NoBrowserTest = WebsiteItemTest;

TEST_F(NoBrowserTest, WebsiteItemsShowNothingAndTheWindowGoesOn)
{
    const NoBrowserCase cases[] = {
        {"xdg-open missing", "empty-bin", false},
        {"xdg-open failing", "failing-bin", true},
    };
    for (const NoBrowserCase& c : cases)
    {
        SCOPED_TRACE(c.what);
        fs::remove(FailedXdgOpenLog());
        wxSetEnv("PATH", (g_desktop / c.pathDir).string());

        ChooseVendorItem(0);
        ChooseVendorItem(1);
        if (c.xdgOpenAsked)
        {
            EXPECT_TRUE(WaitUntil(
                [] { return Lines(FailedXdgOpenLog()).size() >= 2; }));
        }
        ExpectNothingShown();
        if (c.xdgOpenAsked)
        {
            const std::vector<std::string> expected = {
                kExpectedWebsiteAddress, kExpectedDonationAddress};
            EXPECT_EQ(Lines(FailedXdgOpenLog()), expected);
        }
        else
        {
            EXPECT_FALSE(fs::exists(FailedXdgOpenLog()));
        }

        TypeInto(Field(SourceField_Decimal), "255");
        PressKey(WXK_RETURN);
        EXPECT_EQ(Texts(), (FieldTexts{"255", "FF", "11111111"}));
    }
}

} // namespace

// Usage: frame_browser_test stub|none [gtest options]
int main(int argc, char** argv)
{
    const std::string kind = argc > 1 ? argv[1] : "";
    if (kind != "stub" && kind != "none")
    {
        std::fprintf(stderr, "usage: %s stub|none [gtest options]\n", argv[0]);
        return 2;
    }
    MakePrivateDesktop(kind);
    argv[1] = argv[0];
    const int result = RunGuiTests(argc - 1, argv + 1);
    fs::remove_all(g_desktop);
    return result;
}
