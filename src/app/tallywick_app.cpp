// The application object and the process entry point.
#include "tallywick_app.h"

#include "platform.h"
#include "tallywick_frame.h"

wxIMPLEMENT_APP(Tallywick);

// The desktop entry's StartupWMClass is the display name, which wx sets as
// the window class; it must not depend on the executable's name.
Tallywick::Tallywick()
{
    SetAppDisplayName(TALLYWICK_APP_NAME);
    SetDesktopIdentity(TALLYWICK_APP_ID, TALLYWICK_APP_NAME);
}

bool Tallywick::OnInit()
{
    // The fitted size replaces the requested one.
    auto* frame =
        new TallywickFrame("Tallywick", wxPoint(50, 50), wxSize(550, 570));
    frame->Show(true);
    SetTopWindow(frame);
    return true;
}

int Tallywick::OnExit() { return 0; }
