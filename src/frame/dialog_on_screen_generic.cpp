// Ports whose dialogs the toolkit or the window manager keeps on screen.
#include "dialog_on_screen.h"

DialogOnScreenGuard::DialogOnScreenGuard(const wxWindow* /* owner */) {}

DialogOnScreenGuard::~DialogOnScreenGuard() = default;
