// Ports where the toolkit keeps a window's minimum size as it is given.
#include "minimum_size.h"

void KeepMinimumSize(wxTopLevelWindow& /* window */) {}
