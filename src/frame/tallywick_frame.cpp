// Construction of the main window, its menu commands and the conversion.
#include "tallywick_frame.h"

#include "build_config.h"
#include "key_accelerators.h"
#include "number_field.h"
#include "number_text.h"
#include "platform.h"

#include <wx/button.h>
#include <wx/log.h>
#include <wx/menu.h>
#include <wx/msgdlg.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>
#include <wx/utils.h>

wxBEGIN_EVENT_TABLE(TallywickFrame, wxFrame)
    EVT_MENU(ID_Quit, TallywickFrame::OnQuit)
    EVT_MENU(ID_About, TallywickFrame::OnAbout)
    EVT_MENU(ID_Website, TallywickFrame::OnWebsite)
    EVT_MENU(ID_Donate, TallywickFrame::OnDonate)

    EVT_BUTTON(ID_Convert, TallywickFrame::OnConvertButton)

    EVT_TEXT(ID_NumberField, TallywickFrame::OnNumberFieldEvent)
    EVT_TEXT_ENTER(ID_NumberField, TallywickFrame::OnNumberFieldEvent)
    EVT_TEXT_PASTE(ID_NumberField, TallywickFrame::OnNumberFieldPaste)

    EVT_CHAR_HOOK(TallywickFrame::OnCharHook)
wxEND_EVENT_TABLE()

TallywickFrame::TallywickFrame(const wxString& title, const wxPoint& pos,
                               const wxSize& size)
    : wxFrame(nullptr, wxID_ANY, title, pos, size, wxDEFAULT_FRAME_STYLE)
{
    SetIcons(TallywickIcons());
    FollowDesktopTitleBar(*this);
    CreateMenus();

    auto* panel = new wxPanel(this, wxID_ANY, wxDefaultPosition, wxDefaultSize,
                              wxTAB_TRAVERSAL | wxNO_BORDER);

    auto* box = new wxBoxSizer(wxVERTICAL);
    auto* grid = new wxGridSizer(2, FromDIP(3), 0);
    const wxSizerFlags cell =
        wxSizerFlags().CenterVertical().Border(wxALL, FromDIP(5));

    // Each label is created just before its field: GTK ties a label to the
    // next focusable control created after it, and Windows names a field
    // after the label before it. Tools that read names alone get the
    // label's text as the field's name too. Creation order also gives the
    // Tab order.
    const auto addRow = [&](const wxString& label)
    {
        grid->Add(new wxStaticText(panel, wxID_ANY, label), cell);
        auto* field = new NumberField(panel);
        SetAccessibleName(*field, label);
        grid->Add(field, cell);
        return field;
    };
    m_decimalField = addRow("Decimal");
    m_hexField = addRow("Hex");
    m_binaryField = addRow("Binary");
    box->Add(grid, wxSizerFlags());

    box->Add(new wxButton(panel, ID_Convert, "Convert"),
             wxSizerFlags().CenterHorizontal().Border(wxALL, FromDIP(5)));

    // The panel fills a sizer of the frame's own, which fits the frame by its
    // client size. Fit() sets the outer size instead, before the window
    // manager has told the decorations: wxGTK then holds the first show back
    // until it knows them and keeps that outer size, so the client area came
    // out short by the decorations, and openbox, asked about the still hidden
    // window, placed it at (0, 0). The fitted size is also the frame's
    // minimum, so it cannot be shrunk over its controls, also once it has
    // been maximized and restored. The panel's minimum follows its sizer, so
    // it still holds once the theme has been applied.
    panel->SetSizer(box);
    auto* frameSizer = new wxBoxSizer(wxVERTICAL);
    frameSizer->Add(panel, wxSizerFlags(1).Expand());
    SetSizerAndFit(frameSizer);
    KeepMinimumSize(*this);

    // Last, so that nothing raised while the controls were made counts.
    m_sourceField = SourceField_Decimal;
}

TallywickFrame* CreateMainFrame()
{
    return new TallywickFrame("Tallywick", wxPoint(50, 50), wxSize(550, 570));
}

void TallywickFrame::CreateMenus()
{
    // Style 0 as a long: a plain 0 also matches wxMenu(WXHMENU) on Windows.
    auto* fileMenu = new wxMenu(0L);
    fileMenu->Append(ID_About, "&About...\tCtrl-A", "Show about dialog");
    fileMenu->Append(ID_Quit, "E&xit\tAlt-X", "Quit this program");

    auto* vendorMenu = new wxMenu(0L);
    vendorMenu->Append(
        ID_Website, "Visit the website...",
        "Visit " + wxString::FromUTF8(TALLYWICK_VENDOR_SITE_NAME) + ".");
    vendorMenu->Append(ID_Donate, "Feed the little monsters...",
                       "Help me feed the two little monsters that live with "
                       "me.");

    auto* menuBar = new wxMenuBar();
    menuBar->Append(fileMenu, "&File");
    menuBar->Append(vendorMenu,
                    wxString::FromUTF8(TALLYWICK_VENDOR_MENU_TITLE));
    SetMenuBar(menuBar);

    m_accelerators = MenuAccelerators(*menuBar);
}

// Both wxGTK and wxMSW hand a key to the focused text field before the menu
// accelerators, so Ctrl+A would select a field's text instead of opening the
// About box. The frame's key hook sees every key first, so the menus' own
// accelerators are matched here. A box of the system's own (the About box)
// has no wx focus window in this frame and keeps its keys.
void TallywickFrame::OnCharHook(wxKeyEvent& event)
{
    wxWindow* focus = FindFocus();
    if (focus && wxGetTopLevelParent(focus) == this)
    {
        const int command = FindAcceleratorCommand(m_accelerators, event,
                                                   LatinKeyOfPhysicalKey);
        if (command != wxID_NONE)
        {
            ProcessCommand(command);
            return;
        }
    }
    event.Skip();
}

void TallywickFrame::OnQuit(wxCommandEvent& WXUNUSED(event)) { Close(true); }

void TallywickFrame::OnAbout(wxCommandEvent& WXUNUSED(event))
{
    const DialogGuard guard(this);
    wxMessageBox("Tallywick is a simple little program I wrote to help\n"
                 "me convert numbers more easily than using the\n"
                 "Windows Calculator app.\n \n" +
                     wxString::FromUTF8(TALLYWICK_ABOUT_CLOSING_LINES),
                 "About Tallywick", wxOK | wxICON_INFORMATION, this);
}

// A browser that cannot be started is ignored; without the log guard the
// toolkit would show its error in a dialog.
void TallywickFrame::OnWebsite(wxCommandEvent& WXUNUSED(event))
{
    wxLogNull noLog;
    wxLaunchDefaultBrowser(TALLYWICK_WEBSITE_ADDRESS);
}

void TallywickFrame::OnDonate(wxCommandEvent& WXUNUSED(event))
{
    wxLogNull noLog;
    wxLaunchDefaultBrowser(TALLYWICK_DONATION_ADDRESS);
}

void TallywickFrame::OnConvertButton(wxCommandEvent& WXUNUSED(event))
{
    Convert();
}

void TallywickFrame::OnNumberFieldEvent(wxCommandEvent& event)
{
    if (event.GetEventType() == wxEVT_TEXT_ENTER)
        Convert();
    else if (event.GetEventType() == wxEVT_TEXT)
        SetSourceField(event.GetEventObject());
}

// A paste that the field cannot hold whole is refused whole, before the
// toolkit replaces the selection with it: the field keeps its text and
// nothing is shown, so no cut-off number can be converted. Not skipping the
// event keeps the toolkit's own paste from running.
void TallywickFrame::OnNumberFieldPaste(wxClipboardTextEvent& event)
{
    const auto* field = wxDynamicCast(event.GetEventObject(), wxTextCtrl);
    if (!field || CanHoldClipboardPaste(*field))
        event.Skip();
}

// The three fields share one identifier, so the sender tells them apart.
void TallywickFrame::SetSourceField(const wxObject* object)
{
    if (object == m_decimalField)
        m_sourceField = SourceField_Decimal;
    else if (object == m_hexField)
        m_sourceField = SourceField_Hex;
    else if (object == m_binaryField)
        m_sourceField = SourceField_Binary;
}

void TallywickFrame::Convert()
{
    wxTextCtrl* source = nullptr;
    int base = 0;
    switch (m_sourceField)
    {
    case SourceField_Decimal:
        source = m_decimalField;
        base = 10;
        break;
    case SourceField_Hex:
        source = m_hexField;
        base = 16;
        break;
    case SourceField_Binary:
        source = m_binaryField;
        base = 2;
        break;
    default:
        return;
    }

    const std::optional<std::uint32_t> value =
        ParseNumber(source->GetValue(), base);
    if (!value)
        return;

    // SetValue, not ChangeValue: each write must report a text change, which
    // moves the source field on to Binary.
    m_decimalField->SetValue(FormatDecimal(*value));
    m_hexField->SetValue(FormatHex(*value));
    m_binaryField->SetValue(FormatBinary(*value));
}
