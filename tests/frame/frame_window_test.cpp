// The main window as it opens, its keyboard order, and which field a
// conversion reads.
#include "gui_fixture.h"

#include <wx/button.h>
#include <wx/panel.h>
#include <wx/sizer.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <cstdlib>

namespace
{

using WindowTest = FrameFixture;

TEST_F(WindowTest, OpensAtItsPlaceFittedToItsContent)
{
    TallywickFrame* frame = Frame();
    EXPECT_EQ(frame->GetTitle(), "Tallywick");
    EXPECT_EQ(frame->GetPosition(), wxPoint(50, 50));
    EXPECT_EQ(frame->GetScreenPosition(), wxPoint(50, 50));

    // The requested size gives way to the content's: the panel fills the
    // client area, which is as tall as the content and as wide as the
    // content or the menu bar, whichever is wider.
    wxWindow* panel = ConvertButton()->GetParent();
    const wxSize content = panel->GetSizer()->GetMinSize();
    EXPECT_EQ(panel->GetSize(), frame->GetClientSize());
    EXPECT_EQ(frame->GetClientSize().y, content.y);
    EXPECT_GE(frame->GetClientSize().x, content.x);
    EXPECT_NE(frame->GetSize(), wxSize(550, 570));
    EXPECT_LT(frame->GetSize().x, 550);

    // Resizable, but not below the content's size, where the controls would
    // overlap: asked for less, the window keeps its size (the desktop rows
    // ask through window managers too, and after maximize and restore). No
    // upper limit and no status bar.
    EXPECT_EQ(frame->GetWindowStyleFlag() & wxDEFAULT_FRAME_STYLE,
              wxDEFAULT_FRAME_STYLE);
    const wxSize fitted = frame->GetClientSize();
    frame->SetClientSize(40, 40);
    EXPECT_TRUE(WaitUntil([&] { return frame->GetClientSize() == fitted; }))
        << "asked for 40x40, the client area is "
        << ::testing::PrintToString(frame->GetClientSize()) << ", the content "
        << ::testing::PrintToString(content);
    EXPECT_EQ(panel->GetSize(), fitted);
    EXPECT_EQ(frame->GetMaxSize(), wxDefaultSize);
    EXPECT_EQ(frame->GetStatusBar(), nullptr);
    EXPECT_NE(frame->GetMenuBar(), nullptr);

    EXPECT_EQ(Texts(), (FieldTexts{"", "", ""}));
}

TEST_F(WindowTest, LaysOutThreeLabelledRowsAboveACentredButton)
{
    // Creation order ties each label to its field for screen readers.
    wxWindowList& children = ConvertButton()->GetParent()->GetChildren();
    const std::vector<wxWindow*> expectedOrder = ControlsInCreationOrder();
    ASSERT_EQ(children.size(), expectedOrder.size());
    size_t i = 0;
    for (const wxWindow* child : children)
        EXPECT_EQ(child, expectedOrder[i++]) << "child " << i;

    const char* const labels[] = {"Decimal", "Hex", "Binary"};
    const wxRect first = Field(SourceField_Decimal)->GetRect();
    for (SourceField f = SourceField_Decimal; f <= SourceField_Binary; ++f)
    {
        SCOPED_TRACE(labels[f]);
        EXPECT_EQ(Label(f)->GetLabel(), labels[f]);
        EXPECT_EQ(Field(f)->GetId(), ID_NumberField);
        EXPECT_TRUE(Field(f)->HasFlag(wxTE_PROCESS_ENTER));
        EXPECT_TRUE(Field(f)->IsSingleLine());

        // Same width and column; rows 5 px borders and a 3 px gap apart.
        const wxRect field = Field(f)->GetRect();
        EXPECT_EQ(field.GetSize(), first.GetSize());
        EXPECT_EQ(field.x, first.x);
        EXPECT_EQ(field.y, first.y + f * (first.height + 2 * 5 + 3));
        // The label sits left of its field, centred on its row.
        const wxRect label = Label(f)->GetRect();
        EXPECT_LT(label.GetRight(), field.x);
        EXPECT_LE(std::abs((label.y + label.height / 2) -
                           (field.y + field.height / 2)),
                  1);
    }

    EXPECT_EQ(ConvertButton()->GetLabel(), "Convert");
    EXPECT_EQ(ConvertButton()->GetId(), ID_Convert);
    const wxRect button = ConvertButton()->GetRect();
    const wxRect lastRow = Field(SourceField_Binary)->GetRect();
    EXPECT_EQ(button.y, lastRow.GetBottom() + 1 + 5 + 5);
    const int panelWidth = ConvertButton()->GetParent()->GetClientSize().x;
    EXPECT_LE(std::abs(button.x + button.width / 2 - panelWidth / 2), 1);
}

TEST_F(WindowTest, DecimalIsTheSourceAtStart)
{
    // Nothing to read yet.
    ClickConvert();
    EXPECT_EQ(Texts(), (FieldTexts{"", "", ""}));

    // Texts put in without a change notification leave the source alone.
    PresetTexts({"12", "7", "1"});
    ClickConvert();
    EXPECT_EQ(Texts(), (FieldTexts{"12", "C", "1100"}));
}

TEST_F(WindowTest, TabGoesDecimalHexBinaryConvert)
{
    Click(Field(SourceField_Decimal));
    const wxWindow* expected[] = {Field(SourceField_Hex),
                                  Field(SourceField_Binary), ConvertButton()};
    for (const wxWindow* next : expected)
    {
        PressKey(WXK_TAB);
        EXPECT_TRUE(WaitUntil([&] { return wxWindow::FindFocus() == next; }))
            << "focus is on "
            << (wxWindow::FindFocus() ? wxWindow::FindFocus()->GetLabel()
                                      : wxString("nothing"))
            << ", expected " << next->GetLabel();
    }
}

// Which field a conversion reads is decided by the last text change, not by
// the focus or by converting.
using SourceFieldTest = FrameFixture;

TEST_F(SourceFieldTest, EnterInAFieldOnlyClickedIntoReadsTheLastEditedOne)
{
    TypeInto(Field(SourceField_Hex), "10");
    Click(Field(SourceField_Decimal));
    PressKey(WXK_RETURN);
    EXPECT_EQ(Texts(), (FieldTexts{"16", "10", "10000"}));
}

TEST_F(SourceFieldTest, AfterAConversionTheSourceIsBinary)
{
    TypeInto(Field(SourceField_Decimal), "12");
    PressKey(WXK_RETURN);
    ASSERT_EQ(Texts(), (FieldTexts{"12", "C", "1100"}));

    ClickConvert();
    EXPECT_EQ(Texts(), (FieldTexts{"12", "C", "1100"}));

    // Binary is read, whatever the other two fields hold.
    PresetTexts({"99", "FF", "101"});
    ClickConvert();
    EXPECT_EQ(Texts(), (FieldTexts{"5", "5", "101"}));
}

TEST_F(SourceFieldTest, EmptiedHexIsReadAndNothingChanges)
{
    TypeInto(Field(SourceField_Decimal), "12");
    PressKey(WXK_RETURN);
    ASSERT_EQ(Texts(), (FieldTexts{"12", "C", "1100"}));

    TypeInto(Field(SourceField_Hex), "");
    ClickConvert();
    EXPECT_EQ(Texts(), (FieldTexts{"12", "", "1100"}));

    // Hex is still the source.
    PresetTexts({"12", "1F", "1100"});
    ClickConvert();
    EXPECT_EQ(Texts(), (FieldTexts{"31", "1F", "11111"}));
}

TEST_F(SourceFieldTest, UnparsableBinaryChangesNothingAndStaysTheSource)
{
    TypeInto(Field(SourceField_Binary), "xyz");
    PressKey(WXK_RETURN);
    EXPECT_EQ(Texts(), (FieldTexts{"", "", "xyz"}));

    PresetTexts({"9", "9", "11"});
    ClickConvert();
    EXPECT_EQ(Texts(), (FieldTexts{"3", "3", "11"}));
}

} // namespace
