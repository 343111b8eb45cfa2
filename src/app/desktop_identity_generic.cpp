// Ports whose desktops match a window to its program by the executable.
#include "desktop_identity.h"

void SetDesktopIdentity(const char* /* appId */, const char* /* name */) {}
