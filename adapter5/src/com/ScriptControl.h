// The platform's Script Control ("MSScriptControl.ScriptControl") through its automation
// interface, bound by member name. Every operation throws _com_error (with the control's
// exception text as its error information) when it fails.
#pragma once

#include <atlbase.h>
#include <comdef.h>

#include <string>

namespace Kavrel {

class ScriptControl {
public:
    // The error object of the control's last script error; number 0 when there is none.
    struct ScriptError {
        long number = 0;
        std::string source;
        std::string description;
        long line = 0;
        long column = 0;
    };

    // Throws _com_error when the control cannot be created.
    ScriptControl();

    void setLanguage(const wchar_t* language);
    void setTimeout(long ms);
    void setAllowUI(bool allow);
    void setSiteWindow(long window);
    void addObject(const wchar_t* name, IDispatch* object, bool globalMembers);
    void addCode(BSTR code);
    _variant_t eval(const wchar_t* expression);
    // Never throws: a failure on the way reads as number 0.
    ScriptError lastError() const noexcept;

private:
    ATL::CComPtr<IDispatch> m_control;
};

} // namespace Kavrel

namespace Kavrel {

// When the control holds a script error: error information of IScriptCore with the error's
// source and "source\ndescription\nLine: n Column: n" (at most 2047 characters); true then.
bool reportScriptError(const ScriptControl& control) noexcept;

} // namespace Kavrel
