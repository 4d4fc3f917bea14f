// Helpers of the helper library's tests: its classes created from the registered library, the
// thread's error information, arrays of VARIANT and a scratch folder.
#pragma once

#include "CKavrel7Pointers.h"
#include "CKavrelHelper7.h"

#include "ErrorInfoHook.h"

#include <gtest/gtest.h>

#include <windows.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <initializer_list>
#include <string>
#include <vector>

_COM_SMARTPTR_TYPEDEF(IDispatch, IID_IDispatch);
// Declares ISupportErrorInfoPtr, which the error convention tests use to ask an object which
// interfaces report errors.
_COM_SMARTPTR_TYPEDEF(ISupportErrorInfo, IID_ISupportErrorInfo);

namespace helpertest {

// Looks the ProgID up in the registry and creates the object in this process. An unknown ProgID or
// a failed creation throws nothing and gives a null pointer, so callers have to test the result.
template <class SmartPtr>
SmartPtr create(const wchar_t* progId)
{
    CLSID clsid;
    SmartPtr created;
    if (SUCCEEDED(CLSIDFromProgID(progId, &clsid)))
        CoCreateInstance(clsid, nullptr, CLSCTX_INPROC_SERVER, __uuidof(typename SmartPtr::Interface),
                         reinterpret_cast<void**>(&created));
    return created;
}

// A chip database entry made in this process ("CKavrelDatabase7.MutableDatabaseObject").
inline IKV_DatabaseObjectPtr databaseEntry(const wchar_t* uid, const wchar_t* coClass,
                                           std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties)
{
    const IKV_MutableDatabaseObjectPtr entry = create<IKV_MutableDatabaseObjectPtr>(L"CKavrelDatabase7.MutableDatabaseObject");
    if (!entry)
        return nullptr;
    entry->SetUid(_bstr_t(uid));
    // A null coClass leaves the property out altogether, as for a chip entry, instead of storing
    // an empty one.
    if (coClass)
        entry->SetProperty(_bstr_t(L"CoClass"), _bstr_t(coClass));
    for (const auto& [name, value] : properties)
        entry->SetProperty(_bstr_t(name), _bstr_t(value));
    // The conversion asks the object for its read-only interface; the new pointer holds its own
    // reference, so the entry outlives the local one.
    return IKV_DatabaseObjectPtr(entry);
}

// The defaults stand for "no error information": two empty strings and GUID_NULL.
struct ErrorReport {
    std::wstring description;
    std::wstring source;
    GUID guid = GUID_NULL;
};

// Takes the length from the BSTR itself, so characters behind an embedded null are kept. A null
// BSTR counts as empty text.
inline std::wstring textOf(BSTR text)
{
    return text ? std::wstring(text, SysStringLen(text)) : std::wstring();
}

// The thread's error information, taken (and so cleared).
inline ErrorReport takeError()
{
    ErrorReport report;
    IErrorInfo* info = nullptr;
    // GetErrorInfo answers S_FALSE when the thread has no error object, so a second takeError in a
    // row gives the default report.
    if (GetErrorInfo(0, &info) != S_OK || !info)
        return report;
    BSTR text = nullptr;
    info->GetDescription(&text);
    report.description = textOf(text);
    SysFreeString(text);
    // Reset after the free: if GetSource fails without setting it, textOf gives an empty string
    // and SysFreeString ignores the null, where the old pointer would be freed twice.
    text = nullptr;
    info->GetSource(&text);
    report.source = textOf(text);
    SysFreeString(text);
    info->GetGUID(&report.guid);
    info->Release();
    return report;
}

// An array the test owns, of VARIANT, with a chosen lower bound.
class VariantArray {
public:
    // Positions count from the lower bound: three values with a lower bound of 5 go to 5, 6 and 7.
    // SafeArrayPutElement stores copies, so the caller's values may go away afterwards.
    VariantArray(const std::vector<_variant_t>& values, long lowerBound = 0)
        : m_array(SafeArrayCreateVector(VT_VARIANT, lowerBound, static_cast<ULONG>(values.size())))
    {
        for (std::size_t index = 0; index < values.size(); ++index) {
            long position = lowerBound + static_cast<long>(index);
            SafeArrayPutElement(m_array, &position, const_cast<_variant_t*>(&values[index]));
        }
    }
    // Takes ownership of an array made elsewhere, for instance one returned by a call; the caller
    // must not destroy it as well. Null is allowed.
    explicit VariantArray(SAFEARRAY* taken) : m_array(taken) {}
    ~VariantArray()
    {
        if (m_array)
            SafeArrayDestroy(m_array);
    }
    // A copy would hold the same array and destroy it a second time.
    VariantArray(const VariantArray&) = delete;
    VariantArray& operator=(const VariantArray&) = delete;

    SAFEARRAY* get() const { return m_array; }
    long lowerBound() const
    {
        long bound = 0;
        SafeArrayGetLBound(m_array, 1, &bound);
        return bound;
    }
    // Bounds are inclusive: 5 to 7 gives 7 - 5 + 1 = 3, and an empty array has its upper bound one
    // below the lower, which gives 0. The starting values 0 and -1 also give 0 when the array is
    // null and both calls fail.
    long count() const
    {
        long lower = 0, upper = -1;
        SafeArrayGetLBound(m_array, 1, &lower);
        SafeArrayGetUBound(m_array, 1, &upper);
        return upper - lower + 1;
    }
    // Element `index` counted from the lower bound, read in place.
    const VARIANT& at(long index) const { return static_cast<const VARIANT*>(m_array->pvData)[index]; }

private:
    SAFEARRAY* m_array;
};

// A fresh folder under the build's temporary folder, removed with its files at the end.
class ScratchFolder {
public:
    // The process id in the name keeps test processes running side by side apart. Whatever an
    // earlier process with the same id left behind is removed before the folder is made.
    explicit ScratchFolder(const wchar_t* name)
    {
        wchar_t base[MAX_PATH] = {};
        GetTempPathW(MAX_PATH, base);
        m_path = std::wstring(base) + L"kvhelper-" + name + L"-" + std::to_wstring(GetCurrentProcessId());
        removeAll();
        CreateDirectoryW(m_path.c_str(), nullptr);
    }
    ~ScratchFolder() { removeAll(); }
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    std::wstring file(const std::wstring& name) const { return m_path + L"\\" + name; }
    const std::wstring& path() const { return m_path; }

    // Binary mode writes the bytes as given; text mode would turn each LF into CR LF.
    void write(const std::wstring& name, const std::string& bytes) const
    {
        std::ofstream out(std::filesystem::path(file(name)), std::ios::binary);
        out << bytes;
    }
    // Binary here too, so that tests see the real line ends. A file that cannot be opened reads as
    // empty.
    std::string read(const std::wstring& name) const
    {
        std::ifstream in(std::filesystem::path(file(name)), std::ios::binary);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

private:
    // Clears one level only: DeleteFileW does not remove directories, so a test that makes a
    // subfolder has to remove it itself, or the final RemoveDirectoryW fails on a folder that is
    // not empty.
    void removeAll()
    {
        WIN32_FIND_DATAW found;
        const HANDLE search = FindFirstFileW((m_path + L"\\*").c_str(), &found);
        if (search != INVALID_HANDLE_VALUE) {
            do {
                const std::wstring path = m_path + L"\\" + found.cFileName;
                // DeleteFileW refuses read-only files, so the attribute is dropped first.
                SetFileAttributesW(path.c_str(), FILE_ATTRIBUTE_NORMAL);
                DeleteFileW(path.c_str());
            } while (FindNextFileW(search, &found));
            // The open search holds the folder, so it has to be closed before the folder is
            // removed.
            FindClose(search);
        }
        SetFileAttributesW(m_path.c_str(), FILE_ATTRIBUTE_DIRECTORY);
        RemoveDirectoryW(m_path.c_str());
    }

    std::wstring m_path;
};

// A test with COM initialised for the multithreaded apartment.
class ComTest : public ::testing::Test {
protected:
    // As a base class member it is built before the members of derived fixtures and destroyed
    // after them, so interface pointers kept in a fixture are released while COM is still
    // initialised.
    comsupp::ScopedComInit m_com{COINIT_MULTITHREADED};
};

} // namespace helpertest
