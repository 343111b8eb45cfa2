// What the window shows to the desktop beyond wx: the names and labels a
// screen reader announces for the fields, and the icon images the window
// manager gets.
#include "gui_fixture.h"

#include "platform.h"
#include "tallywick_icon_pixels.h"

#include <wx/button.h>
#include <wx/stattext.h>
#include <wx/textctrl.h>

#include <gdk/gdkx.h>
#include <gtk/gtk.h>
#include <X11/Xatom.h>
#include <X11/Xlib.h>
// After the X11 headers and gtest: it needs the former, and Xlib's None
// macro would break the latter.
#include "x_property.h"

#include <climits>
#include <cstdint>
#include <vector>

namespace
{

// The objects that label `widget` for assistive technology.
std::vector<AtkObject*> LabelledBy(wxWindow* window)
{
    std::vector<AtkObject*> labels;
    AtkObject* accessible = gtk_widget_get_accessible(window->GetHandle());
    AtkRelationSet* relations = atk_object_ref_relation_set(accessible);
    if (AtkRelation* relation = atk_relation_set_get_relation_by_type(
            relations, ATK_RELATION_LABELLED_BY))
    {
        GPtrArray* targets = atk_relation_get_target(relation);
        for (guint i = 0; i < targets->len; ++i)
            labels.push_back(static_cast<AtkObject*>(targets->pdata[i]));
    }
    g_object_unref(relations);
    return labels;
}

using AccessibilityTest = FrameFixture;

TEST_F(AccessibilityTest, EachFieldIsLabelledByItsLabelAndConvertByNothing)
{
    const char* const names[] = {"Decimal", "Hex", "Binary"};
    for (SourceField f = SourceField_Decimal; f <= SourceField_Binary; ++f)
    {
        SCOPED_TRACE(names[f]);
        const std::vector<AtkObject*> labels = LabelledBy(Field(f));
        ASSERT_EQ(labels.size(), 1u);
        EXPECT_EQ(labels[0], gtk_widget_get_accessible(Label(f)->GetHandle()));
        EXPECT_STREQ(atk_object_get_name(labels[0]), names[f]);
    }
    EXPECT_TRUE(LabelledBy(ConvertButton()).empty());
}

// Tools that read names alone (not the labelled-by relation) get the label's
// text too; the button is named by its own label.
TEST_F(AccessibilityTest, EachFieldIsNamedByItsLabel)
{
    for (SourceField f = SourceField_Decimal; f <= SourceField_Binary; ++f)
    {
        SCOPED_TRACE(Label(f)->GetLabel());
        EXPECT_STREQ(atk_object_get_name(
                         gtk_widget_get_accessible(Field(f)->GetHandle())),
                     Label(f)->GetLabel().utf8_str());
    }
    EXPECT_STREQ(atk_object_get_name(
                     gtk_widget_get_accessible(ConvertButton()->GetHandle())),
                 "Convert");
}

int g_assertions = 0;

void CountAssertion(const wxString&, int, const wxString&, const wxString&,
                    const wxString&)
{
    ++g_assertions;
}

// A second guard would replace the first one's hook, which would then never
// be removed: it asserts and leaves the first in charge.
TEST_F(AccessibilityTest, DialogGuardIsOneAtATime)
{
    g_assertions = 0;
    const wxAssertHandler_t failTest = wxSetAssertHandler(CountAssertion);
    {
        const DialogGuard first(Frame());
        const DialogGuard second(Frame());
    }
    EXPECT_EQ(g_assertions, 1);
    {
        // Both gone: a new one may watch again.
        const DialogGuard again(Frame());
    }
    wxSetAssertHandler(failTest);
    EXPECT_EQ(g_assertions, 1);
}

struct IconImage
{
    unsigned long width;
    unsigned long height;
    std::vector<std::uint32_t> argb;
};

// The images of the window's _NET_WM_ICON: width, height, then the pixels
// as ARGB, one image after another.
std::vector<IconImage> WindowIconImages(wxWindow* window)
{
    GdkWindow* gdkWindow = gtk_widget_get_window(window->GetHandle());
    const auto values =
        ReadXProperty32(GDK_WINDOW_XDISPLAY(gdkWindow),
                        GDK_WINDOW_XID(gdkWindow), "_NET_WM_ICON", XA_CARDINAL,
                        LONG_MAX / 4)
            .value_or(std::vector<long>{});
    std::vector<IconImage> images;
    for (std::size_t i = 0; i + 2 <= values.size();)
    {
        IconImage image{static_cast<unsigned long>(values[i]),
                        static_cast<unsigned long>(values[i + 1]),
                        {}};
        i += 2;
        const unsigned long pixels = image.width * image.height;
        for (unsigned long p = 0; p < pixels && i < values.size(); ++p, ++i)
            image.argb.push_back(static_cast<std::uint32_t>(values[i]));
        images.push_back(std::move(image));
    }
    return images;
}

using WindowIconTest = FrameFixture;

TEST_F(WindowIconTest, CarriesTheShippedImagesOf16And32Pixels)
{
    const std::vector<IconImage> images = WindowIconImages(Frame());

    const struct
    {
        unsigned long size;
        const unsigned char* rgba;
    } expected[] = {{16, kTallywickIcon16}, {32, kTallywickIcon32}};
    ASSERT_EQ(images.size(), std::size(expected));
    for (const auto& e : expected)
    {
        SCOPED_TRACE(e.size);
        const IconImage* image = nullptr;
        for (const IconImage& candidate : images)
        {
            if (candidate.width == e.size && candidate.height == e.size)
                image = &candidate;
        }
        ASSERT_NE(image, nullptr) << "no image of this size";
        ASSERT_EQ(image->argb.size(), e.size * e.size);
        int wrong = 0;
        for (unsigned long p = 0; p < e.size * e.size; ++p)
        {
            const unsigned char* px = e.rgba + 4 * p;
            const std::uint32_t want = std::uint32_t{px[3]} << 24 |
                                       std::uint32_t{px[0]} << 16 |
                                       std::uint32_t{px[1]} << 8 | px[2];
            if (image->argb[p] != want && wrong++ < 3)
                ADD_FAILURE() << "pixel " << p << ": " << std::hex
                              << image->argb[p] << " instead of " << want;
        }
        EXPECT_EQ(wrong, 0);
    }
}

} // namespace
