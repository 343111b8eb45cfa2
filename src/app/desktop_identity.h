// How the running program names itself to the desktop.
#ifndef TALLYWICK_APP_DESKTOP_IDENTITY_H
#define TALLYWICK_APP_DESKTOP_IDENTITY_H

// Tells the toolkit the application's id, by which a desktop matches the
// program's windows to its desktop entry, and its name as people read it.
// Must come before the toolkit starts.
void SetDesktopIdentity(const char* appId, const char* name);

#endif
