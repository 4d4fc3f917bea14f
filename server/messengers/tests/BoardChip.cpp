/*
 * Builds a chip component whose links run on the simulated board, and sends that board its
 * commands. The constructor adds and connects the connector; add then makes, loads and connects
 * one link at a time, so a link has to come after those it depends on. The destructor disconnects
 * the links in reverse order before it disposes the component.
 */
#include "BoardChip.h"

#include "factory/CreationStrings.h"

#include "dlportio_sim.h"

#include <gtest/gtest.h>

namespace chaintest {

std::string board(const std::string& command)
{
    char reply[4096] = {};
    BoardSim_Control(command.c_str(), reply, sizeof reply);
    const std::string text = reply;
    EXPECT_EQ(text.rfind("ok", 0), 0u) << command << " -> " << text;
    // Cuts the three characters of "ok ": "ok 5a" gives "5a", and a bare "ok" gives an empty
    // string.
    return text.size() > 3 ? text.substr(3) : std::string();
}

std::string narrow(const std::wstring& text)
{
    return std::string(text.begin(), text.end());
}

BoardChip::BoardChip(IUnknown* factory, const wchar_t* filter)
{
    ATL::CComObject<CKavrel::ElectronicComponentImp>::CreateInstance(&chip);
    component = static_cast<IKV_ElectronicComponent*>(chip);
    IKV_ElectronicComponentFeaturePtr connectorHolder;
    auto* connector = makeFeature<FakeConnector>(L"conn", connectorHolder);
    connector->factory = IKV_ElectronicComponentFeaturePtr(factory);
    connector->filter = filter;
    connector->factory->Connect();
    EXPECT_EQ(chip->AddFeature(connectorHolder), S_OK);
    connectorHolder->Connect();
}

BoardChip::~BoardChip()
{
    for (auto it = links.rbegin(); it != links.rend(); ++it)
        (*it)->Disconnect();
    IKV_DisposablePtr(component)->Dispose();
}

IKV_ElectronicComponentFeaturePtr BoardChip::add(const wchar_t* key, const wchar_t* uid,
                                                 std::initializer_list<std::pair<const wchar_t*, const wchar_t*>> properties)
{
    IKV_ElectronicComponentFeaturePtr link(CKavrel::createByCreationString(_bstr_t(key)));
    EXPECT_TRUE(link != nullptr);
    link->put_Uid(_bstr_t(uid));
    for (const auto& [name, value] : properties)
        IKV_PropertiesPtr(link)->SetProperty(_bstr_t(name), _bstr_t(value));
    EXPECT_EQ(chip->AddFeature(link), S_OK);
    // Loading comes after the properties are set, and connecting last, so the link connects with
    // the values given here.
    EXPECT_EQ(link->LoadFromProperties(), S_OK);
    EXPECT_EQ(link->Connect(), S_OK) << narrow(lastErrorText());
    links.push_back(link);
    return link;
}

} // namespace chaintest
