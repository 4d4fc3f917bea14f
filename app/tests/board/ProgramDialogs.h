// The test side of the program's windows: child windows by id, texts set across the process
// boundary, the system's file dialogs and the message boxes of AppKavrel.exe answered by
// messages.
#pragma once

#include <windows.h>

#include "ProgramHarness.h"

#include <string>
#include <vector>

namespace programdialogs {

using appkavreltest::findChildWithText;
using appkavreltest::Program;
using appkavreltest::textsOf;
using appkavreltest::waitFor;

// The file name box of the system's file dialogs, and their file type list.
constexpr int kFileNameBox = 1148;
constexpr int kFileNameEdit = 1152;
constexpr int kFileTypeList = 1136;

using guiprobe::descendant;
using guiprobe::setText;

// The visible dialogs of the program (a progress dialog may stand beside the one asked for).
inline std::vector<HWND> dialogsOf(const Program& program)
{
    std::vector<HWND> found;
    for (HWND window : guiprobe::processWindows(program.id()))
        if (guiprobe::classOf(window) == "#32770")
            found.push_back(window);
    return found;
}

// The file name box of a visible file dialog of the program; null while there is none.
inline HWND fileNameBox(const Program& program, HWND* dialog)
{
    for (HWND box : dialogsOf(program)) {
        HWND name = GetDlgItem(box, kFileNameBox);
        if (!name)
            name = GetDlgItem(box, kFileNameEdit);
        if (!name)
            continue;
        if (dialog)
            *dialog = box;
        return name;
    }
    return nullptr;
}

// The program's file dialog answered: the path typed in, the file type (1-based, 0 leaves it)
// chosen, then OK.
inline bool answerFileDialog(const Program& program, const std::string& path, int fileType = 0)
{
    HWND dialog = nullptr;
    HWND name = nullptr;
    if (!waitFor([&] { return (name = fileNameBox(program, &dialog)) != nullptr; }, 30))
        return false;
    if (fileType > 0) {
        HWND types = GetDlgItem(dialog, kFileTypeList);
        SendMessageTimeoutA(types, CB_SETCURSEL, fileType - 1, 0, SMTO_ABORTIFHUNG, 10000, nullptr);
        for (const WORD notification : {CBN_SELCHANGE, CBN_SELENDOK})
            SendMessageTimeoutA(dialog, WM_COMMAND, MAKEWPARAM(kFileTypeList, notification), reinterpret_cast<LPARAM>(types),
                                SMTO_ABORTIFHUNG, 10000, nullptr);
    }
    setText(name, path);
    PostMessageA(dialog, WM_COMMAND, IDOK, 0);
    return waitFor([&] { return !IsWindow(dialog); }, 30);
}

// A message box of the program whose texts hold the text, answered with its button of that
// caption; its texts, empty when none came.
inline std::string answerMessage(const Program& program, const char* holding, const char* button)
{
    std::string answered;
    waitFor([&] {
        for (HWND box : dialogsOf(program)) {
            const std::string texts = textsOf(box);
            HWND chosen = texts.find(holding) == std::string::npos ? nullptr : findChildWithText(box, button);
            if (!chosen)
                continue;
            PostMessageA(chosen, BM_CLICK, 0, 0);
            answered = texts;
            return waitFor([&] { return !IsWindow(box); }, 10);
        }
        return false;
    }, 30);
    return answered;
}

} // namespace programdialogs
