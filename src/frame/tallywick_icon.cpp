// The program icon. On Windows it comes from the resource script; elsewhere
// from pixel data compiled in, so that no file is read at start-up.
#include "tallywick_icon.h"

#include <wx/icon.h>

#ifndef __WXMSW__
#include <wx/bitmap.h>
#include <wx/image.h>

#include "tallywick_icon_pixels.h"

#include <cstring>

namespace
{

wxIcon IconFromPixels(int size, const unsigned char* rgba)
{
    wxImage image(size, size, false);
    image.SetAlpha();
    unsigned char* rgb = image.GetData();
    unsigned char* alpha = image.GetAlpha();
    for (int i = 0; i < size * size; ++i)
    {
        std::memcpy(rgb + 3 * i, rgba + 4 * i, 3);
        alpha[i] = rgba[4 * i + 3];
    }
    wxIcon icon;
    icon.CopyFromBitmap(wxBitmap(image));
    return icon;
}

} // namespace
#endif

wxIconBundle TallywickIcons()
{
    wxIconBundle icons;
#ifdef __WXMSW__
    // wxICON loads the large image only; the small one is asked for by size,
    // so the title bar shows the 16 px drawing rather than a shrunk 32 px.
    icons.AddIcon(wxICON(tallywick));
    icons.AddIcon(wxIcon("tallywick", wxBITMAP_TYPE_ICO_RESOURCE, 16, 16));
#else
    icons.AddIcon(IconFromPixels(16, kTallywickIcon16));
    icons.AddIcon(IconFromPixels(32, kTallywickIcon32));
#endif
    return icons;
}
