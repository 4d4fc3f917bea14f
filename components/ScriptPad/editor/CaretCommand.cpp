/*
 * Turns a caret command string into a CaretCommand and carries it out on an editor. Parsing tries
 * the line forms on the first word and falls back to two numbers, so text that fits no form ends
 * as a Range. Applying branches on the kind: the line forms use only line and column, a range only
 * start and length.
 */
#include "CaretCommand.h"

#include <secedit.h>

#include <cstdio>

#include "ztk/string.h"
#include "ztk/variant.h"

namespace EditPanes {

namespace {

// An absent word counts 0; a word that is not a number throws.
unsigned long numberWord(const ztk::string& text, long index)
{
    const ztk::string word = text.word(index, ztk::string::ms_default_delimeter_string);
    if (word.empty())
        return 0;
    return static_cast<unsigned long>(ztk::variant(word));
}

} // namespace

CaretCommand parseCaretCommand(const char* text)
{
    const ztk::string command(text ? text : "");
    const ztk::string first = command.word(0, ": \t\n\r");
    CaretCommand parsed;
    int line = 0;
    int column = 0;
    // The longer form has to be tried first, because "l%i" also matches the front of "l12c5" and
    // would drop the column.
    if (std::sscanf(first.c_str(), "l%ic%i", &line, &column) == 2) {
        parsed.kind = CaretCommand::LineColumn;
        parsed.line = line;
        parsed.column = column;
    } else if (std::sscanf(first.c_str(), "l%i", &line) == 1) {
        parsed.kind = CaretCommand::Line;
        parsed.line = line;
    } else {
        try {
            // A throw from either word clears both numbers, so "100 x" gives 0, 0 and not 100, 0.
            parsed.start = numberWord(command, 0);
            parsed.length = numberWord(command, 1);
        } catch (const ztk::exception&) {
            parsed.start = 0;
            parsed.length = 0;
        }
    }
    return parsed;
}

void applyCaretCommand(const CaretCommand& command, SECEditController& controller, CWnd& view)
{
    if (command.kind != CaretCommand::Range) {
        controller.ClearSelection(TRUE);
        controller.CenterLine(command.line);
        controller.MoveCaret(command.line, command.column, TRUE);
        view.SetFocus();
        return;
    }
    const int start = static_cast<int>(command.start);
    // The end offset is exclusive of nothing but arithmetic: "100 20" selects from 100 to 120, and
    // the caret goes to the position of 120.
    const int end = static_cast<int>(command.start + command.length);
    const CPoint point = controller.PosFromChar(end);
    const int line = controller.LineFromChar(end);
    controller.ClearSelection(TRUE);
    controller.SetSel(start, end, FALSE);
    controller.SetShowSelAlways(TRUE);
    controller.MoveCaret(point, FALSE);
    controller.CenterLine(line);
}

} // namespace EditPanes
