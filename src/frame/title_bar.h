// The buttons of the main window's title bar.
#ifndef TALLYWICK_FRAME_TITLE_BAR_H
#define TALLYWICK_FRAME_TITLE_BAR_H

class wxTopLevelWindow;

// Where the toolkit draws the title bar itself, gives it the desktop's own
// button layout, less the buttons that the window's style forbids, and
// follows the desktop's setting when it changes. Where the window manager
// draws the title bar, changes nothing.
void FollowDesktopTitleBar(wxTopLevelWindow& window);

#endif
