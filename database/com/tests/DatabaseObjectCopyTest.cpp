// Database objects that travel by value to another process: marshalled for another process of
// the machine, a chip database object arrives as an in-process copy that answers every question
// as the original does, failures included; the packet survives a second journey; other
// marshallings stay standard; damaged packets fail cleanly (seeded mutations).
#include "DatabaseTestSupport.h"

#include "DatabaseObjectCopyImp.h"
#include "ProcessDatabase.h"
#include "RecordPacket.h"
#include "RecordTexts.h"
#include "vod/VodError.h"

#include <cmn/testing/TempFolder.h>

#include <cstdlib>
#include <random>
#include <thread>

using namespace dbo::testing;

namespace {

// Each name is put to every kind of question, so a property's name is also asked as a reference
// and as a collection. The refusals this produces are compared as well as the answers.
const std::vector<const wchar_t*> kNames{L"Name",     L"Vendor",   L"[readonly,private]Vendor", L"Missing",
                                         L"ObjectType", L"Bus",    L"Broken",                  L"Features",
                                         L"Registers",  L"Nope",   L""};
// The order matters to packets(), which returns one packet per uid in this order;
// DamagedPacketsFailCleanly takes the first as the packet of chip1.
const std::vector<const wchar_t*> kUids{L"chip1", L"bus1", L"featDdc", L"reg1", L"conn1"};

// Turns a call's result into one comparable text. A failure includes the code, the description and
// the GUID of the error info, so two objects match only when they also fail in the same way.
std::string outcome(HRESULT hr, const std::string& answer)
{
    if (SUCCEEDED(hr))
        return "ok " + answer;
    const ErrorInfo info = takeErrorInfo();
    wchar_t guid[40] = {};
    StringFromGUID2(info.guid, guid, 40);
    char code[16];
    std::snprintf(code, sizeof code, "%08lX", static_cast<unsigned long>(hr));
    return std::string("fail ") + code + " '" + narrow(info.description.c_str()) + "' " + narrow(guid);
}

// Each text is followed by a bar, so an empty list gives an empty string while a list of one empty
// text gives "|".
std::string joined(const Texts& texts)
{
    std::string all;
    for (const std::wstring& text : texts)
        all += narrow(text.c_str()) + "|";
    return all;
}

// Every answer of the object, one line per question.
std::vector<std::string> answers(IKV_DatabaseObject* object)
{
    std::vector<std::string> lines;
    ATL::CComBSTR uid;
    lines.push_back("Uid " + outcome(object->get_Uid(&uid), narrow(uid)));
    // The call runs in its own statement, so the array is filled before its elements are read. The
    // last argument chooses how they are read: as uids of objects or as texts.
    const auto arrayAnswer = [&](const std::string& question, auto&& call, bool objects) {
        Array array;
        const HRESULT hr = call(array.out());
        lines.push_back(question + " " + outcome(hr, joined(objects ? array.uids() : array.texts())));
    };
    arrayAnswer("GetProperties", [&](SAFEARRAY** out) { return object->GetProperties(out); }, false);
    arrayAnswer("GetReferences", [&](SAFEARRAY** out) { return object->GetReferences(out); }, false);
    arrayAnswer("GetCollectionNames", [&](SAFEARRAY** out) { return object->GetCollectionNames(out); }, false);
    for (const wchar_t* name : kNames) {
        const ATL::CComBSTR bstr(name);
        const std::string of = "(" + narrow(name) + ") ";
        ATL::CComBSTR text;
        VARIANT_BOOL present = 7;
        lines.push_back("GetProperty" + of + outcome(object->GetProperty(bstr, &text), narrow(text)));
        lines.push_back("HasProperty" + of + outcome(object->HasProperty(bstr, &present), std::to_string(present)));
        text.Empty();
        lines.push_back("GetReference" + of + outcome(object->GetReference(bstr, &text), narrow(text)));
        ATL::CComPtr<IKV_DatabaseObject> target;
        const HRESULT hr = object->GetReferencedObject(bstr, &target);
        lines.push_back("GetReferencedObject" + of + outcome(hr, SUCCEEDED(hr) ? narrow(uidOf(target).c_str()) : ""));
        lines.push_back("HasReference" + of + outcome(object->HasReference(bstr, &present), std::to_string(present)));
        lines.push_back("HasCollection" + of + outcome(object->HasCollection(bstr, &present), std::to_string(present)));
        arrayAnswer("GetCollection" + of, [&](SAFEARRAY** out) { return object->GetCollection(bstr, out); }, false);
        arrayAnswer("GetCollectionObjects" + of,
                    [&](SAFEARRAY** out) { return object->GetCollectionObjects(bstr, out); }, true);
        arrayAnswer("GetConnectorFeatures" + of, [&](SAFEARRAY** out) {
            return object->GetConnectorFeatures(bstr, ATL::CComBSTR(L"DDC"), out);
        }, true);
    }
    return lines;
}

// The object marshalled as COM does for the context and unmarshalled again in this process.
ATL::CComPtr<IKV_DatabaseObject> travelled(IKV_DatabaseObject* object, DWORD context, CLSID* unmarshaller = nullptr)
{
    // TRUE hands the memory to the stream, which frees it on its last release.
    ATL::CComPtr<IStream> stream;
    EXPECT_HRESULT_SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream));
    EXPECT_HRESULT_SUCCEEDED(
        CoMarshalInterface(stream, IID_IKV_DatabaseObject, object, context, nullptr, MSHLFLAGS_NORMAL));
    // Asks the object which class would unmarshal it in this context. An object without IMarshal
    // leaves the caller's value as it was, which is why the tests start from GUID_NULL.
    if (unmarshaller) {
        ATL::CComPtr<IMarshal> marshal;
        if (SUCCEEDED(object->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal))))
            marshal->GetUnmarshalClass(IID_IKV_DatabaseObject, object, context, nullptr, MSHLFLAGS_NORMAL, unmarshaller);
    }
    // Marshalling leaves the stream position behind the written data, and unmarshalling reads from
    // the current position.
    const LARGE_INTEGER start{};
    stream->Seek(start, STREAM_SEEK_SET, nullptr);
    ATL::CComPtr<IKV_DatabaseObject> arrived;
    EXPECT_HRESULT_SUCCEEDED(CoUnmarshalInterface(stream, IID_IKV_DatabaseObject, reinterpret_cast<void**>(&arrived)));
    return arrived;
}

// Runs the tests on one repository folder made for the whole suite, while every test gets its own
// COM initialization and its own Database object.
class DatabaseObjectCopyTest : public ::testing::Test {
protected:
    static void SetUpTestSuite()
    {
        s_appData = new cmn::testing::TempFolder;
        const std::string repository = s_appData->file("Repository");
        CreateDirectoryA(repository.c_str(), nullptr);
        // The folder holds only this XML file at the start, so the compiled database has to be
        // made from it.
        vod::testing::writeFile(repository + "\\scaler.xml", scalerDatabase());
        _putenv_s("KAVREL_APPDATA_FOLDER", s_appData->path().c_str());
    }

    void SetUp() override
    {
        // A fatal assertion, because creating the Database object needs COM to be initialized on
        // this thread.
        ASSERT_HRESULT_SUCCEEDED(com.result());
        database = createDatabase();
        ASSERT_TRUE(database);
    }

    ATL::CComPtr<IKV_DatabaseObject> object(const wchar_t* uid)
    {
        // A uid that is not found is reported as a failure and gives a null pointer, so a caller
        // that uses the result has to check it.
        ATL::CComPtr<IKV_DatabaseObject> found;
        EXPECT_HRESULT_SUCCEEDED(database->GetObject(ATL::CComBSTR(uid), &found)) << narrow(uid);
        return found;
    }

    // The packets of the fixture's records.
    std::vector<std::vector<uint8_t>> packets()
    {
        std::vector<std::vector<uint8_t>> all;
        for (const wchar_t* uid : kUids) {
            ATL::CComPtr<IMarshal> marshal;
            // Calls the object's own IMarshal instead of CoMarshalInterface, which would put COM's
            // header in front. The bytes are thus exactly what the unmarshaller is given to read,
            // which lets the damage test feed them to it directly.
            EXPECT_HRESULT_SUCCEEDED(object(uid)->QueryInterface(IID_IMarshal, reinterpret_cast<void**>(&marshal)));
            ATL::CComPtr<IStream> stream;
            EXPECT_HRESULT_SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream));
            EXPECT_HRESULT_SUCCEEDED(marshal->MarshalInterface(stream, IID_IKV_DatabaseObject, nullptr, MSHCTX_LOCAL,
                                                               nullptr, MSHLFLAGS_NORMAL));
            STATSTG stat{};
            stream->Stat(&stat, STATFLAG_NONAME);
            // The stream's size is the packet's size, since nothing else was written to it.
            std::vector<uint8_t> bytes(static_cast<size_t>(stat.cbSize.QuadPart));
            const LARGE_INTEGER start{};
            stream->Seek(start, STREAM_SEEK_SET, nullptr);
            ULONG read = 0;
            stream->Read(bytes.data(), static_cast<ULONG>(bytes.size()), &read);
            all.push_back(bytes);
        }
        return all;
    }

    static cmn::testing::TempFolder* s_appData;
    // Declared before database, because members are destroyed in reverse order: the Database
    // object is released before this one is destroyed.
    comsupp::ScopedComInit com;
    ATL::CComPtr<IKV_Database> database;
};

cmn::testing::TempFolder* DatabaseObjectCopyTest::s_appData = nullptr;

// Sends each object through the marshalling for another process of the machine and compares all
// answers of the copy with those of the original, once after one journey and once after two.
TEST_F(DatabaseObjectCopyTest, CopyForAnotherProcessAnswersAsTheOriginal)
{
    for (const wchar_t* uid : kUids) {
        const ATL::CComPtr<IKV_DatabaseObject> original = object(uid);
        ASSERT_TRUE(original);
        // Starts as a value that no marshaller here reports, so the comparison below fails if the
        // class was not asked for.
        CLSID unmarshaller = GUID_NULL;
        const ATL::CComPtr<IKV_DatabaseObject> copy = travelled(original, MSHCTX_LOCAL, &unmarshaller);
        ASSERT_TRUE(copy) << narrow(uid);
        EXPECT_TRUE(IsEqualCLSID(unmarshaller, dbo::CLSID_DatabaseObjectCopy)) << narrow(uid);
        // Equal answers alone would also come from the same object; different pointers show that a
        // copy was made.
        EXPECT_NE(static_cast<IKV_DatabaseObject*>(copy), static_cast<IKV_DatabaseObject*>(original));
        const std::vector<std::string> expected = answers(original);
        EXPECT_EQ(answers(copy), expected) << narrow(uid);
        // A copy travels on as the original did.
        EXPECT_EQ(answers(travelled(copy, MSHCTX_LOCAL)), expected) << narrow(uid);
    }
}

// A copy from a process that maps another database keeps its own texts, and finds no objects by
// uid in this process's database: those would be another database's objects.
TEST_F(DatabaseObjectCopyTest, CopyFromAnotherDatabaseFindsNoObjectsHere)
{
    const uint8_t* base = dbo::getDatabase();
    // Counts the references really tried, so that the test cannot pass merely because the fixture
    // has none to offer.
    int referencesTried = 0;
    for (const wchar_t* uid : kUids) {
        // Reads the record straight from the mapped database: the uid's string is looked up first,
        // then the object that carries it.
        dbo::RecordTexts texts = dbo::RecordTexts::of(base, vod::object_of_uid(base, vod::find_string(base, narrow(uid).c_str())));
        // Adding one always gives a different digest, so the copy appears to come from another
        // database although its texts are those of this one.
        texts.databaseDigest = dbo::getDatabaseDigest() + 1;
        const ATL::CComPtr<IKV_DatabaseObject> copy = dbo::DatabaseObjectCopyImp::create(texts);
        CComBSTR copiedUid;
        ASSERT_HRESULT_SUCCEEDED(copy->get_Uid(&copiedUid));
        EXPECT_STREQ(copiedUid, uid);
        for (const dbo::RecordTexts::Reference& reference : texts.references) {
            // Only a target marked as an object tests the refusal; another one has no object to
            // find in either database.
            if (!reference.targetIsObject)
                continue;
            ATL::CComPtr<IKV_DatabaseObject> target;
            EXPECT_HRESULT_FAILED(copy->GetReferencedObject(CComBSTR(reference.name.c_str()), &target)) << reference.name;
            // The description is checked too, because a failure for some other reason would not
            // show that the databases were compared.
            EXPECT_NE(takeErrorInfo().description.find(L"not the one the object came from"), std::wstring::npos) << reference.name;
            EXPECT_FALSE(target);
            ++referencesTried;
        }
        for (const dbo::RecordTexts::Collection& collection : texts.collections) {
            if (!collection.membersAreObjects)
                continue;
            SAFEARRAY* objects = nullptr;
            EXPECT_HRESULT_FAILED(copy->GetCollectionObjects(CComBSTR(collection.name.c_str()), &objects));
            // A refused call must leave no array behind, as the caller would then have to destroy
            // it.
            EXPECT_EQ(objects, nullptr);
        }
    }
    EXPECT_GT(referencesTried, 0);
}

// Another apartment gets the object itself, never a proxy, so that it can pass it on to
// another process by value.
TEST_F(DatabaseObjectCopyTest, InProcessMarshallingHandsOverTheObjectItself)
{
    const ATL::CComPtr<IKV_DatabaseObject> original = object(L"chip1");
    CLSID unmarshaller = GUID_NULL;
    const ATL::CComPtr<IKV_DatabaseObject> same = travelled(original, MSHCTX_INPROC, &unmarshaller);
    // The class is not the copy's, so no packet is written for this context; the equal pointers
    // below show the result.
    EXPECT_FALSE(IsEqualCLSID(unmarshaller, dbo::CLSID_DatabaseObjectCopy));
    EXPECT_EQ(static_cast<IKV_DatabaseObject*>(same), static_cast<IKV_DatabaseObject*>(original));
    EXPECT_EQ(answers(same), answers(original));

    const ATL::CComPtr<IKV_DatabaseObject> copy = travelled(original, MSHCTX_LOCAL);
    ATL::CComPtr<IKV_DatabaseObject> copyHere;
    // Both halves of the journey run in this thread, which enters an apartment of its own, while
    // the copy was made in the test's thread. The result is kept outside the thread and compared
    // after the join.
    std::thread([&] {
        CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED);
        copyHere = travelled(copy, MSHCTX_INPROC);
        CoUninitialize();
    }).join();
    EXPECT_EQ(static_cast<IKV_DatabaseObject*>(copyHere), static_cast<IKV_DatabaseObject*>(copy));
}

// Encodes and decodes a record without COM and expects an equal one. The record is made by hand so
// that it holds the cases that are easily confused.
TEST_F(DatabaseObjectCopyTest, PacketKeepsEveryTextOfTheRecord)
{
    dbo::RecordTexts texts;
    texts.uid = "r1";
    // An absent text and an empty one must stay distinct: the second property has no values at
    // all, the third has empty ones.
    texts.properties = {{"[private]Address", "Address", "0x10"}, {"NoValue", std::nullopt, std::nullopt}, {"", "", ""}};
    texts.references = {{"Register", "r0", true}, {"Broken", "nowhere", false}};
    // The last two collections both have no members and differ only in the flag, so the flag
    // cannot be derived from the member list.
    texts.collections = {{"Fields", {"f1", "f2"}, true}, {"Bad", {}, false}, {"Empty", {}, true}};
    const std::vector<uint8_t> packet = dbo::encodeRecordPacket(texts);
    EXPECT_EQ(dbo::decodeRecordPacket(packet.data(), packet.size()), texts);
}

// Bit flips, byte changes, cuts, extensions and false sizes of real packets, through the
// unmarshaller as COM calls it: each case gives an object or fails, and never crashes or hangs.
TEST_F(DatabaseObjectCopyTest, DamagedPacketsFailCleanly)
{
    const std::vector<std::vector<uint8_t>> sound = packets();
    // The fixed seed gives the same sequence of numbers on each run, so a failing round can be
    // repeated.
    std::mt19937 random(70);
    int failures = 0;
    for (int round = 0; round < 4000; ++round) {
        // Works on a copy, so every round damages a sound packet once and damage does not add up.
        std::vector<uint8_t> bytes = sound[random() % sound.size()];
        switch (random() % 5) {
        case 0: bytes[random() % bytes.size()] ^= static_cast<uint8_t>(1u << (random() % 8)); break;
        // The new byte may equal the old one, so a round can leave the packet sound; this is why a
        // success is accepted below.
        case 1: bytes[random() % bytes.size()] = static_cast<uint8_t>(random()); break;
        // The remainder is smaller than the size, so at least one byte is cut, and the packet may
        // become empty.
        case 2: bytes.resize(random() % bytes.size()); break;
        case 3: bytes.insert(bytes.begin() + static_cast<std::ptrdiff_t>(random() % bytes.size()), static_cast<uint8_t>(random())); break;
        default: {
            // The last start still leaves room for four bytes: in a packet of 100 bytes it is 96,
            // and bytes 96 to 99 are overwritten.
            const size_t at = random() % (bytes.size() - 3);
            // Takes either the largest 32-bit value or a small one from 0 to 63. As the offset is
            // arbitrary, the value may land on a size, across two fields or inside a text.
            const uint32_t size = random() % 2 ? 0xFFFFFFFFu : static_cast<uint32_t>(random() % 64);
            std::memcpy(&bytes[at], &size, sizeof size);
        }
        }
        ATL::CComPtr<IStream> stream;
        ASSERT_HRESULT_SUCCEEDED(CreateStreamOnHGlobal(nullptr, TRUE, &stream));
        stream->Write(bytes.data(), static_cast<ULONG>(bytes.size()), nullptr);
        const LARGE_INTEGER start{};
        stream->Seek(start, STREAM_SEEK_SET, nullptr);
        ATL::CComPtr<IKV_DatabaseObject> copy;
        const HRESULT hr =
            dbo::DatabaseObjectUnmarshalImp::unmarshal(stream, IID_IKV_DatabaseObject, reinterpret_cast<void**>(&copy));
        // Damage within a text can still give a well-formed packet, so no single round is required
        // to fail; but a failure must leave no object.
        if (FAILED(hr)) {
            ++failures;
            EXPECT_FALSE(copy);
            continue;
        }
        ASSERT_TRUE(copy);
        answers(copy); // whatever the texts, every question is answered or refused
    }
    // Shows that the damage really reaches the packet's checks: more than 1000 of the 4000 rounds
    // have to be refused.
    EXPECT_GT(failures, 1000);
    // A packet cut anywhere is no packet.
    const std::vector<uint8_t>& chip = sound[0];
    // The decoder gets what follows the first four bytes. For a packet of 100 bytes that is 96
    // bytes, and the lengths 0 to 95 are tried, each of which must throw.
    for (size_t size = 0; size + 4 < chip.size(); ++size)
        EXPECT_THROW(dbo::decodeRecordPacket(chip.data() + 4, size), vod::Error) << size;
}

} // namespace
