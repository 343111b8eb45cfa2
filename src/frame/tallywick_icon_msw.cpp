// The program icon on Windows, from the resource script.
#include "tallywick_icon.h"

#include "icon_sizes.h"

#include <wx/icon.h>

wxIconBundle TallywickIcons()
{
    // Each image asked for by its size: wxICON would load the large one
    // only, and the title bar would show it shrunk rather than its own
    // drawing.
    wxIconBundle icons;
    for (int size : kTallywickIconSizes)
        icons.AddIcon(
            wxIcon("tallywick", wxBITMAP_TYPE_ICO_RESOURCE, size, size));
    return icons;
}
