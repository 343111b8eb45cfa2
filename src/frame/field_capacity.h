// How much text a number field can hold, so that no text is ever cut: a
// number cut short would convert to a wrong value.
#ifndef TALLYWICK_FRAME_FIELD_CAPACITY_H
#define TALLYWICK_FRAME_FIELD_CAPACITY_H

class wxTextCtrl;

// Keeps `field` from ever cutting what is typed, dropped or pasted into it,
// where the native control would keep the start and silently drop the rest.
// Where the control's limit can be raised (an edit control's 30,000
// characters), it is, so the field holds any paste whole; where it cannot
// (GtkEntry's), an insertion the field could not hold whole is refused whole.
void KeepInsertionsWhole(wxTextCtrl& field);

// Whether `field` can hold the text on the clipboard in place of its
// selection. True also when the clipboard cannot be read or holds no text:
// the toolkit's paste then does what it does, and the guard above still
// holds.
bool CanHoldClipboardPaste(const wxTextCtrl& field);

#endif
