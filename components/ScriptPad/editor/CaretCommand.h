// The command text with which the document manager opens a document at a place: "l<line>c<col>",
// "l<line>", or a start offset and a length ("100 20").
#pragma once

#include <afxwin.h>

class SECEditController;

namespace EditPanes {

struct CaretCommand {
    enum Kind { LineColumn, Line, Range };
    Kind kind = Range;
    int line = 0;
    int column = 0;
    unsigned long start = 0;
    unsigned long length = 0;
};

// A range whose words are not numbers is the range 0, 0.
CaretCommand parseCaretCommand(const char* text);

// Line forms put the caret there, centred, and focus the view; a range is selected with the
// caret at its end, the focus left where it is.
void applyCaretCommand(const CaretCommand& command, SECEditController& controller, CWnd& view);

} // namespace EditPanes
