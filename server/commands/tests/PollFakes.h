// The raw channels of the raw-access command tests, in process: a serial line (IKV_Stream with
// IKV_SerialSettings) and an I2C feature, each with the simulator's poll responder behind it,
// recording what the command did to them.
#pragma once

#include "CKavrel7.h"
#include "MultiDispatch.h"
#include "features/FeatureImp.h"

#include "boardsim/PollResponder.h"

#include <atlcom.h>

#include <deque>
#include <mutex>
#include <optional>
#include <vector>

namespace polltest {

// A serial line with its responder on the far side. Tests set the public fields and call `answer`,
// let the command run, then check what was written and at which rates. `lock` guards the recorded
// state and the reply queue; `answer` takes it too, so don't hold it when calling.
class ATL_NO_VTABLE PollLine
    : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
      public CKavrel::CMultiDispatch<PollLine, CKavrel::FeatureImp, IKV_Stream, IKV_SerialSettings, IKV_Resource>,
      public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(PollLine)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_Stream)
        COM_INTERFACE_ENTRY(IKV_SerialSettings)
        COM_INTERFACE_ENTRY(IKV_Resource)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(PollLine)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_Stream, IID_IKV_Stream, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_SerialSettings, IID_IKV_SerialSettings, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override { setConnected(true); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    // The time-out is ignored: the reply is either queued already or the read fails immediately.
    STDMETHODIMP Read(IKV_Transaction*, long timeout, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction*, long timeout, SAFEARRAY* data) override;
    STDMETHODIMP SetBaudRate(IKV_Transaction*, long value) override;
    // Only the baud rate is simulated; the other line settings and the port name report E_NOTIMPL.
    STDMETHODIMP SetStopBits(IKV_Transaction*, long) override { return E_NOTIMPL; }
    STDMETHODIMP SetParity(IKV_Transaction*, long) override { return E_NOTIMPL; }
    STDMETHODIMP SetDataBits(IKV_Transaction*, long) override { return E_NOTIMPL; }
    STDMETHODIMP BaudRate(long* value) override;
    STDMETHODIMP StopBits(long*) override { return E_NOTIMPL; }
    STDMETHODIMP Parity(long*) override { return E_NOTIMPL; }
    STDMETHODIMP DataBits(long*) override { return E_NOTIMPL; }
    STDMETHODIMP PortName(BSTR*) override { return E_NOTIMPL; }
    STDMETHODIMP JoinTransaction(IKV_Transaction*) override;

    // The board behind the line: answers `answer` to `poll` after so many polls (none: never).
    void answer(unsigned char poll, unsigned char answer, std::optional<unsigned> unanswered);

    std::mutex lock;
    std::vector<unsigned char> written;
    // Holds only rates that were set, so the initial value of `rate` is not in it.
    std::vector<long> rates;       // every SetBaudRate
    // One entry for each successful write, however many bytes it had, which shows whether a rate
    // change came before or after it.
    std::vector<long> ratesAtWrite; // the rate at each write
    // The rate BaudRate reports until SetBaudRate changes it, so a test can check that a command
    // puts it back.
    long rate = 115200;
    int joins = 0;
    // Set to a failure code, it becomes the result of each Write until reset.
    HRESULT failWrites = S_OK;
    // Makes a successful read return one byte more than was asked for, to test how a command
    // handles a reply of the wrong length.
    bool answerTwoBytes = false;

private:
    // Empty until `answer` is called; until then writes are recorded but produce no reply.
    std::optional<boardsim::PollResponder> m_board;
    // Replies not yet read, oldest first; they stay across writes until Read takes them.
    std::deque<unsigned char> m_replies;
};

// The I2C counterpart of PollLine. It has no reply queue and no time-out: a read always succeeds,
// so a missing answer shows in the byte values and not in the HRESULT.
class ATL_NO_VTABLE PollI2C : public ATL::CComObjectRootEx<ATL::CComMultiThreadModel>,
                              public CKavrel::CMultiDispatch<PollI2C, CKavrel::FeatureImp, IKV_I2C, IKV_Resource>,
                              public CKavrel::FeatureErrorInfo {
public:
    BEGIN_COM_MAP(PollI2C)
        FEATURE_COM_MAP_ENTRIES()
        COM_INTERFACE_ENTRY(IKV_I2C)
        COM_INTERFACE_ENTRY(IKV_Resource)
    END_COM_MAP()
    BEGIN_MULTI_DISPATCH_MAP(PollI2C)
        FEATURE_DISPATCH_ENTRIES()
        MULTI_DISPATCH_ENTRY(IKV_I2C, IID_IKV_I2C, LIBID_CKavrel7)
        MULTI_DISPATCH_ENTRY(IKV_Resource, IID_IKV_Resource, LIBID_CKavrel7)
    END_MULTI_DISPATCH_MAP()

    STDMETHODIMP Connect() override { setConnected(!refuseConnect); return S_OK; }
    STDMETHODIMP Disconnect() override { setConnected(false); return S_OK; }
    STDMETHODIMP LoadFromProperties() override { return S_OK; }
    STDMETHODIMP SaveToProperties() override { return S_OK; }

    STDMETHODIMP Read(IKV_Transaction*, long count, SAFEARRAY** data) override;
    STDMETHODIMP Write(IKV_Transaction*, SAFEARRAY* data) override;
    // Only separate Write and Read calls work here; the combined transfer, address and frequency
    // calls report E_NOTIMPL.
    STDMETHODIMP WriteThenRead(IKV_Transaction*, SAFEARRAY*, long, SAFEARRAY**) override { return E_NOTIMPL; }
    STDMETHODIMP SetAddress(IKV_Transaction*, long) override { return E_NOTIMPL; }
    STDMETHODIMP SetFrequency(IKV_Transaction*, long) override { return E_NOTIMPL; }
    STDMETHODIMP Address(long*) override { return E_NOTIMPL; }
    STDMETHODIMP Frequency(long*) override { return E_NOTIMPL; }
    STDMETHODIMP JoinTransaction(IKV_Transaction*) override;

    // Sets up the slave with the same meaning of the arguments as PollLine::answer, replacing an
    // earlier one.
    void answer(unsigned char poll, unsigned char answer, std::optional<unsigned> unanswered);

    std::mutex lock;
    // The bytes of successive writes run together, so the borders between calls are not kept.
    std::vector<unsigned char> written;
    int joins = 0;
    // Leaves the feature unconnected although Connect returns S_OK.
    bool refuseConnect = false;

private:
    // Empty until `answer` is called; reads then give 0x00.
    std::optional<boardsim::PollSlave> m_slave;
};

} // namespace polltest
