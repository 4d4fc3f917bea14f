// What the command worker reaches of the console view that submitted a line: the view's model,
// the width of its output, and the two reports it sends while the line runs. Called on the
// worker thread; each report returns once it is delivered.
#pragma once

#include <windows.h>
#include <comdef.h>

#include <string>

#include "TerminalData.h"

namespace Console {

class CommandView {
public:
    virtual ~CommandView() = default;

    virtual TerminalData& terminalData() = 0;
    // Characters per line of the view's output.
    virtual int lineWidth() = 0;
    // A piece of the running line's output, with its own line ends.
    virtual void sendCommandOutput(const std::string& text) = 0;
    // The end of a line: whether it ran without failure, and the recorded failure text.
    virtual void sendCommandFinished(bool succeeded, const _bstr_t& errorText) = 0;
};

// A view whose window takes the console's messages: output goes to the current component's
// print filter when it has one, else as MID_EXECUTE_COMMAND_OUTPUT (wParam 1, a new BSTR) to
// the window; the end as MID_EXECUTE_COMMAND_FINISHED (wParam the success flag, a new BSTR or
// none). The window frees each BSTR and answers non-zero; a window that is gone (the send
// answers 0) leaves the BSTR to the sender, which frees it.
class WindowCommandView : public CommandView {
public:
    // The output pane gives the line width; the model stays the caller's.
    WindowCommandView(TerminalData& data, HWND window, HWND outputPane);

    TerminalData& terminalData() override { return m_data; }
    // The output pane's client width divided by the width of "0" in its font; 80 when the pane
    // cannot tell.
    int lineWidth() override;
    void sendCommandOutput(const std::string& text) override;
    void sendCommandFinished(bool succeeded, const _bstr_t& errorText) override;

    HWND window() const { return m_window; }

private:
    TerminalData& m_data;
    HWND m_window;
    HWND m_outputPane;
};

} // namespace Console
