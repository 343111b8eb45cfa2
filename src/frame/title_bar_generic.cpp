// Ports whose title bars are the window manager's, drawn to its own layout.
#include "title_bar.h"

void FollowDesktopTitleBar(wxTopLevelWindow& /* window */) {}
