/*
 * Holds a text as lines, each with its own line end, and offers editing by line and column, undo,
 * files and conversion to flat offsets. Edits pass through insertRaw and deleteRaw, which change
 * m_lines and notify the observers; InsertText and DeleteText record a step on top, while Undo and
 * Redo run the same two functions and move the step between the stacks. There is at least one line
 * at all times, so the last line can be read without a test. Whether the text is modified follows
 * from the undo depth compared with the depth at the last save.
 */
#include <secedit/Edit.h>

#include <algorithm>
#include <cstdio>
#include <cstring>

SECEdit::SECEdit() : m_lines(1), m_savedDepth(0), m_bForcedModified(false), m_bReadOnly(FALSE), m_bOverStrike(FALSE) {}

SECEdit::~SECEdit() = default;

// The name is kept even if no such language is found, in which case the result is FALSE and lines
// are shown as plain text. All lines are notified because their colours may change though their
// text does not.
BOOL SECEdit::SetLanguage(LPCSTR lpszName)
{
    m_strLanguage = lpszName ? lpszName : "";
    notify(0, GetLastLine(), 0);
    return SECEditLangConfig::FindLanguage(m_strLanguage) != nullptr;
}

std::shared_ptr<const SECEditLanguage> SECEdit::GetLanguageConfig() const
{
    return m_strLanguage.IsEmpty() ? nullptr : SECEditLangConfig::FindLanguage(m_strLanguage);
}

// A line outside the text has no spans. Without a language, a line that isn't empty is one Text
// span over its whole length.
std::vector<SECEditSpan> SECEdit::GetLineSpans(int nLine) const
{
    if (nLine < 0 || nLine >= GetLineCount())
        return {};
    const std::string& text = m_lines[static_cast<size_t>(nLine)].text;
    if (auto language = GetLanguageConfig())
        return language->Colourize(text.data(), static_cast<int>(text.size()));
    if (text.empty())
        return {};
    return {{0, static_cast<int>(text.size()), SECEditTokenKind::Text}};
}

// Cuts text at "\r\n", "\r" or "\n" and keeps each end as found, so joining the lines again gives
// the same bytes. "a\r\nb\n" gives "a", "b" and an empty last line. The result has one line more
// than there are line ends, so even empty text gives one.
std::vector<SECEdit::Line> SECEdit::splitLines(const std::string& text)
{
    std::vector<Line> lines(1);
    for (size_t i = 0; i < text.size(); ++i)
    {
        char c = text[i];
        if (c != '\r' && c != '\n')
        {
            lines.back().text += c;
            continue;
        }
        lines.back().end = (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') ? "\r\n" : std::string(1, c);
        // Steps over the second character of "\r\n", which would otherwise count as another line
        // end.
        i += lines.back().end.size() - 1;
        lines.emplace_back();
    }
    return lines;
}

void SECEdit::NewText()
{
    int oldLast = GetLastLine();
    m_lines.assign(1, Line());
    m_undo.clear();
    m_redo.clear();
    m_savedDepth = 0;
    m_bForcedModified = false;
    // Observers get the range in the old line numbers and the change in the number of lines: with
    // five lines before, this is 0, 4 and -4.
    notify(0, oldLast, -oldLast);
}

// The file is read and checked in full before the model is touched, so a failed read leaves the
// old text and its undo steps as they were. Files with a zero byte or a line longer than
// MaxLineLength are refused.
BOOL SECEdit::ReadFile(LPCSTR lpszPath)
{
    FILE* file = fopen(lpszPath, "rb");
    if (!file)
        return FALSE;
    std::string bytes;
    char chunk[65536];
    size_t got;
    while ((got = fread(chunk, 1, sizeof(chunk), file)) > 0)
        bytes.append(chunk, got);
    bool failed = ferror(file) != 0;
    fclose(file);
    if (failed || bytes.find('\0') != std::string::npos)
        return FALSE;
    std::vector<Line> lines = splitLines(bytes);
    if (std::any_of(lines.begin(), lines.end(), [](const Line& line) { return line.text.size() > MaxLineLength; }))
        return FALSE;
    int oldLast = GetLastLine();
    m_lines = std::move(lines);
    m_undo.clear();
    m_redo.clear();
    m_savedDepth = 0;
    m_bForcedModified = false;
    notify(0, oldLast, GetLastLine() - oldLast);
    return TRUE;
}

BOOL SECEdit::WriteFile(LPCSTR lpszPath)
{
    FILE* file = fopen(lpszPath, "wb");
    if (!file)
        return FALSE;
    bool written = true;
    for (const Line& line : m_lines)
        written = written && fwrite(line.text.data(), 1, line.text.size(), file) == line.text.size() &&
                  fwrite(line.end.data(), 1, line.end.size(), file) == line.end.size();
    // fclose writes out what is still buffered, so its result counts too. It stands first so that
    // the file is closed even after a failed write.
    written = fclose(file) == 0 && written;
    if (written)
        SetModified(FALSE);
    return written;
}

// Undoing back to the saved depth makes the text unmodified again. The flag covers changes that
// the depth cannot show.
BOOL SECEdit::GetModified() const { return m_bForcedModified || m_undo.size() != m_savedDepth; }

void SECEdit::SetModified(BOOL bModified)
{
    m_bForcedModified = bModified != FALSE;
    if (!bModified)
        m_savedDepth = m_undo.size();
}

CString SECEdit::GetEditText() const
{
    std::string text;
    for (const Line& line : m_lines)
        text += line.text + line.end;
    return CString(text.c_str(), static_cast<int>(text.size()));
}

CString SECEdit::GetText(SECEditLineCol start, SECEditLineCol end) const
{
    start = Clamp(start);
    end = Clamp(end);
    if (end < start)
        std::swap(start, end);
    std::string text;
    for (int line = start.line; line <= end.line; ++line)
    {
        const Line& current = m_lines[static_cast<size_t>(line)];
        // Only the first line is cut at its start and only the last at its end; the lines between
        // go in whole with their own line ends.
        size_t from = line == start.line ? static_cast<size_t>(start.col) : 0;
        size_t to = line == end.line ? static_cast<size_t>(end.col) : current.text.size();
        text += current.text.substr(from, to - from);
        if (line != end.line)
            text += current.end;
    }
    return CString(text.c_str(), static_cast<int>(text.size()));
}

SECEditLineCol SECEdit::GetDocEnd() const { return {GetLastLine(), static_cast<int>(m_lines.back().text.size())}; }

int SECEdit::GetLineLength(int nLine) const
{
    return nLine >= 0 && nLine < GetLineCount() ? static_cast<int>(m_lines[static_cast<size_t>(nLine)].text.size()) : 0;
}

CString SECEdit::GetLine(int nLine) const
{
    if (nLine < 0 || nLine >= GetLineCount())
        return {};
    return m_lines[static_cast<size_t>(nLine)].text.c_str();
}

SECEditLineCol SECEdit::Clamp(SECEditLineCol position) const
{
    position.line = std::clamp(position.line, 0, GetLastLine());
    position.col = std::clamp(position.col, 0, GetLineLength(position.line));
    return position;
}

// Inserts without recording a step. A position outside the text, or a result with a line over
// MaxLineLength, is refused before anything is changed. On success end is the position behind the
// inserted text.
bool SECEdit::insertRaw(SECEditLineCol at, const std::string& text, SECEditLineCol& end)
{
    if (at.line < 0 || at.line >= GetLineCount() || at.col < 0 || at.col > GetLineLength(at.line))
        return false;
    std::vector<Line> parts = splitLines(text);
    Line& line = m_lines[static_cast<size_t>(at.line)];
    std::string head = line.text.substr(0, static_cast<size_t>(at.col)), tail = line.text.substr(static_cast<size_t>(at.col));
    // The first and the last part join what stood before and after the position, so their lengths
    // are counted together with head or tail. Parts in between stand alone and are checked in the
    // loop.
    size_t longest = parts.size() == 1 ? head.size() + parts[0].text.size() + tail.size()
                                       : std::max(head.size() + parts[0].text.size(), parts.back().text.size() + tail.size());
    for (size_t i = 1; i + 1 < parts.size(); ++i)
        longest = std::max(longest, parts[i].text.size());
    if (longest > MaxLineLength)
        return false;
    if (parts.size() == 1)
    {
        line.text = head + parts[0].text + tail;
        end = {at.line, at.col + static_cast<int>(parts[0].text.size())};
        notify(at.line, at.line, 0);
        return true;
    }
    // The old line end moves to the last new line, as that now holds the old tail. Inserting
    // "X\r\nY" at column 2 of "abcd" gives "abX" and "Ycd", with end on the second line at column
    // 1.
    std::string tailEnd = line.end;
    line.text = head + parts[0].text;
    line.end = parts[0].end;
    end = {at.line + static_cast<int>(parts.size()) - 1, static_cast<int>(parts.back().text.size())};
    parts.back().text += tail;
    parts.back().end = tailEnd;
    // This may move the lines in memory, so the reference line must not be used after it.
    m_lines.insert(m_lines.begin() + at.line + 1, parts.begin() + 1, parts.end());
    notify(at.line, at.line, static_cast<int>(parts.size()) - 1);
    return true;
}

// Needs positions inside the text with start not after end. Returns the removed text with its line
// ends, which is what Undo has to insert again.
std::string SECEdit::deleteRaw(SECEditLineCol start, SECEditLineCol end)
{
    std::string removed = static_cast<LPCSTR>(GetText(start, end));
    Line& first = m_lines[static_cast<size_t>(start.line)];
    if (start.line == end.line)
    {
        first.text.erase(static_cast<size_t>(start.col), static_cast<size_t>(end.col - start.col));
        notify(start.line, start.line, 0);
        return removed;
    }
    const Line& last = m_lines[static_cast<size_t>(end.line)];
    first.text = first.text.substr(0, static_cast<size_t>(start.col)) + last.text.substr(static_cast<size_t>(end.col));
    // The joined line takes the end of the last one. If that was the final line of the text, the
    // result correctly has no line end either.
    first.end = last.end;
    m_lines.erase(m_lines.begin() + start.line + 1, m_lines.begin() + end.line + 1);
    notify(start.line, end.line, start.line - end.line);
    return removed;
}

BOOL SECEdit::InsertText(int nLine, int nCol, LPCSTR lpszText, SECEditLineCol* pEnd)
{
    std::string text = lpszText ? lpszText : "";
    SECEditLineCol start{nLine, nCol}, end;
    // Empty text changes nothing, records no step and notifies nobody; the result only tells
    // whether the position exists.
    if (text.empty())
    {
        if (pEnd)
            *pEnd = start;
        return Clamp(start) == start;
    }
    if (!insertRaw(start, text, end))
        return FALSE;
    recordStep({true, start, end, text});
    if (pEnd)
        *pEnd = end;
    return TRUE;
}

BOOL SECEdit::DeleteText(int nLine1, int nCol1, int nLine2, int nCol2)
{
    // Unlike InsertText, this accepts positions outside the text and in either order. If nothing
    // lies between them after clamping, the result is FALSE and no step is recorded.
    SECEditLineCol start = Clamp({nLine1, nCol1}), end = Clamp({nLine2, nCol2});
    if (end < start)
        std::swap(start, end);
    if (start == end)
        return FALSE;
    std::string removed = deleteRaw(start, end);
    recordStep({false, start, end, std::move(removed)});
    return TRUE;
}

void SECEdit::recordStep(Step step)
{
    // Example: saved at depth 3, undone to 1, then edited. The depth could grow to 3 again with a
    // different text and pass for saved; SIZE_MAX is a depth the stack never reaches.
    if (m_savedDepth > m_undo.size())
        m_savedDepth = SIZE_MAX;  // the saved state was undone and is gone now
    // The undone steps hold positions in a text that this edit has changed, so they can no longer
    // be replayed.
    m_redo.clear();
    if (!m_bUndoEnabled)
    {
        m_bForcedModified = true;
        return;
    }
    m_undo.push_back(std::move(step));
}

void SECEdit::SetUndoEnabled(BOOL bEnabled)
{
    m_bUndoEnabled = bEnabled;
    if (bEnabled)
        return;
    // Has to be read before the stacks are cleared: with both depths at 0, the flag alone
    // remembers that the text was changed.
    if (GetModified())
        m_bForcedModified = true;
    m_undo.clear();
    m_redo.clear();
    m_savedDepth = 0;
}

// Reverses the last step: inserted text is deleted, deleted text is inserted again. The caret goes
// to where the insertion began or behind the restored text. No step is recorded, as that would
// clear m_redo.
BOOL SECEdit::Undo(SECEditLineCol* pCaret)
{
    if (m_undo.empty())
        return FALSE;
    Step step = m_undo.back();
    m_undo.pop_back();
    SECEditLineCol end;
    if (step.insert)
        deleteRaw(step.start, step.end);
    else
        insertRaw(step.start, step.text, end);
    if (pCaret)
        *pCaret = step.insert ? step.start : step.end;
    m_redo.push_back(std::move(step));
    return TRUE;
}

BOOL SECEdit::Redo(SECEditLineCol* pCaret)
{
    if (m_redo.empty())
        return FALSE;
    Step step = m_redo.back();
    m_redo.pop_back();
    SECEditLineCol end;
    if (step.insert)
        insertRaw(step.start, step.text, end);
    else
        deleteRaw(step.start, step.end);
    if (pCaret)
        *pCaret = step.insert ? step.end : step.start;
    m_undo.push_back(std::move(step));
    return TRUE;
}

int SECEdit::OffsetFromLineCol(SECEditLineCol position) const
{
    position = Clamp(position);
    int offset = 0;
    for (int line = 0; line < position.line; ++line)
        offset += static_cast<int>(m_lines[static_cast<size_t>(line)].text.size() + m_lines[static_cast<size_t>(line)].end.size());
    return offset + position.col;
}

SECEditLineCol SECEdit::LineColFromOffset(int nOffset) const
{
    int remaining = std::max(nOffset, 0);
    for (int line = 0; line < GetLineCount(); ++line)
    {
        const Line& current = m_lines[static_cast<size_t>(line)];
        int length = static_cast<int>(current.text.size());
        if (remaining <= length || line == GetLastLine())
            return {line, std::min(remaining, length)};
        remaining -= length + static_cast<int>(current.end.size());
        if (remaining < 0)
            return {line, length};  // inside a line end
    }
    return GetDocEnd();
}

// Null and an observer already in the list are ignored, so each is called once per change. The
// model does not own its observers.
void SECEdit::AddObserver(SECEditObserver* pObserver)
{
    if (pObserver && std::find(m_observers.begin(), m_observers.end(), pObserver) == m_observers.end())
        m_observers.push_back(pObserver);
}

void SECEdit::RemoveObserver(SECEditObserver* pObserver)
{
    m_observers.erase(std::remove(m_observers.begin(), m_observers.end(), pObserver), m_observers.end());
}

void SECEdit::notify(int firstLine, int lastLine, int lineDelta)
{
    // Goes through a copy, so an observer may add or remove observers during the call without
    // upsetting the loop.
    for (SECEditObserver* observer : std::vector<SECEditObserver*>(m_observers))
        observer->OnEditChanged(firstLine, lastLine, lineDelta);
}
