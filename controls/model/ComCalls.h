// Calls through the chip database's and the object model's interfaces: a failure raises
// _com_error with the callee's error information, a null pointer raises E_POINTER.
#pragma once

#include <CKavrel7Pointers.h>
#include <kcl/ComCalls.h>
#include <kcl/VariantArray.h>

#include <comdef.h>

#include <memory>
#include <vector>

namespace KavrelCtrls::detail {

using SafeArrayHolder = std::unique_ptr<SAFEARRAY, kcl::detail::SafeArrayDestroyer>;

using kcl::check;
using kcl::require;

// A pointer fetched from the Global Interface Table, which hands over one reference.
template <class Pointer, class Table>
Pointer fetch(const Table& table)
{
    return Pointer(table.get(), false);
}

// Whether the database object has the named collection.
bool hasCollection(const IKV_DatabaseObjectPtr& object, const wchar_t* name);
// The members of the named collection as database objects, in the collection's order; a
// member without that interface gives a null entry.
std::vector<IKV_DatabaseObjectPtr> collectionObjects(const IKV_DatabaseObjectPtr& object, const wchar_t* name);

} // namespace KavrelCtrls::detail
