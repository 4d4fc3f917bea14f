// "Logging.FileLogger": appends lines "<seconds>: <text>" to a text file, flushing each one, so
// that a script can time its steps and nothing is lost when it stops. Takes no lock of its own:
// each line is written by one formatted-output call, which locks the stream.
#pragma once

#include <kcl/Exception.h>
#include <kcl/MultiDispatch.h>

#include <Logging.h>

#include <cstdio>

namespace cmn {

// The library's exception: a message and an HRESULT.
using Exception = kcl::Exception;

} // namespace cmn

namespace logger {

class EFileLogger : public cmn::Exception {
public:
    using cmn::Exception::Exception;
};

class ATL_NO_VTABLE FileLoggerImp : public CComObjectRootEx<CComMultiThreadModel>,
                                    public CComCoClass<FileLoggerImp, &CLSID_FileLogger>,
                                    public ISupportErrorInfoImpl<&IID_IKV_Logger>,
                                    public CKavrel::CMultiDispatch<FileLoggerImp, IKV_Logger, IKV_FileLoggerSetup> {
public:
    static constexpr ATL::ClassRegistration registration{.description = L"FileLogger Class",
                                                         .progId = L"Logging.FileLogger.1",
                                                         .versionIndependentProgId = L"Logging.FileLogger",
                                                         .threadingModel = L"Free",
                                                         .appIdValue = true};

    BEGIN_COM_MAP(FileLoggerImp)
        COM_INTERFACE_ENTRY(ISupportErrorInfo)
        COM_INTERFACE_ENTRY_IID(IID_IKV_Logger, IKV_Logger)
        COM_INTERFACE_ENTRY_IID(IID_IKV_FileLoggerSetup, IKV_FileLoggerSetup)
        COM_INTERFACE_ENTRY2_IID(IID_IDispatch, IDispatch, IKV_Logger)
    END_COM_MAP()

    BEGIN_MULTI_DISPATCH_MAP(FileLoggerImp)
        MULTI_DISPATCH_ENTRY(IKV_Logger, IID_IKV_Logger, LIBID_LoggingLib)
        MULTI_DISPATCH_ENTRY(IKV_FileLoggerSetup, IID_IKV_FileLoggerSetup, LIBID_LoggingLib)
    END_MULTI_DISPATCH_MAP()

    // Identifiers that neither interface serves go to IKV_Logger, the class's default, unchanged.
    HRESULT DispatchInvokeFallback(DISPID id, REFIID iid, LCID lcid, WORD flags, DISPPARAMS* params, VARIANT* result,
                                   EXCEPINFO* exception, UINT* argError) noexcept
    {
        return IDispatchImpl<IKV_Logger, &IID_IKV_Logger, &LIBID_LoggingLib>::_tih.Invoke(
            static_cast<IKV_Logger*>(this), id, iid, lcid, flags, params, result, exception, argError);
    }

    // IKV_Logger
    STDMETHOD(Log)(BSTR logtext) override;
    // IKV_FileLoggerSetup
    STDMETHOD(Open)(BSTR fileName) override;
    STDMETHOD(Close)() override;
    STDMETHOD(get_FilePath)(BSTR* path) override;

private:
    void writeLine(BSTR text);
    void open(BSTR fileName);

    FILE* m_file = nullptr;
    CComBSTR m_path;
};

} // namespace logger
