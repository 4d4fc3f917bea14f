// The typed features' fixture: a chip component of a project whose transaction manager is the
// real one, with the firmware messenger "msgr"; features made by their creation keys.
#pragma once

#include "BoardFakes.h"
#include "CommandFakes.h"

#include <string>

namespace typedtest {

class TypedBoard {
public:
    TypedBoard();
    ~TypedBoard();

    // The feature of `key`, added under `uid` with the properties, loaded and (when asked) connected.
    IKV_ElectronicComponentFeaturePtr add(const wchar_t* key, const wchar_t* uid,
                                          std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties = {},
                                          bool connect = true, HRESULT* connected = nullptr);
    // The project's open transactions.
    long openTransactions();
    // The messenger's requests since the last call.
    std::vector<boardtest::Bytes> takeRequests();
    // A transaction of the project (the caller's).
    ATL::CComPtr<IKV_Transaction> transaction();
    static std::wstring nameOf(IKV_Transaction* transaction);
    static double progressOf(IKV_Transaction* transaction);

    IKV_ProjectPtr project;
    boardtest::Board board;

private:
    size_t m_seen = 0;
};

} // namespace typedtest
