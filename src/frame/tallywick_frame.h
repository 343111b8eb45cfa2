// The main window: three number fields, the Convert button and the menus.
#ifndef TALLYWICK_FRAME_TALLYWICK_FRAME_H
#define TALLYWICK_FRAME_TALLYWICK_FRAME_H

#include <wx/accel.h>
#include <wx/frame.h>

#include <vector>

class wxClipboardTextEvent;
class wxTextCtrl;

// Command identifiers. The values are fixed; do not renumber them.
enum
{
    ID_Quit = 1,
    ID_About = 2,
    ID_Website = 3,
    ID_Donate = 4,
    ID_Convert = 5,
    ID_NumberField = 6 // shared by all three number fields
};

// Names a number field and so its base.
using SourceField = int;
constexpr SourceField SourceField_Decimal = 0;
constexpr SourceField SourceField_Hex = 1;
constexpr SourceField SourceField_Binary = 2;

class TallywickFrame : public wxFrame
{
public:
    TallywickFrame(const wxString& title, const wxPoint& pos,
                   const wxSize& size);

    // Reads the current source field and, if it holds a number, rewrites all
    // three fields with it.
    void Convert();

private:
    void CreateMenus();
    void SetSourceField(const wxObject* object);

    void OnQuit(wxCommandEvent& event);
    void OnAbout(wxCommandEvent& event);
    void OnWebsite(wxCommandEvent& event);
    void OnDonate(wxCommandEvent& event);
    void OnConvertButton(wxCommandEvent& event);
    void OnNumberFieldEvent(wxCommandEvent& event);
    void OnNumberFieldPaste(wxClipboardTextEvent& event);
    void OnCharHook(wxKeyEvent& event);

    wxTextCtrl* m_decimalField = nullptr;
    wxTextCtrl* m_hexField = nullptr;
    wxTextCtrl* m_binaryField = nullptr;
    SourceField m_sourceField = SourceField_Decimal;
    // The menus' accelerators, for the key hook; read once from the menus.
    std::vector<wxAcceleratorEntry> m_accelerators;

    wxDECLARE_EVENT_TABLE();
};

// The main window as the program opens it: its title, its place and the
// size it asks for, which gives way to the fitted one. Not yet shown. The
// window tests build theirs here too, so that it is the program's.
TallywickFrame* CreateMainFrame();

#endif
