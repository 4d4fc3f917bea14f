/*
 * Runs a program in a script interpreter and carries the outcome to a window. The task's run
 * records success or an error text in the task itself; the group's taskFinished then sends that
 * outcome to the view, passing the error as a heap copy. failureText turns such a text into what a
 * message box can show.
 */
#include "AsyncExecute.h"

#include "ScriptPadIds.h"

#include <comdef.h>

#include <cwchar>

#include "kcl/ScriptWrapper.h"

namespace ScriptPad {

namespace {

std::wstring joinedLines(std::initializer_list<std::wstring> parts)
{
    std::wstring joined;
    for (const std::wstring& part : parts) {
        // Empty parts are skipped along with their line break, so "A", "" and "B" give two lines.
        if (part.empty())
            continue;
        if (!joined.empty())
            joined += L'\n';
        joined += part;
    }
    return joined;
}

std::wstring wide(const _bstr_t& text)
{
    // An empty _bstr_t can hold a null pointer, from which a std::wstring must not be built.
    return text.length() ? static_cast<const wchar_t*>(text) : L"";
}

void check(HRESULT result, const kcl::IScriptInterpreterPtr& host)
{
    // Passing the interpreter lets the raised error pick up its error information, which run reads
    // as description and source.
    if (FAILED(result))
        _com_issue_errorex(result, host, __uuidof(IScriptInterpreter));
}

} // namespace

AsyncExecuteTask::AsyncExecuteTask(std::shared_ptr<const std::wstring> program) : m_program(std::move(program)) {}

void AsyncExecuteCodeTask::run()
{
    m_succeeded = false;
    // Failures become errorText here, so no exception leaves run on the worker thread.
    try {
        kcl::IScriptInterpreterPtr host = kcl::createScriptInterpreter();
        if (!host)
            _com_issue_error(E_POINTER);
        check(host->Create(_bstr_t(L"VBScript")), host);
        check(host->ExecuteCode(_bstr_t(), _bstr_t(m_program->c_str())), host);
        check(host->Close(), host);
        m_succeeded = true;
    } catch (const _com_error& error) {
        m_errorText = joinedLines({wide(_bstr_t(error.ErrorMessage())), wide(error.Description()), wide(error.Source())});
    } catch (...) {
        m_errorText = L"AsyncExecuteCodeTask failed. Unknown error.";
    }
}

AsyncExecuteTaskGroup::AsyncExecuteTaskGroup(HWND view) : TaskGroup(1, COINIT_APARTMENTTHREADED), m_view(view) {}

AsyncExecuteTaskGroup::~AsyncExecuteTaskGroup()
{
    // Stops the group while m_view and the taskFinished override still exist; both are gone by the
    // time the base destructor runs.
    stop();
}

void AsyncExecuteTaskGroup::detachView()
{
    // m_view is atomic because taskFinished may read it on another thread. A report that has
    // already read the handle is still sent.
    m_view = nullptr;
}

void AsyncExecuteTaskGroup::taskFinished(ztk::auto_ptr<kcl::Task> task)
{
    TaskGroup::taskFinished(task);
    const auto* executed = dynamic_cast<const AsyncExecuteTask*>(task.get());
    if (!executed)
        return;
    WPARAM succeeded = executed->succeeded() ? 1 : 0;
    LPARAM text = 0;
    if (!succeeded && !executed->errorText().empty()) {
        const std::wstring& error = executed->errorText();
        // One extra character holds the terminating null, and the array form of new has to match
        // the delete[] of whoever ends up owning the copy.
        auto* copy = new wchar_t[error.size() + 1];
        std::wmemcpy(copy, error.c_str(), error.size() + 1);
        text = reinterpret_cast<LPARAM>(copy);
    }
    // The view answers 1 and then owns the text; a view that has gone answers nothing.
    const HWND view = m_view;
    // SendMessageW returns only after the view has handled the message, so the answer settles
    // ownership. With no text the pointer is null and delete[] does nothing.
    if (!view || ::SendMessageW(view, MID_EXECUTE_FINISHED, succeeded, text) != 1)
        delete[] reinterpret_cast<wchar_t*>(text);
}

std::string failureText(const wchar_t* errorText)
{
    if (!errorText)
        return "Script execution failed. Unknown error.";
    // With -1 as the length the size includes the terminating null: "abc" gives 4 and a string of
    // 3. An empty text gives 1, so the second call is skipped and the result is empty.
    const int size = ::WideCharToMultiByte(CP_ACP, 0, errorText, -1, nullptr, 0, nullptr, nullptr);
    std::string text(size > 0 ? size - 1 : 0, '\0');
    if (size > 1)
        ::WideCharToMultiByte(CP_ACP, 0, errorText, -1, text.data(), size, nullptr, nullptr);
    return text;
}

} // namespace ScriptPad
