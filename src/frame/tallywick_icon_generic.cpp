// The program icon from pixel data compiled in, so that no file is read at
// start-up.
#include "tallywick_icon.h"

#include "icon_images.h"

#include <wx/bitmap.h>
#include <wx/icon.h>
#include <wx/image.h>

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

wxIconBundle TallywickIcons()
{
    wxIconBundle icons;
    for (const TallywickIconImage& image : kTallywickIconImages)
        icons.AddIcon(IconFromPixels(image.size, image.rgba));
    return icons;
}
