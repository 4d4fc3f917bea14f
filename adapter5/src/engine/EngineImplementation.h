// The state that every object of one engine shares: the core project and chip component the
// previous-generation interfaces act on, the interpreter's delays and chip buffer, the running
// command's transaction and the forwarding of the chip's prints. The engine's objects are
// apartment-threaded, so every call (Cancel during a running command too) reaches the state on
// its apartment's thread; the core pointers are held there. (Wine's Global Interface Table
// cannot revoke a registered proxy: each registration would keep a core object, and so
// CKavrel.exe, alive for good.)
//
// Its operations throw (EEngineImplementation, _com_error with the core's error information, ncl
// and kcl exceptions); the automation methods turn that into COM errors. Sources by concern:
// EngineState.cpp (state, transactions, raw messages, prints, delays), DefaultProject.cpp
// (default project, dialog, disconnect), EngineConnection.cpp (connection from parameters),
// CommandDispatch.cpp (the chip's commands).
#pragma once

#include "CKavrel5Adapter.h"
#include "engine/CommandRequests.h"
#include "ncl/Base.h"
#include "ncl/Settings.h"
#include "support/TerminalWrapper.h"

#include <CKavrel7Pointers.h>

#include <atlbase.h>

#include <cstdint>
#include <string>
#include <vector>

namespace Kavrel {

// The client's firmware dump sink; only stored and handed back.
class FwDumpWrapper : public ncl::RefCounted {
public:
    ATL::CComPtr<IFwDump> sink;
};

class EngineImplementation : public ncl::RefCounted {
public:
    // The uid of the generic chip that adapter projects hold: the wide-address chip.
    static constexpr const wchar_t* kGenericChipUid = L"963ef34a-8040-4e01-b077-0b5785b6b51f";
    static constexpr long kTransactionLifespanMs = 0x3FFFFFF;

    EngineImplementation();
    ~EngineImplementation() override;

    FwDumpWrapper& fwDump() { return *m_fwDump; }
    TerminalWrapper& terminal() { return *m_terminal; }
    std::int32_t shortDelay() const { return m_shortDelay; }
    std::int32_t longDelay() const { return m_longDelay; }
    std::uint32_t chipBufferAddress() const { return m_chipBufferAddress; }
    std::uint32_t chipBufferSize() const { return m_chipBufferSize; }

    // Null when the engine has none.
    IKV_ProjectPtr project() const { return m_project; }
    IKV_ElectronicComponentPtr chipComponent() const { return m_chipComponent; }

    // ---- State, raw messages, prints, delays ----

    // "No project exists" / "No chip component exist in project".
    void requireProject() const;
    // Whether the engine's project reports itself connected; false on any failure.
    bool isConnected() const noexcept;
    // Cancels the running command's transaction, when there is one.
    void cancel();
    void sendBytes(SAFEARRAY* data);
    // A new array the caller owns.
    SAFEARRAY* receiveBytes();
    // The delays and chip buffer of the settings' "Connection Dialog\Buffers and Delays".
    void loadDelays(ncl::Settings& settings);
    void attachPrintListener();
    void detachPrintListener() noexcept;

    // The first non-PC component that the project finds for the (name, value) query; null when
    // there is none.
    static IKV_ElectronicComponentPtr firstChipComponent(const IKV_ProjectPtr& project,
                                                         const std::vector<_bstr_t>& query);

    // ---- Default project, dialog, disconnect ----

    void defaultConnect();
    // The helper library's connection dialog owned by the window.
    void setupDialog(HWND owner);
    // Never fails. Remembered: the project becomes the user's default project (its uid in the
    // registry, the default project file saved).
    enum class Remember { asDefault, nothing };
    void disconnect(Remember remember = Remember::asDefault) noexcept;
    // The project that defaultConnect would take among the core's open projects; null for none.
    IKV_ProjectPtr findDefaultProject() const noexcept;
    // "<profile>\CKavrel5Adapter\DefaultConnectKavrel6Project.xml", the folder created.
    static std::string defaultProjectPath();

    // ---- Connection from parameters ----

    // A SAFEARRAY of VT_BSTR name/value pairs ("type", "port", ...).
    void connect(SAFEARRAY* parameters);
    // The chip's connected I2C output after connect; null when it has none.
    IKV_I2COutPtr connectI2C(SAFEARRAY* parameters);
    static const std::vector<std::string>& usbI2cSpeeds();
    // "CKavrel5Adapter " followed by the text.
    static std::wstring adapterProjectName(const std::wstring& text);

    // ---- The chip's commands ----

    void debugOn();
    void debugOff();
    void reset(std::uint32_t code);
    std::uint32_t registerRead(std::uint32_t address);
    void registerWrite(std::uint32_t address, std::uint32_t value);
    void runCode(std::uint32_t address);
    ATL::CComPtr<IBuffer> ramRead(std::uint32_t address, std::uint32_t size);
    void ramWrite(IBuffer* buffer);
    void ramReadToBuffer(std::uint32_t address, std::uint32_t size, ATL::CComPtr<IKV_Buffer>& holder);
    void ramWriteFromBuffer(IKV_Buffer* buffer);
    ATL::CComPtr<IBuffer> flashRead(std::uint32_t address, std::uint32_t size);
    void flashReadToBuffer(std::uint32_t address, std::uint32_t size, ATL::CComPtr<IKV_Buffer>& holder);
    void flashWrite(IBuffer* buffer);
    void flashWriteFromBuffer(IKV_Buffer* buffer);
    void fastFlashWrite(IBuffer* buffer);
    void fastFlashWriteFromBuffer(IKV_Buffer* buffer);
    std::uint32_t flashCrc(std::uint32_t address, std::uint32_t size);
    std::uint32_t flashId();
    void flashErase(std::uint32_t sector);
    ATL::CComPtr<IBuffer> nvramRead(std::uint32_t address, std::uint32_t size);
    void nvramReadToBuffer(std::uint32_t address, std::uint32_t size, ATL::CComPtr<IKV_Buffer>& holder);
    void nvramWrite(IBuffer* buffer);
    void nvramWriteFromBuffer(IKV_Buffer* buffer);
    void appsTest(std::uint32_t test);
    void appsTestParam(std::uint32_t index, std::uint32_t value);
    void forceSa(std::uint32_t timeout);
    void forceSa(std::uint32_t timeout, std::uint8_t send);
    void forceSa(std::uint32_t timeout, std::uint8_t send, std::uint8_t receive);
    void forceSa2(std::uint32_t timeout, std::uint8_t send, std::uint8_t receive);
    void i2cWrite(std::uint32_t device, std::uint32_t registerAddress, SAFEARRAY* bytes);
    // The bytes read, an array the caller owns.
    SAFEARRAY* i2cRead(std::uint32_t device, std::uint32_t registerAddress, std::uint32_t count);
    // response receives VT_ARRAY | VT_VARIANT, owned by the caller.
    void smtSend(std::uint32_t port, const VARIANT& request, VARIANT* response);

    // Each stores the value and mirrors it into the chip component's property.
    void setShortDelay(std::int32_t ms);
    void setLongDelay(std::int32_t ms);
    void setChipBufferAddress(std::uint32_t address);
    void setChipBufferSize(std::uint32_t size);

    // A transaction of the project (lifespan kTransactionLifespanMs) that the resource joined.
    IKV_TransactionPtr beginTransaction(IKV_Resource* resource) const;
    static void closeTransaction(IKV_Transaction* transaction) noexcept;

    // Whether the chip component is the generic chip; false without one.
    bool isWideAddressChip() const;
    // Runs the chip's connected command feature of that name in a transaction of its own; the
    // results array, which the caller destroys.
    SAFEARRAY* runCommand(const wchar_t* name, SAFEARRAY* parameters);

private:
    // The replacement rule: the print listener goes, the project and chip are stored and the
    // transaction pointer dropped, unless the project (and, with compareChip, the chip) is the
    // current one already; force replaces without comparing.
    enum class Compare { projectOnly, projectAndChip, force };
    void replaceProject(const IKV_ProjectPtr& project, const IKV_ElectronicComponentPtr& chip, Compare compare);
    IKV_MessengerPtr userMessenger() const;
    IKV_PrintFilterPtr printFilter() const noexcept;
    // Remembers the project and its chip: the registry's default uid and "Default_Chip_UID".
    void rememberProject(const IKV_ProjectPtr& project, const IKV_ElectronicComponentPtr& chip) const;
    void setChipProperty(const wchar_t* name, long value);

    // The results of a request's command; the caller destroys them.
    SAFEARRAY* run(const CommandRequest& request);
    void runWithoutResult(const CommandRequest& request);
    ATL::CComPtr<IBuffer> readToBuffer(const CommandRequest& request);
    void readToAccessor(const CommandRequest& request, ATL::CComPtr<IKV_Buffer>& holder);

    ncl::Ref<FwDumpWrapper> m_fwDump;
    ncl::Ref<TerminalWrapper> m_terminal;
    IKV_PrintFilterPtr m_printFilter;
    IKV_PrintListenerPtr m_printListener;
    IKV_ProjectPtr m_project;
    IKV_ElectronicComponentPtr m_chipComponent;
    IKV_TransactionPtr m_currentTransaction;
    std::int32_t m_shortDelay = 1000;
    std::int32_t m_longDelay = 15000;
    std::uint32_t m_chipBufferAddress = 4096;
    std::uint32_t m_chipBufferSize = 4096;
};

using EngineRef = ncl::Ref<EngineImplementation>;

} // namespace Kavrel
