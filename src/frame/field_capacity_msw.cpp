// The number fields' capacity on wxMSW: an edit control holds 30,000
// characters unless told otherwise, and its limit can be raised.
#include "field_capacity.h"

#include <wx/textctrl.h>

// 0 raises the limit to the system's maximum.
void KeepInsertionsWhole(wxTextCtrl& field) { field.SetMaxLength(0); }

// Any paste fits once the limit is raised.
bool CanHoldClipboardPaste(const wxTextCtrl& /* field */) { return true; }
