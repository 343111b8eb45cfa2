// The menus, the About box and Exit.
#include "gui_fixture.h"

#include "expected_texts.h"

#include <wx/menu.h>
#include <wx/textctrl.h>

#include <memory>
#include <vector>

namespace
{

struct ItemCase
{
    int id;
    const char* label; // with mnemonic and accelerator
    const char* help;
    int accelFlags;
    int accelKey; // 0: no accelerator
};

struct MenuCase
{
    const char* title;
    std::vector<ItemCase> items;
};

const MenuCase kMenus[] = {
    {"&File",
     {{ID_About, "&About...\tCtrl-A", "Show about dialog", wxACCEL_CTRL, 'A'},
      {ID_Quit, "E&xit\tAlt-X", "Quit this program", wxACCEL_ALT, 'X'}}},
    {"&Pellucan Software",
     {{ID_Website, "Visit the website...", kExpectedWebsiteHelp, 0, 0},
      {ID_Donate, "Feed the little monsters...",
       "Help me feed the two little monsters that live with me.", 0, 0}}},
};

using MenuTest = FrameFixture;

TEST_F(MenuTest, BarHoldsTheFileAndVendorMenus)
{
    const wxMenuBar* bar = Frame()->GetMenuBar();
    ASSERT_NE(bar, nullptr);
    ASSERT_EQ(bar->GetMenuCount(), std::size(kMenus));
    for (size_t m = 0; m < std::size(kMenus); ++m)
    {
        const MenuCase& expected = kMenus[m];
        SCOPED_TRACE(expected.title);
        EXPECT_EQ(bar->GetMenuLabel(m), expected.title);
        const wxMenu* menu = bar->GetMenu(m);
        EXPECT_EQ(menu->GetStyle(), 0);
        const wxMenuItemList& items = menu->GetMenuItems();
        ASSERT_EQ(items.size(), expected.items.size());
        size_t i = 0;
        for (const wxMenuItem* item : items)
        {
            const ItemCase& e = expected.items[i++];
            SCOPED_TRACE(e.label);
            EXPECT_EQ(item->GetId(), e.id);
            EXPECT_EQ(item->GetItemLabel(), wxString::FromUTF8(e.label));
            EXPECT_EQ(item->GetHelp(), wxString::FromUTF8(e.help));
            EXPECT_EQ(item->GetKind(), wxITEM_NORMAL);
            EXPECT_FALSE(item->IsSubMenu());
            EXPECT_TRUE(item->IsEnabled());
            const std::unique_ptr<wxAcceleratorEntry> accel(item->GetAccel());
            if (e.accelKey == 0)
            {
                EXPECT_EQ(accel, nullptr);
                continue;
            }
            ASSERT_NE(accel, nullptr);
            EXPECT_EQ(accel->GetFlags(), e.accelFlags);
            EXPECT_EQ(accel->GetKeyCode(), e.accelKey);
        }
    }
}

TEST_F(MenuTest, CtrlAInANumberFieldOpensTheAboutBox)
{
    const char* const names[] = {"Decimal", "Hex", "Binary"};
    const char* const twelve[] = {"12", "C", "1100"};
    for (SourceField f = SourceField_Decimal; f <= SourceField_Binary; ++f)
    {
        SCOPED_TRACE(names[f]);
        TypeInto(Field(f), twelve[f]);
        const FieldTexts before = Texts();
        long from = 0;
        long to = 0;
        Field(f)->GetSelection(&from, &to);

        ExpectAboutBox about(Frame());
        wxTEST_DIALOG(PressKey('A', wxMOD_CONTROL), about);
        EXPECT_EQ(about.TimesShown(), 1);

        // The key opened the box and did nothing else: no text was
        // selected, and a conversion still reads the same field.
        EXPECT_EQ(Texts(), before);
        long fromAfter = 0;
        long toAfter = 0;
        Field(f)->GetSelection(&fromAfter, &toAfter);
        EXPECT_EQ(fromAfter, from);
        EXPECT_EQ(toAfter, to);
        EXPECT_EQ(wxWindow::FindFocus(), Field(f));
        PressKey(WXK_RETURN);
        EXPECT_EQ(Texts(), (FieldTexts{"12", "C", "1100"}));
    }
}

// Other modifiers with A are the field's own keys: Ctrl+Shift+A clears the
// selection in a GTK entry. An About box here would fail the test as an
// unexpected dialog.
TEST_F(MenuTest, CtrlShiftAInANumberFieldGoesToTheField)
{
    wxTextCtrl* field = Field(SourceField_Hex);
    TypeInto(field, "1F");
    field->SelectAll();
    PressKey('A', wxMOD_CONTROL | wxMOD_SHIFT);
    long from = 0;
    long to = 0;
    field->GetSelection(&from, &to);
    EXPECT_EQ(from, to) << "the field did not get the key";
    EXPECT_EQ(field->GetValue(), "1F");
}

TEST_F(MenuTest, AboutItemOpensTheAboutBox)
{
    PresetTexts({"1", "2", "3"});
    {
        ExpectAboutBox about(Frame());
        wxTEST_DIALOG(EXPECT_TRUE(Frame()->ProcessCommand(ID_About)), about);
        EXPECT_EQ(about.TimesShown(), 1);
    }
    {
        // Alt+F opens the File menu on About.
        Click(Field(SourceField_Hex));
        ExpectAboutBox about(Frame());
        wxTEST_DIALOG(ChooseFromMenu('F', 0), about);
        EXPECT_EQ(about.TimesShown(), 1);
    }
    EXPECT_EQ(Texts(), (FieldTexts{"1", "2", "3"}));
}

TEST_F(MenuTest, AltXInANumberFieldClosesTheWindowForGood)
{
    // Exit may not be refused, whatever the fields hold.
    Frame()->Bind(wxEVT_CLOSE_WINDOW,
                  [](wxCloseEvent& event)
                  {
                      if (event.CanVeto())
                          event.Veto();
                      else
                          event.Skip();
                  });
    TypeInto(Field(SourceField_Hex), "12");
    SendKey('X', wxMOD_ALT);
    EXPECT_TRUE(WaitUntil([this] { return !FrameExists(); }))
        << "the window is still open";
}

} // namespace
