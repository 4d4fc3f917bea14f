// The Connect command's port settings: applied to the chip's "Stream" or "DDCIn" feature on the
// new bus, each in a transaction of its own, and written into that feature's properties when
// the command disconnects.
#include "ConnectImp.h"

#include "ChainLinks.h"
#include "ControlErrors.h"

#include <kcl/Conversions.h>

#include <algorithm>
#include <cwctype>
#include <vector>

namespace CKavrel {
namespace {

// The settings transactions' lifespan.
constexpr long kSettingLifespanMs = 665534;

struct SettingKey {
    const wchar_t* key;
    const wchar_t* property; // written back to; null: not written back
};

// The order of the entries is the order in which settings are sent, whatever their order in the
// argument text.
const SettingKey kSerialKeys[] = {
    {L"data", L"Data Bits"}, {L"parity", L"Parity"}, {L"speed", L"Baud Rate"}, {L"stop", L"Stop Bits"}};
// Both keys lead to the same property; the order decides which one counts when both are given.
const SettingKey kParallelKeys[] = {{L"speed", L"Frequency"}, {L"frequency", L"Frequency"}};
const SettingKey kUsbKeys[] = {{L"speed", L"Speed"}, {L"frequency", nullptr}};

// The serial stream feature's parity codes.
const std::pair<const wchar_t*, long> kParities[] = {
    {L"none", 3}, {L"odd", 1}, {L"even", 2}, {L"mark", 4}, {L"space", 5}};

// Must stay in lower case: portKindOf lower-cases the address but not these entries, so a capital
// here would never match.
const wchar_t* const kParallelAddresses[] = {L"0x378", L"0x278", L"0x3bc", L"0x2bc"};

std::wstring lowerCased(std::wstring text)
{
    std::transform(text.begin(), text.end(), text.begin(),
                   [](wchar_t c) { return static_cast<wchar_t>(std::towlower(c)); });
    return text;
}

// "com" may stand anywhere in the address, whereas a parallel address and "usb" must match as a
// whole. Anything else is noPort, for which the run rewires the project but applies no settings.
ConnectImp::PortKind portKindOf(const std::wstring& address)
{
    if (address.find(L"com") != std::wstring::npos)
        return ConnectImp::serialPort;
    // The table gives "0x3BC" for "lpt3" while a typed address arrives lower-cased: both count.
    const std::wstring lower = lowerCased(address);
    for (const wchar_t* parallel : kParallelAddresses) {
        if (lower == parallel)
            return ConnectImp::parallelPort;
    }
    return address == L"usb" ? ConnectImp::usbPort : ConnectImp::noPort;
}

std::vector<SettingKey> keysOf(ConnectImp::PortKind kind)
{
    switch (kind) {
    case ConnectImp::serialPort:
        return {std::begin(kSerialKeys), std::end(kSerialKeys)};
    case ConnectImp::parallelPort:
        return {std::begin(kParallelKeys), std::end(kParallelKeys)};
    case ConnectImp::usbPort:
        return {std::begin(kUsbKeys), std::end(kUsbKeys)};
    case ConnectImp::noPort:
        break;
    }
    // noPort has no keys, so presentKeys gives an empty list for it.
    return {};
}

// The keys of the kind that the map holds, in order; the I2C kinds take "speed", else "frequency".
template <class Map>
std::vector<SettingKey> presentKeys(ConnectImp::PortKind kind, const Map& values)
{
    std::vector<SettingKey> present;
    for (const SettingKey& key : keysOf(kind)) {
        if (values.count(key.key) == 0)
            continue;
        present.push_back(key);
        // Outside the serial kind a single setting is taken: with "speed=100000;frequency=400000"
        // the loop stops at "speed" and the frequency is ignored.
        if (kind != ConnectImp::serialPort)
            break;
    }
    return present;
}

// Expects the lower-case names that parseParameters delivers; an unknown name raises the
// invalid-parameter exception, which applySetting turns into its own error.
long parityCode(const std::wstring& name)
{
    for (const auto& [parity, code] : kParities) {
        if (name == parity)
            return code;
    }
    throw kcl::Exception::invalidParameter();
}

// The setter of the key on the feature's settings interface.
void sendSetting(IKV_ElectronicComponentFeature* feature, IKV_Transaction* transaction, const std::wstring& key,
                 long value)
{
    if (const auto serial = chain::innerInterface<IKV_SerialSettingsPtr>(feature)) {
        // A key that none of the branches knows keeps this value and is raised as an error by the
        // check below.
        HRESULT hr = E_INVALIDARG;
        if (key == L"data")
            hr = serial->SetDataBits(transaction, value);
        else if (key == L"parity")
            hr = serial->SetParity(transaction, value);
        else if (key == L"speed")
            hr = serial->SetBaudRate(transaction, value);
        else if (key == L"stop")
            hr = serial->SetStopBits(transaction, value);
        chain::check(hr, serial, IID_IKV_SerialSettings);
        return;
    }
    // Reached only when the feature has no serial settings interface. The key is not looked at
    // here: "speed" and "frequency" both set the frequency.
    const auto ddc = chain::innerInterface<IKV_DDCSettingsPtr>(feature);
    if (!ddc)
        _com_issue_error(E_NOINTERFACE);
    chain::check(ddc->SetFrequency(transaction, value), ddc, IID_IKV_DDCSettings);
}

// Tests for the interface that sendSetting will need for this kind of port.
bool offersSettings(IKV_ElectronicComponentFeature* feature, ConnectImp::PortKind kind)
{
    return kind == ConnectImp::serialPort ? chain::innerInterface<IKV_SerialSettingsPtr>(feature) != nullptr
                                          : chain::innerInterface<IKV_DDCSettingsPtr>(feature) != nullptr;
}

// Goes from the feature to its project and asks that for the transaction manager; a missing link
// raises E_POINTER, so the result is not null.
IKV_TransactionManagerPtr transactionsOf(IKV_ElectronicComponentFeature* feature)
{
    const auto object = chain::innerInterface<IKV_ProjectObjectPtr>(feature);
    if (!object)
        _com_issue_error(E_POINTER);
    IKV_ProjectPtr project;
    chain::check(object->get_Project(&project), object, IID_IKV_ProjectObject);
    const auto manager = project ? chain::innerInterface<IKV_TransactionManagerPtr>(project) : nullptr;
    if (!manager)
        _com_issue_error(E_POINTER);
    return manager;
}

// One setting in a transaction of its own: closed after success; after a failure closed or
// cancelled, then the failure raised.
template <class Work>
void inOwnTransaction(IKV_TransactionManager* manager, IKV_ElectronicComponentFeature* feature, bool cancelOnFailure,
                      Work&& work)
{
    IKV_TransactionPtr transaction;
    // Stands outside the try block, because there is no transaction to end if creating one fails.
    chain::check(manager->CreateTransaction(kSettingLifespanMs, &transaction), manager, IID_IKV_TransactionManager);
    try {
        chain::joinInner(feature, transaction);
        work(transaction.GetInterfacePtr());
        // Inside the try block, so a failing Close is handled like a failure of the work itself.
        chain::check(transaction->Close(), transaction, IID_IKV_Transaction);
    } catch (...) {
        // The results of these calls are not checked, so the first failure is the one that reaches
        // the caller.
        if (cancelOnFailure)
            transaction->Cancel();
        else
            transaction->Close();
        throw;
    }
}

} // namespace

void ConnectImp::applyPortSettings(const connect::Settings& settings, IKV_ElectronicComponent* chip,
                                   IKV_Connector* chipConnector, const std::wstring& portAddress)
{
    const PortKind kind = portKindOf(portAddress);
    {
        ztk::single_lock lock(m_memberLock, true);
        m_portKind = kind;
    }
    // The kind is already recorded as noPort, which makes writeSettingsBack return at once on the
    // next disconnect.
    if (kind == noPort)
        return;
    // The two kinds of feature are searched by different properties: "FeatureType" for the serial
    // stream, "ObjectType" for "DDCIn". The chip connector restricts the search to the new bus.
    const IKV_ElectronicComponentFeaturePtr feature =
        kind == serialPort ? findFeatureOnConnector(chip, {L"FeatureType", L"Stream"}, chipConnector)
                           : findFeatureOnConnector(chip, {L"ObjectType", L"DDCIn"}, chipConnector);
    {
        ztk::single_lock lock(m_memberLock, true);
        m_settingsFeature = feature;
    }
    if (!feature)
        _com_issue_error(E_POINTER);
    const IKV_TransactionManagerPtr manager = transactionsOf(feature);
    // A feature without the settings interface is no error: the run goes on and the settings are
    // dropped, unlike a missing feature, which raises E_POINTER above.
    if (!offersSettings(feature, kind))
        return;
    // Each setting has its own transaction, so when the third one fails the first two stay applied
    // and recorded.
    for (const SettingKey& key : presentKeys(kind, settings))
        applySetting(manager, key.key, settings.at(key.key));
}

void ConnectImp::applySetting(IKV_TransactionManager* manager, const std::wstring& key, const std::wstring& value)
{
    try {
        inOwnTransaction(manager, m_settingsFeature, false, [&](IKV_Transaction* transaction) {
            // Parity is given by name and the rest as numbers: "even" becomes 2, "115200" becomes
            // 115200.
            const long number = key == L"parity" ? parityCode(value) : static_cast<long>(kcl::toUnsigned32(value));
            sendSetting(m_settingsFeature, transaction, key, number);
            ztk::single_lock lock(m_memberLock, true);
            // Recorded only once the setter has succeeded, so a refused setting is not written
            // back later. The text is kept, not the code, because the property takes text.
            m_appliedSettings[key] = value;
        });
    } catch (...) {
        // Replaces whatever failed, be it an unreadable number, an unknown parity or a refused
        // call, by the one error of this command.
        throw EConnect(errors::connectPortSetting);
    }
}

// Called by Disconnect, which already holds m_memberLock and clears the record only afterwards.
void ConnectImp::writeSettingsBack()
{
    if (m_portKind == noPort)
        return;
    if (!m_settingsFeature)
        _com_issue_error(E_POINTER);
    const IKV_PropertiesPtr properties = chain::innerInterface<IKV_PropertiesPtr>(m_settingsFeature);
    const IKV_TransactionManagerPtr manager = transactionsOf(m_settingsFeature);
    if (!properties)
        _com_issue_error(E_POINTER);
    if (!offersSettings(m_settingsFeature, m_portKind))
        return;
    for (const SettingKey& key : presentKeys(m_portKind, m_appliedSettings)) {
        // Skips the sending as well as the property; this concerns "frequency" on a usb port.
        if (!key.property)
            continue;
        const std::wstring& value = m_appliedSettings.at(key.key);
        // Written before the setting is sent and outside the try block, so a failure here ends the
        // disconnect with an error, while a failure to send does not.
        chain::setPropertyText(properties, key.property, value.c_str());
        try {
            // Cancels on failure, where applySetting closes the transaction instead.
            inOwnTransaction(manager, m_settingsFeature, true, [&](IKV_Transaction* transaction) {
                sendSetting(m_settingsFeature, transaction, key.key, static_cast<long>(kcl::toUnsigned32(value)));
            });
        } catch (...) {
            // The property holds the setting; the line keeps what the run applied.
        }
    }
}

} // namespace CKavrel
