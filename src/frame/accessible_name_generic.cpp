// Ports where the system names a field after the label before it, and a
// dialog after its title.
#include "accessible_name.h"

void SetAccessibleName(wxWindow& /* window */, const wxString& /* name */) {}

DialogNamedByTitle::DialogNamedByTitle(const wxWindow* /* owner */) {}

DialogNamedByTitle::~DialogNamedByTitle() = default;
