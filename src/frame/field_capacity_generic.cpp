// The number fields' capacity on ports with no known limit of their own: the
// toolkit's field is left as it is.
#include "field_capacity.h"

void KeepInsertionsWhole(wxTextCtrl& /* field */) {}

bool CanHoldClipboardPaste(const wxTextCtrl& /* field */) { return true; }
