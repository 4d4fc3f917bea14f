// FlashCommand, FlashCommand2 and FlashAuxCommand (IKV_Flash) in a project of this process: the
// messenger features against the simulator's flash firmware with a raw stream, the aux feature
// against the sink's flash mailbox; the requests, the verdicts, the holes, and the own
// transactions of every operation joined and closed.
#include "FlashFakes.h"
#include "TypedFixture.h"

#include "FlashFeatures.h"

#include <kcl/VariantArray.h>

#include <gtest/gtest.h>

namespace {

using boardtest::Bytes;

constexpr HRESULT kUnexpectedReply = static_cast<HRESULT>(0x80045648);
constexpr HRESULT kNoAck = static_cast<HRESULT>(0x80045649);

// Byte i is i * 17 + seed modulo 256: seed 1 gives 1, 18, 35. As 17 is odd, 256 consecutive bytes
// all differ, so a block that is shifted or swapped by less than that shows in a comparison.
Bytes pattern(size_t count, unsigned seed = 1)
{
    Bytes bytes;
    for (size_t i = 0; i < count; ++i)
        bytes.push_back(static_cast<uint8_t>((i * 17 + seed) & 0xFF));
    return bytes;
}

// An image from `lowerBound` on; -1 stands for a hole.
boardtest::Array image(const std::vector<int>& bytes, long lowerBound = 0)
{
    // A hole becomes an empty variant, while a byte becomes a VT_UI1 one. The lower bound is part
    // of the target address: the tests expect it to be added to the address given to Write.
    std::vector<_variant_t> values;
    for (const int byte : bytes)
        values.push_back(byte < 0 ? _variant_t() : _variant_t(static_cast<unsigned char>(byte)));
    return boardtest::Array(boardtest::variantArray(values, lowerBound));
}

// Widens the bytes to int so that a test can put -1 for a hole among them, which a uint8_t
// couldn't hold.
std::vector<int> ints(const Bytes& bytes)
{
    return std::vector<int>(bytes.begin(), bytes.end());
}

// The bytes of an array of any lower bound.
Bytes bytesFrom(SAFEARRAY* array)
{
    // These bounds describe an empty range, so if the bound calls fail the loop doesn't run and
    // the result is empty.
    long lower = 0;
    long upper = -1;
    SafeArrayGetLBound(array, 1, &lower);
    SafeArrayGetUBound(array, 1, &upper);
    Bytes bytes;
    for (long i = lower; i <= upper; ++i) {
        _variant_t element;
        SafeArrayGetElement(array, &i, &element);
        bytes.push_back(kcl::detail::toByte(element));
    }
    return bytes;
}

// Names the variant type explicitly, so the flash calls get a VT_I4 whatever integer type the
// literal had.
_variant_t i4(long value)
{
    return _variant_t(value, VT_I4);
}

// Connects one simulated flash to both paths a write can take: the messenger's firmware handlers
// and the raw stream. Either way the bytes land in the same `flash`, so a test can check the
// content without caring which path was used.
class TypedFlash : public ::testing::Test {
protected:
    TypedFlash()
    {
        flash.install(chip.board.messenger->firmware);
        // make() fills m_raw with the interface and returns the object itself. The fixture keeps
        // m_raw for its lifetime, since `raw` is a plain pointer into the same object.
        raw = boardtest::make<boardtest::FlashRawStream>(m_raw);
        raw->flash = &flash;
        raw->messenger = chip.board.messenger;
        chip.board.add(m_raw, L"raw");
        // The messenger finds its raw stream by uid, so this value must match the uid the stream
        // was added under.
        chaintest::setProperty(chip.board.messengerHolder, L"Raw", L"raw");
    }

    IKV_FlashPtr feature(const wchar_t* key)
    {
        const IKV_FlashPtr made(chip.add(key, key));
        EXPECT_TRUE(made != nullptr);
        // The cast picks out the messenger features. Their clock then stands at 0 and pauses
        // return at once, so the tests spend no real time waiting.
        if (auto* messengerFlash = dynamic_cast<CKavrel::FlashCommandImp*>(made.GetInterfacePtr()))
            messengerFlash->setClock({[] { return 0.0; }, [](unsigned long) {}});
        return made;
    }

    typedtest::TypedBoard chip;
    boardsim::FlashFirmware flash{0x40000, 0x1000};
    boardtest::FlashRawStream* raw = nullptr;

private:
    IKV_ElectronicComponentFeaturePtr m_raw;
};

// Passes a null transaction to each operation, so the feature has to create, join and close one
// itself, and then checks that the project has none left open. Both messenger features go through
// the same steps.
TEST_F(TypedFlash, EveryOperationInAnOwnTransactionLeavesNoneOpen)
{
    for (const wchar_t* key : {L"FlashCommand", L"FlashCommand2"}) {
        SCOPED_TRACE(std::string(key, key + wcslen(key)));
        const IKV_FlashPtr typed = feature(key);
        // The seed is the key's length, 12 or 13, so the two passes write different data and the
        // second can't pass on what the first left behind.
        const Bytes data = pattern(700, static_cast<unsigned>(wcslen(key)));
        // The lower bound 0x300 plus the address 0x100 puts the first byte at 0x400, where the
        // flash is checked, read back and summed below.
        boardtest::Array written = image(ints(data), 0x300);
        SAFEARRAY* array = written.get();
        ASSERT_EQ(typed->Write(nullptr, &array, i4(0x100)), S_OK) << boardtest::lastErrorText();
        EXPECT_EQ(flash.flash(0x400, 700), data);
        VARIANT crc;
        VariantInit(&crc);
        ASSERT_EQ(typed->GetCRC(nullptr, i4(0x400), i4(700), &crc), S_OK);
        EXPECT_EQ(V_VT(&crc), VT_I4);
        EXPECT_EQ(V_I4(&crc), boardsim::FlashFirmware::crc16(data.data(), data.size()));
        VARIANT id;
        VariantInit(&id);
        ASSERT_EQ(typed->GetID(nullptr, &id), S_OK);
        EXPECT_EQ(V_I4(&id), 0xC220);
        SAFEARRAY* read = nullptr;
        ASSERT_EQ(typed->Read(nullptr, i4(0x400), i4(700), &read), S_OK);
        const boardtest::Array held(read);
        long lower = 0;
        SafeArrayGetLBound(read, 1, &lower);
        // The array read back is indexed by flash address, not from 0, which is why bytesFrom()
        // asks for the bounds.
        EXPECT_EQ(lower, 0x400);
        EXPECT_EQ(bytesFrom(read), data);
        ASSERT_EQ(typed->EraseAll(nullptr), S_OK);
        EXPECT_EQ(chip.board.messenger->requests().back(), (Bytes{0x19, 0xFF, 0xFF}));
        EXPECT_EQ(flash.flash(0x400, 1), Bytes{0xFF});
        EXPECT_EQ(chip.openTransactions(), 0);

        // A failure closes its own transaction too.
        chip.board.messenger->inject(boardtest::Fault::nak);
        EXPECT_EQ(typed->Erase(nullptr, i4(1)), kNoAck);
        EXPECT_EQ(chip.openTransactions(), 0);
    }
}

// Checks that holes at either end of an image leave the flash as it was, that a hole between bytes
// ends as 0xFF, and that an operation reports its name and progress on a transaction the caller
// supplied.
TEST_F(TypedFlash, HolesEndsAndInsideAndTheCallersTransactionNames)
{
    for (const wchar_t* key : {L"FlashCommand", L"FlashCommand2"}) {
        const IKV_FlashPtr typed = feature(key);
        // Filled again in each pass with a value that is neither 0xFF nor image data, so an
        // untouched byte can be told from an erased one.
        flash.setFlash(0, Bytes(16, 0x5A));
        boardtest::Array written = image({-1, 1, 2, -1, 3, -1});
        SAFEARRAY* array = written.get();
        const auto transaction = chip.transaction();
        // The test joins the feature itself, because the operation frame joins only transactions
        // it created.
        ASSERT_EQ(IKV_ResourcePtr(typed)->JoinTransaction(transaction), S_OK);
        ASSERT_EQ(typed->Write(transaction, &array, i4(0)), S_OK);
        EXPECT_EQ(flash.flash(0, 6), (Bytes{0x5A, 1, 2, 0xFF, 3, 0x5A}));
        EXPECT_EQ(typedtest::TypedBoard::nameOf(transaction), L"Flash write ended");
        EXPECT_EQ(typedtest::TypedBoard::progressOf(transaction), 1.0);

        // Drops the requests of the write above, so the next check sees those of the all-hole
        // image alone. Such an image has nothing to write and must send nothing.
        chip.takeRequests();
        boardtest::Array holes = image({-1, -1});
        array = holes.get();
        ASSERT_EQ(typed->Write(transaction, &array, i4(0)), S_OK);
        EXPECT_TRUE(chip.takeRequests().empty());
        // A caller's transaction is left open by the operation, so the test has to close it.
        transaction->Close();
    }
}

// Tells apart the two ways a buffer transfer can be turned down, then checks that a chip buffer
// address too wide for the request is rejected before anything is sent.
TEST_F(TypedFlash, ChipBufferVerdictsAndAddressLimits)
{
    const IKV_FlashPtr typed = feature(L"FlashCommand2");
    boardtest::Array written = image(ints(pattern(20)));
    SAFEARRAY* array = written.get();
    chip.board.messenger->inject(boardtest::Fault::nak);
    EXPECT_EQ(typed->Write(nullptr, &array, i4(0)), kNoAck);
    // A one-byte reply other than the acknowledgement counts here as an unexpected reply, unlike
    // the injected nak above. The handler stays until install() puts the simulator's own back.
    chip.board.messenger->firmware.setHandler(0x13, [](const Bytes&) { return Bytes{0x0D}; });
    EXPECT_EQ(typed->Write(nullptr, &array, i4(0)), kUnexpectedReply);
    flash.install(chip.board.messenger->firmware);

    // 0x10000 is the first value that no longer fits in two bytes; 0xFFFF would be the last that
    // does.
    chip.board.setComponentProperty(L"ChipBufferAddress", L"0x10000");
    chip.takeRequests();
    const auto transaction = chip.transaction();
    IKV_ResourcePtr(typed)->JoinTransaction(transaction);
    EXPECT_EQ(typed->Write(transaction, &array, i4(0)), E_INVALIDARG);
    EXPECT_EQ(boardtest::lastErrorText(), L"Source address greater than 2 bytes");
    // The name still reads as started, because the end name is set only after the steps have
    // succeeded. This also shows that the address is checked inside the operation.
    EXPECT_EQ(typedtest::TypedBoard::nameOf(transaction), L"Flash write started");
    EXPECT_TRUE(chip.takeRequests().empty());
    transaction->Close();
    EXPECT_EQ(chip.openTransactions(), 0);
}

// Covers the edges of reading and summing: a zero length, replies with a wrong first byte, and
// null arguments. The transaction count at the end covers the failures as well.
TEST_F(TypedFlash, ReadAndChecksumRepliesAndArguments)
{
    const IKV_FlashPtr typed = feature(L"FlashCommand");
    SAFEARRAY* read = nullptr;
    // Zero bytes is a valid read: it gives an empty array that still carries the address as its
    // lower bound, and no request goes out.
    ASSERT_EQ(typed->Read(nullptr, i4(0x20), i4(0), &read), S_OK);
    const boardtest::Array empty(read);
    long lower = 0;
    SafeArrayGetLBound(read, 1, &lower);
    EXPECT_EQ(lower, 0x20);
    EXPECT_EQ(chip.takeRequests().size(), 0u);

    chip.board.messenger->inject(boardtest::Fault::wrongFirst);
    read = nullptr;
    EXPECT_EQ(typed->Read(nullptr, i4(0), i4(4), &read), kUnexpectedReply);
    // The reply has three bytes, but its first one is 0x00, and for a checksum that is reported as
    // a missing acknowledgement, whereas the read above reports an unexpected reply.
    chip.board.messenger->firmware.setHandler(0x1C, [](const Bytes&) { return Bytes{0x00, 0x12, 0x34}; });
    VARIANT crc;
    VariantInit(&crc);
    EXPECT_EQ(typed->GetCRC(nullptr, i4(0), i4(4), &crc), kNoAck);
    EXPECT_EQ(typed->GetCRC(nullptr, i4(0), i4(4), nullptr), E_INVALIDARG);
    EXPECT_EQ(typed->Write(nullptr, nullptr, i4(0)), E_INVALIDARG);
    EXPECT_EQ(chip.openTransactions(), 0);
}

// Checks how an image is split over the raw stream and which errors a damaged block and a zero
// buffer size give.
TEST_F(TypedFlash, FastWriteOverTheRawChannelAndWhatACorruptedBlockGets)
{
    const IKV_FlashPtr typed = feature(L"FlashCommand");
    chip.board.setComponentProperty(L"ChipBufferSize", L"256");
    const Bytes data = pattern(600);
    boardtest::Array written = image(ints(data));
    SAFEARRAY* array = written.get();
    ASSERT_EQ(typed->Write(nullptr, &array, i4(0x1000)), S_OK);
    // 600 bytes in blocks of 256 make 256 + 256 + 88, hence three raw writes. A full block travels
    // with 12 more bytes around its data.
    EXPECT_EQ(raw->log.writes.size(), 3u);
    EXPECT_EQ(raw->log.writes[0].bytes.size(), 256u + 12);
    EXPECT_EQ(flash.flash(0x1000, 600), data);
    flash.injectFault(boardsim::FlashFirmware::Fault::corrupt, 1);
    EXPECT_EQ(typed->Write(nullptr, &array, i4(0x2000)), kNoAck);
    chip.board.setComponentProperty(L"ChipBufferSize", L"0");
    // A buffer size of 0 leaves no room for data, so the write must fail with its own error code
    // rather than try to split the image.
    EXPECT_EQ(typed->Write(nullptr, &array, i4(0)), static_cast<HRESULT>(0x80045631));
}

// The typed aux feature over the sink's flash mailbox.
class TypedAuxFlash : public ::testing::Test {
protected:
    TypedAuxFlash()
    {
        // The connector goes in before the aux feature, whose PhysicalConnector property names it
        // by the uid "conn" and is looked up when the feature connects.
        boardtest::make<boardtest::PlainFeature>(m_connector);
        chip.board.add(m_connector, L"conn");
        memory = boardtest::make<boardtest::SinkMemoryIn>(m_memory);
        chip.board.add(m_memory, L"memin");
        typed = IKV_FlashPtr(chip.add(L"FlashAuxCommand", L"auxflash", {{L"PhysicalConnector", L"conn"}}));
        // Simulated time moves 1 ms at each reading and by the full pause when the feature sleeps.
        // A wait for a reply therefore reaches its timeout after a limited number of polls,
        // without real delay.
        static_cast<CKavrel::FlashAuxCommandImp*>(typed.GetInterfacePtr())
            ->setClock({[this] { return m_time += 0.001; }, [this](unsigned long ms) { m_time += ms / 1000.0; }});
    }

    boardsim::AuxFlashMailbox& mailbox() { return memory->sink.flashMailbox(); }

    typedtest::TypedBoard chip;
    ATL::CComObject<boardtest::SinkMemoryIn>* memory = nullptr;
    IKV_FlashPtr typed;

private:
    double m_time = 0;
    IKV_ElectronicComponentFeaturePtr m_connector;
    IKV_ElectronicComponentFeaturePtr m_memory;
};

// Runs the aux feature's operations through the mailbox with null transactions. Read is the
// exception: it isn't implemented and must not touch the board's memory.
TEST_F(TypedAuxFlash, WriteCrcIdAndEraseWithOwnTransactions)
{
    ASSERT_TRUE(typed != nullptr);
    EXPECT_EQ(chaintest::property(typed, L"Connected"), L"true");
    SAFEARRAY* nothing = nullptr;
    EXPECT_EQ(typed->Read(nullptr, i4(0), i4(1), &nothing), E_NOTIMPL);
    EXPECT_TRUE(memory->writes().empty());

    const Bytes data = pattern(1000);
    // Byte 500 is well inside the image, so it can't be trimmed off like a hole at an end. The
    // lower bound 0x40 plus the address 0x1000 gives 0x1040 as the start.
    std::vector<int> withHole = ints(data);
    withHole[500] = -1;
    boardtest::Array written = image(withHole, 0x40);
    SAFEARRAY* array = written.get();
    mailbox().flash().setFlash(0x540, {0x00});
    ASSERT_EQ(typed->Write(nullptr, &array, i4(0x1000)), S_OK) << boardtest::lastErrorText();
    Bytes expected = data;
    expected[500] = 0xFF; // a hole inside a chunk leaves the erased byte as it was written
    EXPECT_EQ(mailbox().flash().flash(0x1040, 1000), expected);

    VARIANT crc;
    VariantInit(&crc);
    ASSERT_EQ(typed->GetCRC(nullptr, i4(0x1040), i4(1000), &crc), S_OK);
    // The checksum is taken over the expected flash content, with 0xFF in the hole, because the
    // board sums what is stored and not what the image held.
    EXPECT_EQ(V_I4(&crc), boardsim::FlashFirmware::crc16(expected.data(), expected.size()));
    VARIANT id;
    VariantInit(&id);
    ASSERT_EQ(typed->GetID(nullptr, &id), S_OK);
    EXPECT_EQ(V_I4(&id), 0xC220);

    // Clearing the log makes the index below count from the erase request's own first write.
    memory->clearLog();
    ASSERT_EQ(typed->EraseAll(nullptr), S_OK);
    EXPECT_EQ(memory->writes()[1].bytes, (Bytes{0x19, 0xFF, 0xFF, 0x1C})); // the sum counts L, as the board wants
    EXPECT_EQ(mailbox().flash().flash(0x1040, 1), Bytes{0xFF});
    EXPECT_EQ(chip.openTransactions(), 0);
}

// Checks the data length of the first chunk for two buffer sizes, the rejected size just below the
// smaller one, and the errors for an erase that goes unanswered or is refused.
TEST_F(TypedAuxFlash, ChunksOfTheChipBufferSizeAndEraseLimits)
{
    for (const auto& [size, chunk] : {std::pair{L"256", 243u}, std::pair{L"1024", 1008u}}) {
        chip.board.setComponentProperty(L"ChipBufferSize", size);
        // The feature has to load its properties again to pick up the changed buffer size.
        IKV_ElectronicComponentFeaturePtr(typed)->LoadFromProperties();
        memory->clearLog();
        boardtest::Array written = image(ints(pattern(1100)));
        SAFEARRAY* array = written.get();
        ASSERT_EQ(typed->Write(nullptr, &array, i4(0)), S_OK);
        const Bytes header = memory->writes()[3].bytes;
        // The length is stored high byte first: 243 is 0x00 0xF3 and 1008 is 0x03 0xF0. The 1100
        // bytes then take four full chunks and 128 bytes, or one full chunk and 92 bytes, so both
        // sizes also exercise a short last chunk.
        EXPECT_EQ(static_cast<unsigned>((header[6] << 8) | header[7]), chunk);
        EXPECT_EQ(mailbox().flash().flash(0, 1100), pattern(1100));
    }
    chip.board.setComponentProperty(L"ChipBufferSize", L"255");
    IKV_ElectronicComponentFeaturePtr(typed)->LoadFromProperties();
    boardtest::Array written = image(ints(pattern(10)));
    SAFEARRAY* array = written.get();
    EXPECT_EQ(typed->Write(nullptr, &array, i4(0)), static_cast<HRESULT>(0x80045631));

    chip.board.setComponentProperty(L"CommandTimeout", L"500");
    // The mailbox holds back one answer. The erase must then end with an unexpected reply after a
    // single read of the memory, not hang or try again.
    mailbox().withholdNext(1);
    memory->clearLog();
    EXPECT_EQ(typed->Erase(nullptr, i4(3)), kUnexpectedReply);
    EXPECT_EQ(memory->reads(), 1u);
    chip.board.setComponentProperty(L"CommandTimeout", L"2000");
    // A refused command is answered, so it gives the missing acknowledgement error and not the one
    // for silence above.
    mailbox().refuseNext(1);
    EXPECT_EQ(typed->Erase(nullptr, i4(3)), kNoAck);
    EXPECT_EQ(chip.openTransactions(), 0);
}

// A disconnected feature must fail before it writes to the board and still close the transaction
// it opened. Connecting again must be enough to make it work.
TEST_F(TypedAuxFlash, NothingReachesTheBoardAfterDisconnect)
{
    IKV_ElectronicComponentFeaturePtr(typed)->Disconnect();
    memory->clearLog();
    VARIANT id;
    VariantInit(&id);
    EXPECT_EQ(typed->GetID(nullptr, &id), E_POINTER);
    EXPECT_TRUE(memory->writes().empty());
    EXPECT_EQ(chip.openTransactions(), 0);
    ASSERT_EQ(IKV_ElectronicComponentFeaturePtr(typed)->Connect(), S_OK);
    EXPECT_EQ(typed->GetID(nullptr, &id), S_OK);
}

} // namespace
