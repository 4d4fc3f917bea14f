/*
 * Saves a command's results to a file through a COM buffer object and words the success line.
 * formatCommandResult reads the command's name, creates the buffer, picks the whole results or the
 * array inside their first element, and has the buffer save it. Failures leave as exceptions, so
 * the success text is built only after the save.
 */
#include "ResultFile.h"

#include "ComCalls.h"
#include "ECommandExecute.h"

namespace Console {

namespace {

_bstr_t commandName(const IKV_CommandPtr& command)
{
    const IKV_PropertiesPtr properties(command);
    if (!properties)
        _com_issue_error(E_NOINTERFACE);
    VARIANT_BOOL has = VARIANT_FALSE;
    checkCall(properties->HasProperty(_bstr_t(L"Name"), &has), properties, IID_IKV_Properties);
    if (!has)
        return _bstr_t();
    BSTR name = nullptr;
    checkCall(properties->GetProperty(_bstr_t(L"Name"), &name), properties, IID_IKV_Properties);
    // The false hands the BSTR over without a copy, so the _bstr_t frees it.
    return _bstr_t(name, false);
}

// Whether the command's first output is an array; no output description fails the call.
bool firstOutputIsArray(const IKV_CommandPtr& command)
{
    SAFEARRAY* outputs = nullptr;
    checkCall(command->GetOutputDescriptions(&outputs), command, IID_IKV_Command);
    const SafeArrayHolder held(outputs);
    if (!outputs)
        _com_issue_error(DISP_E_BADINDEX);
    const kcl::detail::VariantArrayReader descriptions(outputs);
    if (descriptions.count() < 1)
        _com_issue_error(DISP_E_BADINDEX);
    const VARIANT& first = descriptions.at(0);
    IKV_ValueDescriptionPtr description;
    // IDispatch derives from IUnknown and both pointers share one slot of the VARIANT, so
    // V_UNKNOWN reads either kind; the assignment queries for the description interface.
    if (V_VT(&first) == VT_DISPATCH || V_VT(&first) == VT_UNKNOWN)
        description = V_UNKNOWN(&first);
    if (!description)
        _com_issue_error(E_NOINTERFACE);
    VARIANT_BOOL isArray = VARIANT_FALSE;
    checkCall(description->get_IsArray(&isArray), description, IID_IKV_ValueDescription);
    return isArray != VARIANT_FALSE;
}

// The array that the first result holds; null when there is none.
SAFEARRAY* firstResultArray(SAFEARRAY* results)
{
    if (!results)
        return nullptr;
    const kcl::detail::VariantArrayReader elements(results);
    if (elements.count() < 1)
        return nullptr;
    const VARIANT& first = elements.at(0);
    // Only an array of VARIANTs counts: a byte array gives null. The pointer is borrowed from
    // results, so the caller must not destroy it.
    return V_VT(&first) == (VT_ARRAY | VT_VARIANT) ? V_ARRAY(&first) : nullptr;
}

} // namespace

std::string formatCommandResult(SAFEARRAY* results, const std::string& fullPath, const IKV_CommandPtr& command)
{
    const _bstr_t name = commandName(command);
    IKV_BufferPtr buffer;
    checkCall(buffer.CreateInstance(L"CKavrelHelper7.BufferAccessor"), nullptr, IID_IKV_Buffer);
    SAFEARRAY* data = results;
    if (firstOutputIsArray(command)) {
        data = firstResultArray(results);
        // Nothing to write is no success.
        if (!data)
            throw ECommandExecute(_bstr_t(L"The command's first result holds no array: nothing was written"));
    }
    checkCall(buffer->put_Data(data), buffer, IID_IKV_Buffer);
    checkCall(buffer->Save(_bstr_t(fullPath.c_str())), buffer, IID_IKV_Buffer);
    return ansiText(name) + ": Command Successful!\r\n";
}

} // namespace Console
