// The program's icon.
#ifndef TALLYWICK_FRAME_TALLYWICK_ICON_H
#define TALLYWICK_FRAME_TALLYWICK_ICON_H

#include <wx/iconbndl.h>

// The images of the program icon, one for each size res/icon-sizes gives
// the program (16x16 and 32x32).
wxIconBundle TallywickIcons();

#endif
