// The previous generation's line-oriented command language: one command line at a time, usage
// lines, completion of a command word. Every command reports its outcome on the terminal.
#pragma once

#include "CKavrel5Adapter.h"
#include "engine/EngineImplementation.h"

#include <atlcom.h>

#include <memory>
#include <string>
#include <vector>

namespace Kavrel {

class CTerminalEngine;

struct TerminalCommand {
    using Handler = bool (CTerminalEngine::*)(const char* rest);
    std::string keyword;
    Handler handler;
    std::string usage;
    std::string description;
};
using CommandTable = std::vector<std::shared_ptr<const TerminalCommand>>;

class ATL_NO_VTABLE CTerminalEngine
    : public ATL::CComObjectRootEx<ATL::CComSingleThreadModel>,
      public ATL::IDispatchImpl<ITerminalEngine, &IID_ITerminalEngine, &LIBID_CKAVRELLib> {
public:
    CTerminalEngine();

    BEGIN_COM_MAP(CTerminalEngine)
        COM_INTERFACE_ENTRY(ITerminalEngine)
        COM_INTERFACE_ENTRY(IDispatch)
    END_COM_MAP()

    void setEngine(const EngineRef& engine) { m_engine = engine; }

    // S_OK when the line succeeded, E_FAIL otherwise (the reason is on the terminal).
    STDMETHODIMP Execute(BSTR command) override;
    STDMETHODIMP Help(BSTR command, VARIANT_BOOL* result) override;
    // S_FALSE when several commands begin with the word.
    STDMETHODIMP Match(BSTR command, BSTR* match) override;
    STDMETHODIMP get_Terminal(ITerminal** terminal) override;
    // The board's prints go to the new terminal.
    STDMETHODIMP put_Terminal(ITerminal* terminal) override;
    STDMETHODIMP get_Output(ITerminal** output) override;
    STDMETHODIMP put_Output(ITerminal* output) override;

    static const CommandTable& commandTable();
    static const CommandTable& legacyTable();

    // Lines and their commands; exceptions that a command does not catch pass.
    bool executeLine(const char* line);
    bool executeLegacyLine(const char* line);

    // ---- Command handlers (TerminalCommands.cpp, TerminalMemoryCommands.cpp, TerminalBatch.cpp) ----
    bool regRead(const char* rest);
    bool regWrite(const char* rest);
    bool ramRead(const char* rest);
    bool ramWrite2(const char* rest);
    bool ramWrite(const char* rest);
    bool ramFill(const char* rest);
    bool nvramRead(const char* rest);
    bool nvramWrite(const char* rest);
    bool nvramFill(const char* rest);
    bool flashRead(const char* rest);
    bool flashWrite(const char* rest);
    bool fastFlashWrite(const char* rest);
    bool flashErase(const char* rest);
    bool flashCrc(const char* rest);
    bool flashId(const char* rest);
    bool debugOn(const char* rest);
    bool debugOff(const char* rest);
    bool reset(const char* rest);
    bool appsTest(const char* rest);
    bool run(const char* rest);
    bool i2cRead(const char* rest);
    bool i2cWrite(const char* rest);
    bool test(const char* rest);
    bool batch(const char* rest);
    bool oldBatch(const char* rest);
    bool connect(const char* rest);
    bool disconnect(const char* rest);
    bool forceSa2(const char* rest);
    bool forceSa(const char* rest);
    bool setBuffer(const char* rest);
    bool setDelay(const char* rest);
    bool echo(const char* rest);
    bool delay(const char* rest);
    bool fileCrc(const char* rest);
    bool help(const char* rest);
    // Commands this adapter cannot carry out: "This function is not implemented." and failure.
    bool notImplemented(const char* rest);

    bool legacyFlashGetCrc(const char* rest);
    bool legacyFlashReadAll(const char* rest);
    bool legacyFlashVerify(const char* rest);
    bool legacyDelay(const char* rest);
    bool legacySwitcherOn(const char* rest);
    bool legacySwitcherOff(const char* rest);
    bool legacyI2c(const char* rest);
    bool legacyRun(const char* rest);

private:
    void print(const char* format, ...);
    // The shorthand "address" and "address = value"; legacy lines write silently and report
    // failures by their own rules.
    bool registerShorthand(const char* rest, bool legacy);
    // Runs body; whatever it throws is printed and fails the command: the adapter's and the class
    // library's messages after the prefix, a COM error's description, else the fixed text.
    template <class Body>
    bool reported(const char* fixed, Body&& body, const char* prefix = "");
    // "Unexpected parameters." unless the rest is a line end.
    bool requireLineEnd(const char* rest);
    // The name made absolute: relative to the running batch file's folder, else the current one.
    std::string absolutePath(const std::string& name) const;
    bool readMemory(const char* rest, const char* syntax,
                    void (EngineImplementation::*read)(std::uint32_t, std::uint32_t, ATL::CComPtr<IKV_Buffer>&));
    bool writeMemory(const char* rest, const char* syntax, const char* success,
                     void (EngineImplementation::*write)(IKV_Buffer*));
    bool fillMemory(const char* rest, const char* syntax, const char* success,
                    void (EngineImplementation::*write)(IKV_Buffer*));
    bool writeFlash(const char* rest, const char* syntax, void (EngineImplementation::*write)(IKV_Buffer*));
    bool runBatch(const char* rest, bool legacy);

    EngineRef m_engine;
    bool m_echo = false;
    // The folders of the batch files running, innermost last.
    std::vector<std::string> m_batchFolders;
};

} // namespace Kavrel

#include "kcl/Exception.h"
#include "ncl/Exceptions.h"

#include <comdef.h>

namespace Kavrel {

template <class Body>
bool CTerminalEngine::reported(const char* fixed, Body&& body, const char* prefix)
{
    try {
        return body();
    } catch (const ncl::NCLException& exception) {
        print("%s%s\r\n", prefix, exception.message());
    } catch (const kcl::Exception& exception) {
        print("%s%s\r\n", prefix, exception.what() ? exception.what() : "");
    } catch (const _com_error& error) {
        const _bstr_t description = error.Description();
        if (description.length() == 0)
            print("%s", fixed);
        else
            print("%s\r\n", static_cast<const char*>(description));
    } catch (...) {
        print("%s", fixed);
    }
    return false;
}

} // namespace Kavrel
