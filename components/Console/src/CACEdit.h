// The edit field of the console's command combo box, completing the first command word as the
// user types.
#pragma once

#include <afxwin.h>

#include <string>
#include <vector>

namespace Console {

// What the completion reads of the console view.
class CompletionOwner {
public:
    virtual ~CompletionOwner() = default;
    virtual CComboBox& commandCombo() = 0;
    virtual std::vector<std::string> completionWords() const = 0;
};

class CACEdit : public CEdit {
public:
    void setOwner(CompletionOwner* owner) { m_owner = owner; }

protected:
    afx_msg BOOL OnTextUpdate();
    afx_msg void OnKeyDown(UINT key, UINT repeat, UINT flags);
    DECLARE_MESSAGE_MAP()

private:
    // Cleared by the keys that delete, tab or run, so their update is not completed.
    bool m_complete = true;
    CompletionOwner* m_owner = nullptr;
    // Set while the completion writes the text (that write updates the text again).
    bool m_writing = false;
};

} // namespace Console
