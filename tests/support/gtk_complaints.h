// Picks GTK's warnings and failed assertions out of what a program wrote on
// stderr: a window that GTK cannot lay out shows up there first.
#ifndef TALLYWICK_TESTS_SUPPORT_GTK_COMPLAINTS_H
#define TALLYWICK_TESTS_SUPPORT_GTK_COMPLAINTS_H

#include <sstream>
#include <string>

// The lines of `text` in which GTK warns or fails an assertion, or "".
inline std::string GtkComplaints(const std::string& text)
{
    std::istringstream lines(text);
    std::string complaints;
    for (std::string line; std::getline(lines, line);)
    {
        if (line.find("Gtk-WARNING") != std::string::npos ||
            line.find("Gtk-CRITICAL") != std::string::npos)
            complaints += line + "\n";
    }
    return complaints;
}

#endif
