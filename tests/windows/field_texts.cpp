// A test helper run under Wine beside tallywick.exe: prints the text of each
// edit control in the top-level window titled "Tallywick", one a line, from
// the top of the window down, as UTF-8. It asks the fields themselves, so
// reading them neither needs nor disturbs the clipboard.
#include "edit_fields.h"

#include <cstdio>
#include <vector>

int main()
{
    const std::vector<HWND> fields = TallywickFields();
    for (const HWND field : fields)
        std::printf("%s\n", Utf8Text(field).c_str());
    return fields.empty() ? 1 : 0;
}
