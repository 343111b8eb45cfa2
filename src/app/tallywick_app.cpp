// The application object and the process entry point.
#include "tallywick_app.h"

#include "platform.h"
#include "tallywick_frame.h"

#include <wx/log.h>

wxIMPLEMENT_APP(Tallywick);

// The desktop entry's StartupWMClass is the display name, which wx sets as
// the window class; it must not depend on the executable's name.
Tallywick::Tallywick()
{
    SetAppDisplayName(TALLYWICK_APP_NAME);
    SetDesktopIdentity(TALLYWICK_APP_ID, TALLYWICK_APP_NAME);
    // Debian builds wx with its debug messages on, and wx writes them to the
    // terminal (in wx 3.2.8, one each time a menu closes). wx's own switch
    // for them goes by NDEBUG, which a Debian package build (CMake's build
    // type None) leaves undefined; only a Debug build keeps them here.
    // Warnings and errors are never held back.
    if (!TALLYWICK_TOOLKIT_DEBUG_LOG)
        wxLog::SetLogLevel(wxLOG_Info);
}

bool Tallywick::OnInit()
{
    TallywickFrame* frame = CreateMainFrame();
    frame->Show(true);
    SetTopWindow(frame);
    return true;
}

int Tallywick::OnExit() { return 0; }
