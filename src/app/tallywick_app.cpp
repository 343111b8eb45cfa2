// The application object and the process entry point.
#include "tallywick_app.h"

#include "tallywick_frame.h"

wxIMPLEMENT_APP(Tallywick);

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
