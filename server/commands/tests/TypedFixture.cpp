/*
 * Sets up the project and chip component that the typed command tests run against and makes
 * features from their creation keys. Construction installs the command creation strings first,
 * because add() resolves its keys through them, and destruction replaces them with an empty set.
 * Tests then drive the features and look at the result from two sides: the project's transactions
 * and the messenger's request log, which takeRequests() hands out in portions.
 */
#include "TypedFixture.h"

#include "CommandCreationStrings.h"
#include "factory/CreationStrings.h"

#include <kcl/VariantArray.h>

namespace typedtest {

TypedBoard::TypedBoard() : project(commandstest::CommandsProject::create(true))
{
    CKavrel::setProgramCreationStrings(CKavrel::commandCreationStrings());
    IKV_ProjectObjectPtr(board.component)->putref_Project(project);
}

TypedBoard::~TypedBoard()
{
    CKavrel::setProgramCreationStrings({});
}

IKV_ElectronicComponentFeaturePtr TypedBoard::add(const wchar_t* key, const wchar_t* uid,
                                                  std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties,
                                                  bool connect, HRESULT* connected)
{
    // The creation string table has to be in place by now, which is why the constructor fills it.
    const IKV_ElectronicComponentFeaturePtr feature(CKavrel::createByCreationString(_bstr_t(key)));
    const HRESULT hr = board.add(feature, uid, properties, connect);
    if (connected)
        *connected = hr;
    return feature;
}

long TypedBoard::openTransactions()
{
    SAFEARRAY* open = nullptr;
    // A result of -1 marks a failed query, so it can't be mistaken for zero open transactions.
    if (FAILED(IKV_TransactionManagerPtr(project)->GetTransactions(&open)) || !open)
        return -1;
    const long count = kcl::detail::VariantArrayReader(open).count();
    SafeArrayDestroy(open);
    return count;
}

std::vector<boardtest::Bytes> TypedBoard::takeRequests()
{
    const std::vector<boardtest::Bytes> all = board.messenger->requests();
    // The start is clamped to the log's size, so a log shorter than the last mark gives an empty
    // result instead of an iterator past the end. With 5 requests logged and 3 seen, the last 2
    // are returned.
    std::vector<boardtest::Bytes> fresh(all.begin() + static_cast<long>(std::min(m_seen, all.size())), all.end());
    m_seen = all.size();
    return fresh;
}

ATL::CComPtr<IKV_Transaction> TypedBoard::transaction()
{
    IKV_Transaction* created = nullptr;
    IKV_TransactionManagerPtr(project)->CreateTransaction(60000, &created);
    ATL::CComPtr<IKV_Transaction> held;
    // Attach takes over the reference CreateTransaction returned without adding another, so the
    // smart pointer's release balances it.
    held.Attach(created);
    return held;
}

std::wstring TypedBoard::nameOf(IKV_Transaction* transaction)
{
    BSTR name = nullptr;
    transaction->get_Name(&name);
    // Passing false makes the wrapper adopt the BSTR rather than copy it, so it is freed here
    // once.
    const _bstr_t held(name, false);
    return held.length() ? static_cast<const wchar_t*>(held) : L"";
}

double TypedBoard::progressOf(IKV_Transaction* transaction)
{
    // The starting value lies outside the 0 to 1 progress scale, so a getter that sets nothing
    // shows up in a comparison.
    double progress = -1;
    transaction->get_Progress(&progress);
    return progress;
}

} // namespace typedtest
