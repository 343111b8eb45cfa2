// The application object.
#ifndef TALLYWICK_APP_TALLYWICK_APP_H
#define TALLYWICK_APP_TALLYWICK_APP_H

#include <wx/app.h>

class Tallywick : public wxApp
{
public:
    // Names the application to the desktop, before the toolkit starts.
    Tallywick();

    // Builds and shows the main window. The base class is not called, so the
    // command line is never parsed and any arguments are ignored.
    bool OnInit() override;
    int OnExit() override;
};

wxDECLARE_APP(Tallywick);

#endif
