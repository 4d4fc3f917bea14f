/*
 * Stands in for the hardware side of the flash tests, so that the code under test meets COM
 * features while the data ends in simulator objects. Memory reads and writes are cut into AUX
 * transfers to the sink, under one lock that also guards the log the tests read. Writes to the raw
 * channels are logged and handed to the flash firmware, and its answer is placed as the
 * messenger's next reply. A test therefore has to set a channel's flash and messenger pointers
 * before it expects an answer.
 */
#include "FlashFakes.h"

#include <kcl/VariantArray.h>

#include <algorithm>

namespace boardtest {

HRESULT SinkMemoryIn::FinalConstruct()
{
    SetProperty(_bstr_t(L"FeatureType"), _bstr_t(L"MemoryIn"));
    return S_OK;
}

STDMETHODIMP SinkMemoryIn::Connect()
{
    setConnected(true);
    return S_OK;
}

STDMETHODIMP SinkMemoryIn::Disconnect()
{
    setConnected(false);
    return S_OK;
}

STDMETHODIMP SinkMemoryIn::Read(IKV_Transaction* transaction, long address, long count, SAFEARRAY** data)
{
    return CKavrel::comOperation(IID_IKV_MemoryAccessor, [&] {
        checkTransaction(transaction);
        // Held over all the transfers, so a read and a write from different threads cannot
        // interleave on the sink.
        std::lock_guard<std::mutex> lock(m_lock);
        // Counts calls, not transfers, and counts a read that fails later on as well.
        ++m_reads;
        Bytes bytes;
        // A count of 40 becomes transfers of 16, 16 and 8 bytes; a count of 0 makes none and gives
        // an empty array.
        for (long done = 0; done < count; done += 16) {
            boardsim::AuxRequest request{.command = boardsim::AuxCommand::NativeRead,
                                         .address = static_cast<uint32_t>(address + done),
                                         .readCount = static_cast<size_t>(std::min(16L, count - done))};
            const boardsim::AuxResult result = sink.transact(request);
            // Any reply other than Ack ends the read at once as a time-out, without a retry, and
            // *data is left as it was.
            if (result.reply != boardsim::AuxReply::Ack)
                throw kcl::Exception(L"Current operation has failed due to time out.", CKavrel::kTimeOutCode);
            bytes.insert(bytes.end(), result.data.begin(), result.data.end());
        }
        // With readCount set the reply is cut short or filled up with zeros, which lets a test
        // pose as a device that returns the wrong number of elements.
        bytes.resize(static_cast<size_t>(readCount.value_or(count)));
        kcl::detail::NewVariantArray reply(static_cast<long>(bytes.size()));
        for (size_t i = 0; i < bytes.size(); ++i) {
            V_VT(&reply.elements()[i]) = VT_UI1;
            V_UI1(&reply.elements()[i]) = bytes[i];
        }
        *data = reply.release();
    });
}

STDMETHODIMP SinkMemoryIn::Write(IKV_Transaction* transaction, long address, SAFEARRAY* data)
{
    return CKavrel::comOperation(IID_IKV_MemoryAccessor, [&] {
        checkTransaction(transaction);
        MemoryWrite write{address, {}, {}};
        // The types are noted before the conversion to bytes, which would lose them.
        for (const _variant_t& element : valuesOf(data)) {
            write.types.push_back(V_VT(&element));
            write.bytes.push_back(kcl::detail::toByte(element));
        }
        std::lock_guard<std::mutex> lock(m_lock);
        for (size_t done = 0; done < write.bytes.size(); done += 16) {
            const size_t count = std::min<size_t>(16, write.bytes.size() - done);
            boardsim::AuxRequest request{.command = boardsim::AuxCommand::NativeWrite,
                                         .address = static_cast<uint32_t>(address + static_cast<long>(done)),
                                         .data = Bytes(write.bytes.begin() + static_cast<long>(done),
                                                       write.bytes.begin() + static_cast<long>(done + count))};
            // The pieces sent before a failing one have already reached the sink, but the write
            // does not enter the log.
            if (sink.transact(request).reply != boardsim::AuxReply::Ack)
                throw kcl::Exception(L"Current operation has failed due to time out.", CKavrel::kTimeOutCode);
        }
        // Logged as the caller made it, one entry however many transfers it took.
        m_writes.push_back(std::move(write));
    });
}

STDMETHODIMP SinkMemoryIn::get_StartMemory(long* address)
{
    *address = 0;
    return S_OK;
}

// The last valid address, not the size.
STDMETHODIMP SinkMemoryIn::get_EndMemory(long* address)
{
    *address = static_cast<long>(boardsim::DisplayPortSink::dpcdSize - 1);
    return S_OK;
}

// A copy taken under the lock, so the test can go through it while other threads still write.
std::vector<MemoryWrite> SinkMemoryIn::writes()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_writes;
}

size_t SinkMemoryIn::reads()
{
    std::lock_guard<std::mutex> lock(m_lock);
    return m_reads;
}

// Clears the log and the read count only; what was written to the sink stays.
void SinkMemoryIn::clearLog()
{
    std::lock_guard<std::mutex> lock(m_lock);
    m_writes.clear();
    m_reads = 0;
}

namespace {

// A raw write reaches the flash firmware as a fast block; its answer is the messenger's reply.
void deliverBlock(SAFEARRAY* data, boardsim::FlashFirmware* flash, FirmwareMessenger* messenger, RawWrites& log)
{
    // The raw channels have no address, so that field stays 0 in their log entries.
    MemoryWrite write;
    for (const _variant_t& element : valuesOf(data)) {
        write.types.push_back(V_VT(&element));
        write.bytes.push_back(kcl::detail::toByte(element));
    }
    {
        // The log's lock is let go before the firmware is called. The write is logged first, so it
        // is recorded even without a flash.
        std::lock_guard<std::mutex> lock(log.lock);
        log.writes.push_back(write);
    }
    if (!flash)
        return;
    // The firmware does not answer every block; without an answer the messenger's reply is left
    // alone. An answer is a single byte and becomes the whole reply.
    if (const auto answer = flash->rawBlock(write.bytes); answer && messenger)
        messenger->setReply({*answer});
}

} // namespace

HRESULT FlashRawStream::FinalConstruct()
{
    SetProperty(_bstr_t(L"FeatureType"), _bstr_t(L"Stream"));
    SetProperty(_bstr_t(L"ProtocolDirection"), _bstr_t(L"In"));
    return S_OK;
}

STDMETHODIMP FlashRawStream::Write(IKV_Transaction*, long, SAFEARRAY* data)
{
    // The write succeeds whatever the flash made of the block: a refusal shows only in the
    // messenger's reply.
    deliverBlock(data, flash, messenger, log);
    return S_OK;
}

STDMETHODIMP FlashRawI2C::Write(IKV_Transaction*, SAFEARRAY* data)
{
    deliverBlock(data, flash, messenger, log);
    return S_OK;
}

STDMETHODIMP PlainFeature::Connect()
{
    setConnected(true);
    return S_OK;
}

STDMETHODIMP PlainFeature::Disconnect()
{
    setConnected(false);
    return S_OK;
}

} // namespace boardtest
