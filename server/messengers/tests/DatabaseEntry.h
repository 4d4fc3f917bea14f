// A chip component's entry of the chip database, built for a test project.
#pragma once

#include "CKavrel7.h"
#include "ServerPointers.h"

#include <comdef.h>

#include <string>

namespace streamtest {

// A database entry of a chip component: "CKavrelDatabase7.MutableDatabaseObject" in process.
class DatabaseObject {
public:
    explicit DatabaseObject(const wchar_t* uid)
    {
        CLSID classId;
        check(CLSIDFromProgID(L"CKavrelDatabase7.MutableDatabaseObject", &classId));
        check(CoCreateInstance(classId, nullptr, CLSCTX_ALL, IID_IKV_MutableDatabaseObject,
                               reinterpret_cast<void**>(&m_object)));
        check(m_object->SetUid(_bstr_t(uid)));
    }
    DatabaseObject& property(const wchar_t* name, const std::wstring& value)
    {
        check(m_object->SetProperty(_bstr_t(name), _bstr_t(value.c_str())));
        return *this;
    }
    DatabaseObject& feature(const DatabaseObject& entry)
    {
        check(m_object->AddToCollection(_bstr_t(L"Features"), IKV_DatabaseObjectPtr(entry.m_object)));
        return *this;
    }
    IKV_DatabaseObjectPtr object() const { return IKV_DatabaseObjectPtr(m_object); }

private:
    static void check(HRESULT hr)
    {
        if (FAILED(hr))
            _com_issue_error(hr);
    }
    IKV_MutableDatabaseObjectPtr m_object;
};

} // namespace streamtest
