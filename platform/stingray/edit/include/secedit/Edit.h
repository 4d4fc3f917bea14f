#pragma once

#include <secedit/Language.h>

#include <string>
#include <vector>

// A position in the text: 0-based line and column.
struct SECEditLineCol
{
    int line = 0;
    int col = 0;
    bool operator==(const SECEditLineCol&) const = default;
    auto operator<=>(const SECEditLineCol&) const = default;
};

// Told of every change of a model: lines first..last (before the change) were replaced, and
// the text now has lineDelta more lines (fewer when negative).
class SECEditObserver
{
public:
    virtual ~SECEditObserver() = default;
    virtual void OnEditChanged(int firstLine, int lastLine, int lineDelta) = 0;
};

// The text model of the edit kit: an array of lines, each keeping its own line end ("\r\n",
// "\n", "\r"; the last line has none), so a file is written back with the bytes it was read
// with. There is always at least one line. Edits are undone and redone in steps; the modified
// flag follows them (back at the saved state it is clear again).
class SECEDIT_API SECEdit
{
public:
    // The longest line the model holds (without its line end); longer lines are refused.
    enum : int { MaxLineLength = 4096 };

    SECEdit();
    virtual ~SECEdit();
    SECEdit(const SECEdit&) = delete;
    SECEdit& operator=(const SECEdit&) = delete;

    // The language (registered by SECEditLangConfig) that colours the text; FALSE when none is
    // registered under the name (the text is then plain). A later registration of the name applies.
    BOOL SetLanguage(LPCSTR lpszName);
    CString GetLanguage() const { return m_strLanguage; }
    std::shared_ptr<const SECEditLanguage> GetLanguageConfig() const;
    // The coloured runs of a line.
    std::vector<SECEditSpan> GetLineSpans(int nLine) const;

    // An empty, unmodified text without undo steps.
    void NewText();
    // Non-zero when the file was read whole; the text is then the file's (undo steps cleared).
    // A file with a byte 0 or a line above MaxLineLength is refused and the text kept.
    BOOL ReadFile(LPCSTR lpszPath);
    // Non-zero when the text was written; the modified flag is cleared.
    BOOL WriteFile(LPCSTR lpszPath);

    BOOL GetModified() const;
    void SetModified(BOOL bModified = TRUE);
    BOOL GetReadOnly() const { return m_bReadOnly; }
    // A read-only model refuses the user's edits through the controller; the program still
    // inserts and deletes.
    void SetReadOnly(BOOL bReadOnly = TRUE) { m_bReadOnly = bReadOnly; }
    BOOL GetOverStrike() const { return m_bOverStrike; }
    void SetOverStrike(BOOL bOverStrike) { m_bOverStrike = bOverStrike; }
    // Without undo steps (off: the steps kept are dropped) the edits cannot be undone, and a text
    // that only grows, like a log, keeps no copy of what came and went.
    void SetUndoEnabled(BOOL bEnabled);
    BOOL GetUndoEnabled() const { return m_bUndoEnabled; }

    // The whole text with its line ends.
    CString GetEditText() const;
    // The text between two positions.
    CString GetText(SECEditLineCol start, SECEditLineCol end) const;
    // The position after the last character; (0,0) for an empty text.
    SECEditLineCol GetDocEnd() const;
    int GetLineCount() const { return static_cast<int>(m_lines.size()); }
    int GetLastLine() const { return GetLineCount() - 1; }
    int GetLineLength(int nLine) const;
    CString GetLine(int nLine) const;

    // Inserts text (with any line ends) at a position inside the text; the end of the inserted
    // text in pEnd. FALSE (nothing changed) for a position outside or a line that would be too long.
    BOOL InsertText(int nLine, int nCol, LPCSTR lpszText, SECEditLineCol* pEnd = nullptr);
    // Deletes from one position to another (in any order); positions are clamped to the text.
    BOOL DeleteText(int nLine1, int nCol1, int nLine2, int nCol2);

    BOOL CanUndo() const { return !m_undo.empty(); }
    BOOL CanRedo() const { return !m_redo.empty(); }
    // The position where the undone (redone) edit was, for the caret; FALSE when there is none.
    BOOL Undo(SECEditLineCol* pCaret = nullptr);
    BOOL Redo(SECEditLineCol* pCaret = nullptr);

    // Offsets into GetEditText and positions.
    int OffsetFromLineCol(SECEditLineCol position) const;
    SECEditLineCol LineColFromOffset(int nOffset) const;
    // The position moved inside the text.
    SECEditLineCol Clamp(SECEditLineCol position) const;

    void AddObserver(SECEditObserver* pObserver);
    void RemoveObserver(SECEditObserver* pObserver);

protected:
    struct Line
    {
        std::string text;
        std::string end;  // the line end; empty on the last line
    };
    struct Step
    {
        bool insert;  // else a deletion
        SECEditLineCol start, end;
        std::string text;
    };

    // The raw edits, with no undo bookkeeping.
    bool insertRaw(SECEditLineCol at, const std::string& text, SECEditLineCol& end);
    std::string deleteRaw(SECEditLineCol start, SECEditLineCol end);
    void notify(int firstLine, int lastLine, int lineDelta);
    void recordStep(Step step);
    static std::vector<Line> splitLines(const std::string& text);

    std::vector<Line> m_lines;
    std::vector<Step> m_undo, m_redo;
    size_t m_savedDepth;    // undo steps at the last save (SIZE_MAX: the saved state is gone)
    bool m_bForcedModified;
    BOOL m_bReadOnly;
    BOOL m_bOverStrike;
    BOOL m_bUndoEnabled = TRUE;
    CString m_strLanguage;
    std::vector<SECEditObserver*> m_observers;
};
