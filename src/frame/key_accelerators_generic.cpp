// Ports whose key codes do not depend on the keyboard layout (wxMSW's are
// virtual keys): a key always comes with its key code.
#include "key_accelerators.h"

int LatinKeyOfPhysicalKey(const wxKeyEvent& /* event */) { return WXK_NONE; }
