// The main window's minimum size.
#ifndef TALLYWICK_FRAME_MINIMUM_SIZE_H
#define TALLYWICK_FRAME_MINIMUM_SIZE_H

class wxTopLevelWindow;

// Makes the minimum client size that `window` has been given hold in every
// state the window goes through, maximized and restored too, without the
// window growing; and where the toolkit draws the title bar itself (GTK on
// Wayland), keeps the window wide enough for the whole title.
void KeepMinimumSize(wxTopLevelWindow& window);

#endif
