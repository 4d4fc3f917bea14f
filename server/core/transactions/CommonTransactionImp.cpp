/*
 * Holds what transactions have in common: an id, a name, their own progress and a list of weighted
 * children. Children are added by createNestedTransaction, asked by GetName and get_Progress, and
 * detached by takeChildren so that dispose can work on them without this object's lock. The lock
 * guards the mutable state, while the id is read without it. Failures inside a method are thrown
 * and leave it through comOperation as an HRESULT.
 */
#include "CommonTransactionImp.h"

#include "ComOperation.h"
#include "NestedTransactionImp.h"
#include "TransactionPointers.h"

#include <ztk/single_lock.h>

#include <kcl/Log.h>

#include <cwchar>

namespace CKavrel {

CommonTransactionImp::~CommonTransactionImp()
{
    trace(L"CommonTransactionImp ~ctor with ID=%d");
}

// The id is the only argument, so the format must contain exactly one int conversion.
void CommonTransactionImp::trace(const wchar_t* format) const
{
    wchar_t line[128];
    std::swprintf(line, sizeof line / sizeof *line, format, static_cast<int>(m_id));
    kcl::Log::trace(1, line);
}

STDMETHODIMP CommonTransactionImp::GetName(LONG depth, BSTR* name)
{
    return comOperation(IID_IKV_Transaction, [&] {
        requireArgument(name);
        ztk::single_lock lock(m_lock, true);
        _bstr_t text = m_name;
        // Each level asks its current child with one depth less. For A, B and D nested in turn,
        // depth 2 asks B with 1 and gives A:B, while depth 5 stops at D, which has no child.
        if (depth >= 2 && m_currentChild) {
            BSTR childName = nullptr;
            const HRESULT hr = m_currentChild->GetName(depth - 1, &childName);
            if (FAILED(hr))
                _com_issue_errorex(hr, m_currentChild, IID_IKV_Transaction);
            text += L":";
            // Passing false takes over the child's string without copying it, so it is freed here.
            text += _bstr_t(childName, false);
        }
        *name = text.copy();
    });
}

STDMETHODIMP CommonTransactionImp::IsSameTransaction(IUnknown* other, VARIANT_BOOL* same)
{
    return comOperation(IID_IKV_Transaction, [&] {
        requireArgument(same);
        requireArgument(other);
        IKV_TransactionIdPtr otherId;
        // An object without an id is simply a different transaction, not an error.
        if (FAILED(other->QueryInterface(IID_IKV_TransactionId, reinterpret_cast<void**>(&otherId))) || !otherId) {
            *same = VARIANT_FALSE;
            return;
        }
        LONG id = 0;
        const HRESULT hr = otherId->get_Id(&id);
        if (FAILED(hr))
            throw kcl::Exception(L"Invalid parameter", hr);
        *same = id == m_id ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

STDMETHODIMP CommonTransactionImp::get_Progress(double* progress)
{
    return comOperation(IID_IKV_Transaction, [&] {
        requireArgument(progress);
        ztk::single_lock lock(m_lock, true);
        if (m_children.empty()) {
            *progress = m_progress;
            return;
        }
        // Weights are used as given, not scaled to their total, so they should add up to 1 for a
        // result between 0 and 1.
        double sum = 0.0;
        for (const Child& child : m_children) {
            double childProgress = 0.0;
            const HRESULT hr = child.transaction->get_Progress(&childProgress);
            if (FAILED(hr))
                _com_issue_errorex(hr, child.transaction, IID_IKV_Transaction);
            sum += childProgress * child.weight;
        }
        *progress = sum;
    });
}

STDMETHODIMP CommonTransactionImp::put_Progress(double progress)
{
    return comOperation(IID_IKV_Transaction, [&] {
        ztk::single_lock lock(m_lock, true);
        m_progress = progress;
    });
}

STDMETHODIMP CommonTransactionImp::get_Name(BSTR* name)
{
    return comOperation(IID_IKV_Transaction, [&] {
        requireArgument(name);
        ztk::single_lock lock(m_lock, true);
        *name = m_name.copy();
    });
}

STDMETHODIMP CommonTransactionImp::put_Name(BSTR name)
{
    return comOperation(IID_IKV_Transaction, [&] {
        // A null name is stored as an empty one.
        _bstr_t copy(name ? name : L"");
        ztk::single_lock lock(m_lock, true);
        m_name = copy;
    });
}

STDMETHODIMP CommonTransactionImp::get_CloseOnError(VARIANT_BOOL* closeOnError)
{
    return comOperation(IID_IKV_Transaction, [&] {
        requireArgument(closeOnError);
        ztk::single_lock lock(m_lock, true);
        *closeOnError = m_closeOnError ? VARIANT_TRUE : VARIANT_FALSE;
    });
}

STDMETHODIMP CommonTransactionImp::DisableCloseOnError()
{
    return comOperation(IID_IKV_Transaction, [&] {
        ztk::single_lock lock(m_lock, true);
        m_closeOnError = false;
    });
}

STDMETHODIMP CommonTransactionImp::get_Id(LONG* id)
{
    return comOperation(IID_IKV_TransactionId, [&] {
        requireArgument(id);
        *id = m_id;
    });
}

ATL::CComPtr<IKV_Transaction> CommonTransactionImp::createNestedTransaction(double weight)
{
    ztk::single_lock lock(m_lock, true);
    // Passing on m_id is what makes IsSameTransaction match the nested transaction with its
    // creator.
    ATL::CComPtr<IKV_Transaction> nested = NestedTransactionImp::create(this, m_id);
    m_children.push_back({nested, weight});
    m_currentChild = nested;
    return nested;
}

// Empties this object under the lock, so a second call returns nothing to dispose and get_Progress
// falls back to the own value.
CommonTransactionImp::Children CommonTransactionImp::takeChildren()
{
    ztk::single_lock lock(m_lock, true);
    Children taken{std::move(m_children), std::move(m_currentChild)};
    m_children.clear();
    m_currentChild = nullptr;
    return taken;
}

// Unless failures are ignored, the first one throws and ends the pass. The current child normally
// stands in the list as well, so its Dispose is called twice and has to tolerate that.
void CommonTransactionImp::dispose(const Children& children, bool ignoreFailures)
{
    auto disposeOne = [ignoreFailures](IKV_Transaction* child) {
        // The assignment queries for the interface; a null child or one that does not support it
        // leaves a null pointer and is skipped.
        IKV_DisposablePtr disposable = child;
        if (!disposable)
            return;
        const HRESULT hr = disposable->Dispose();
        if (FAILED(hr) && !ignoreFailures)
            _com_issue_errorex(hr, disposable, IID_IKV_Disposable);
    };
    for (const Child& child : children.list)
        disposeOne(child.transaction);
    disposeOne(children.current);
}

} // namespace CKavrel
