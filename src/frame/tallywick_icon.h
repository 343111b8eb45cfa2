// The program's icon, built from images compiled into the program.
#ifndef TALLYWICK_FRAME_TALLYWICK_ICON_H
#define TALLYWICK_FRAME_TALLYWICK_ICON_H

#include <wx/iconbndl.h>

// The 16x16 and 32x32 images of the program icon.
wxIconBundle TallywickIcons();

#endif
