// The start-up floor: a minimal wx program with the same controls as the
// main window (two menus of two items, a panel, three labelled fields and a
// button in sizers, the panel in the frame's own sizer, fitted) and nothing
// else.
#include <wx/app.h>
#include <wx/button.h>
#include <wx/frame.h>
#include <wx/menu.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

namespace
{

// As tall as GTK makes a text field, as Tallywick's number fields are.
class Field : public wxTextCtrl
{
public:
    explicit Field(wxWindow* parent)
        : wxTextCtrl(parent, wxID_ANY, wxEmptyString, wxDefaultPosition,
                     wxDefaultSize, wxTE_PROCESS_ENTER)
    {
        InvalidateBestSize();
        SetInitialSize();
    }

protected:
    wxSize DoGetBestSize() const override
    {
        wxSize size = wxTextCtrl::DoGetBestSize();
#ifdef __WXGTK3__
        size.y = wxControl::DoGetBestSize().y;
#endif
        return size;
    }
};

class ReferenceFrame : public wxFrame
{
public:
    ReferenceFrame()
        : wxFrame(nullptr, wxID_ANY, "Reference", wxPoint(50, 50),
                  wxSize(550, 570))
    {
        // Plain identifiers: stock ones would bring stock labels and images.
        auto* fileMenu = new wxMenu;
        fileMenu->Append(1, "&About...\tCtrl-A");
        fileMenu->Append(2, "E&xit\tAlt-X");
        auto* otherMenu = new wxMenu;
        otherMenu->Append(3, "First item...");
        otherMenu->Append(4, "Second item...");
        auto* menuBar = new wxMenuBar;
        menuBar->Append(fileMenu, "&File");
        menuBar->Append(otherMenu, "&Other");
        SetMenuBar(menuBar);

        auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition,
                                  wxDefaultSize, wxTAB_TRAVERSAL | wxNO_BORDER);
        auto* box = new wxBoxSizer(wxVERTICAL);
        auto* grid = new wxGridSizer(2, 3, 0);
        const wxSizerFlags cell =
            wxSizerFlags().CenterVertical().Border(wxALL, 5);
        for (const char* label : {"Decimal", "Hex", "Binary"})
        {
            grid->Add(new wxStaticText(panel, wxID_ANY, label), cell);
            grid->Add(new Field(panel), cell);
        }
        box->Add(grid, wxSizerFlags());
        box->Add(new wxButton(panel, wxID_ANY, "Convert"),
                 wxSizerFlags().CenterHorizontal().Border(wxALL, 5));
        panel->SetSizer(box);
        auto* frameSizer = new wxBoxSizer(wxVERTICAL);
        frameSizer->Add(panel, wxSizerFlags(1).Expand());
        SetSizerAndFit(frameSizer);
    }
};

} // namespace

// Outside the anonymous namespace: wxIMPLEMENT_APP declares wxGetApp() for
// it, unused here.
class ReferenceApp : public wxApp
{
public:
    bool OnInit() override
    {
        auto* frame = new ReferenceFrame;
        frame->Show(true);
        SetTopWindow(frame);
        return true;
    }
};

wxIMPLEMENT_APP(ReferenceApp);
