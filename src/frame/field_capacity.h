// How much text a number field can hold, so that no text is ever cut: a
// number cut short would convert to a wrong value.
#ifndef TALLYWICK_FRAME_FIELD_CAPACITY_H
#define TALLYWICK_FRAME_FIELD_CAPACITY_H

class wxTextCtrl;

// Makes `field` refuse, whole, any insertion (typed, dropped or pasted) that
// it could not hold whole, where the native control would keep the start of
// it and silently drop the rest.
void RefuseInsertionsTooLongToHold(wxTextCtrl& field);

// Whether `field` can hold the text on the clipboard in place of its
// selection. True also when the clipboard cannot be read or holds no text:
// the toolkit's paste then does what it does, and the guard above still
// holds.
bool CanHoldClipboardPaste(const wxTextCtrl& field);

#endif
