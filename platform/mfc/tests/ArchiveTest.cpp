// Archives over OLE memory streams: the byte forms of objects, counts and strings, and loading
// of foreign or damaged data, which must throw CArchiveException* and never crash.
#include <afx.h>
#include <afxole.h>
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace {

// The tests build expected archive bytes by hand from text, word and dword, and compare them with
// what store produces or feed them to load. Both helpers run a callback over an archive on a
// memory stream, and load turns a CArchiveException into its cause so that a test can compare it
// as a number. The small serializable classes give the archive arrays, strings and nesting to work
// on, and readDrop plays the part of the receiver of a drag. Objects made by a load enter a shared
// registry, from which deleteAll frees them, even when the load threw halfway.
typedef std::vector<BYTE> Bytes;

// Objects a load makes are collected here and deleted by the test, since foreign data can
// make one object an element of several arrays or of itself.
class Tracked : public CObject
{
    DECLARE_DYNAMIC(Tracked)
public:
    // Registering in the constructor means an object is known before its Serialize runs, so one
    // whose data turns out to be damaged can still be found.
    Tracked() { live().insert(this); }
    ~Tracked() override { live().erase(this); }
    static std::set<Tracked*>& live()
    {
        static std::set<Tracked*> objects;
        return objects;
    }
    static void deleteAll()
    {
        // The destructor erases the object from the set, so the loop takes the first element anew
        // each time instead of keeping an iterator that the deletion would invalidate.
        while (!live().empty())
            delete *live().begin();
    }
};

// The drag payload of the register grids: a source holding items of XML text.
class DropItem : public Tracked
{
    DECLARE_SERIAL(DropItem)
public:
    void Serialize(CArchive& ar) override
    {
        if (ar.IsStoring())
            ar << m_text;
        else
            ar >> m_text;
    }
    CString m_text;
};

// The byte order is the item array first, then the window value. Storing and loading must keep the
// same order, and the expected bytes in the tests depend on it.
class DropSource : public Tracked
{
    DECLARE_SERIAL(DropSource)
public:
    void Serialize(CArchive& ar) override
    {
        m_items.Serialize(ar);
        if (ar.IsStoring())
            ar << m_window;
        else
            ar >> m_window;
    }
    // The array holds plain pointers and does not delete its elements.
    CObArray m_items;
    DWORD m_window = 0;
};

// Any depth of nodes: what nested foreign data can reach.
class TreeNode : public Tracked
{
    DECLARE_SERIAL(TreeNode)
public:
    // Reading the array reads each child, which calls this method again, so the depth of the data
    // becomes the depth of the call stack.
    void Serialize(CArchive& ar) override { m_children.Serialize(ar); }
    CObArray m_children;
};

// It can be created by name but has no serial support, which is what the "not serializable" case
// below needs.
class Unstored : public CObject
{
    DECLARE_DYNCREATE(Unstored)
};

}  // namespace

// The last argument of IMPLEMENT_SERIAL is the schema number, written after the 0xFFFF that marks
// a new class. Changing it, or a class name, changes the expected bytes throughout.
IMPLEMENT_DYNAMIC(Tracked, CObject)
IMPLEMENT_SERIAL(DropItem, Tracked, 1)
IMPLEMENT_SERIAL(DropSource, Tracked, 1)
IMPLEMENT_SERIAL(TreeNode, Tracked, 1)
IMPLEMENT_DYNCREATE(Unstored, CObject)

namespace {

// MFC exceptions are released with Delete(), which knows whether the object is on the heap, so
// plain delete would be wrong here.
struct ExceptionDeleter
{
    void operator()(CException* e) const { e->Delete(); }
};

// A stream on a movable global block, as the drag source makes it.
IStream* newGlobalStream()
{
    // The block starts at size zero and the stream enlarges it on writing. TRUE in the next call
    // makes the last release of the stream free the block too.
    HGLOBAL block = GlobalAlloc(GMEM_MOVEABLE, 0);
    IStream* stream = nullptr;
    if (!block || FAILED(CreateStreamOnHGlobal(block, TRUE, &stream)))
        ADD_FAILURE() << "no stream";
    return stream;
}

// The archive lives in an inner block and is closed there, so its buffer of 4096 bytes has reached
// the file before the length is taken.
Bytes store(const std::function<void(CArchive&)>& write)
{
    COleStreamFile file(newGlobalStream());
    {
        CArchive ar(&file, CArchive::store, 4096);
        write(ar);
        ar.Close();
    }
    Bytes bytes(static_cast<size_t>(file.GetLength()));
    file.SeekToBegin();
    if (!bytes.empty())
        EXPECT_EQ(file.Read(bytes.data(), static_cast<UINT>(bytes.size())), bytes.size());
    return bytes;
}

// Runs read over the bytes; the cause of the CArchiveException thrown, or -1 when none.
int load(const Bytes& bytes, const std::function<void(CArchive&)>& read, int bufferSize = 4096)
{
    COleStreamFile file;
    EXPECT_TRUE(file.CreateMemoryStream());
    if (!bytes.empty())
        file.Write(bytes.data(), static_cast<UINT>(bytes.size()));
    // Writing left the position at the end, so without this the archive would find nothing to
    // read.
    file.SeekToBegin();
    CArchive ar(&file, CArchive::load, bufferSize);
    try
    {
        read(ar);
    }
    catch (CArchiveException* e)
    {
        // The owner frees the exception on leaving the block, after the return value has been read
        // from it. Exceptions of other types are not caught and fail the test.
        std::unique_ptr<CException, ExceptionDeleter> owner(e);
        return e->m_cause;
    }
    return -1;
}

Bytes operator+(Bytes a, const Bytes& b)
{
    a.insert(a.end(), b.begin(), b.end());
    return a;
}

Bytes text(const char* s)
{
    return Bytes(s, s + strlen(s));
}

// Low byte first: word(0x8001) gives 01 80.
Bytes word(WORD w)
{
    return {static_cast<BYTE>(w), static_cast<BYTE>(w >> 8)};
}

// Low word first: dword(0x12345) gives 45 23 01 00.
Bytes dword(DWORD d)
{
    return word(static_cast<WORD>(d)) + word(static_cast<WORD>(d >> 16));
}

// The objects are local to the callback and the array merely points at them; by the time they go,
// their content is in the archive.
Bytes dragPayload(const char* xml, DWORD window)
{
    return store([&](CArchive& ar) {
        DropSource source;
        DropItem item;
        item.m_text = xml;
        source.m_items.Add(&item);
        source.m_window = window;
        ar << DWORD(1);
        ar << &source;
    });
}

// The drop's reading: a count, then that many sources.
void readDrop(CArchive& ar, std::vector<DropSource*>& sources)
{
    DWORD count;
    ar >> count;
    // A reference to an object takes at least two bytes, as even a null is one word, so a larger
    // count cannot be true. With 5 bytes left, at most 2 sources fit. The test also keeps a huge
    // count from starting the loop.
    if (count > ar.GetBytesLeft() / 2)
        AfxThrowArchiveException(CArchiveException::endOfFile);
    for (DWORD i = 0; i < count; ++i)
    {
        DropSource* source = nullptr;
        // The typed pointer makes the archive check the class it finds against DropSource. Sources
        // read before a failure stay in the vector.
        ar >> source;
        sources.push_back(source);
    }
}

TEST(MfcArchive, DragPayloadHasTheByteTableOfNewClasses)
{
    // In order: one source; a new class with schema 1 and a 10-letter name; one item; a new class
    // with an 8-letter name; the string's length byte 5 and its text; the window value. The item
    // lies inside the source, so the window comes last.
    Bytes expected = dword(1) + word(0xFFFF) + word(1) + word(10) + text("DropSource") + word(1) + word(0xFFFF) +
                     word(1) + word(8) + text("DropItem") + Bytes{5} + text("<a/>x") + dword(0x00012345);
    EXPECT_EQ(dragPayload("<a/>x", 0x12345), expected);

    std::vector<DropSource*> sources;
    EXPECT_EQ(load(expected, [&](CArchive& ar) { readDrop(ar, sources); }), -1);
    ASSERT_EQ(sources.size(), 1u);
    ASSERT_EQ(sources[0]->m_items.GetSize(), 1);
    EXPECT_EQ(static_cast<DropItem*>(sources[0]->m_items[0])->m_text, CString("<a/>x"));
    EXPECT_EQ(sources[0]->m_window, 0x12345u);
    Tracked::deleteAll();
}

TEST(MfcArchive, SecondObjectOfAClassAndARepeatedObjectAreBackReferences)
{
    DropItem first, second;
    first.m_text = "a";
    second.m_text = "b";
    Bytes bytes = store([&](CArchive& ar) {
        // The third element repeats the first and is stored as its index, word(2), while the null
        // becomes word(0).
        CObArray items;
        items.Add(&first);
        items.Add(&second);
        items.Add(&first);
        items.Add(nullptr);
        items.Serialize(ar);
    });
    // Indices: 1 the class, 2 the first item, 3 the second; the class comes back as 0x8001.
    Bytes expected = word(4) + word(0xFFFF) + word(1) + word(8) + text("DropItem") + Bytes{1, 'a'} + word(0x8001) +
                     Bytes{1, 'b'} + word(2) + word(0);
    EXPECT_EQ(bytes, expected);

    CObArray items;
    EXPECT_EQ(load(bytes, [&](CArchive& ar) { items.Serialize(ar); }), -1);
    ASSERT_EQ(items.GetSize(), 4);
    EXPECT_EQ(static_cast<DropItem*>(items[1])->m_text, CString("b"));
    // Equal pointers show that the back reference gave the same object, not a second copy.
    EXPECT_EQ(items[2], items[0]);
    EXPECT_EQ(items[3], nullptr);
    Tracked::deleteAll();
}

TEST(MfcArchive, CountsAndStringLengthsHaveTheirEscapedForms)
{
    // Counts up to 0xFFFE fit in one word. 0xFFFF is the escape mark, so that value itself already
    // needs the long form: the mark, then a dword.
    struct Case
    {
        DWORD_PTR count;
        Bytes bytes;
    } counts[] = {
        {0, word(0)},
        {0xFFFE, word(0xFFFE)},
        {0xFFFF, word(0xFFFF) + dword(0xFFFF)},
        {0x10000, word(0xFFFF) + dword(0x10000)},
    };
    for (const Case& c : counts)
    {
        EXPECT_EQ(store([&](CArchive& ar) { ar.WriteCount(c.count); }), c.bytes) << c.count;
        DWORD_PTR read = 0;
        EXPECT_EQ(load(c.bytes, [&](CArchive& ar) { read = ar.ReadCount(); }), -1);
        EXPECT_EQ(read, c.count);
    }

    // Lengths below 255 take one byte, and longer ones take 0xFF and a word. 0xFFFE is kept as the
    // mark for 16-bit text, so the word form ends at 0xFFFD and length 0xFFFE already moves on to
    // 0xFFFF and a dword.
    struct StringCase
    {
        int length;
        Bytes prefix;
    } strings[] = {
        {0, {0}},
        {254, {0xFE}},
        {255, Bytes{0xFF} + word(255)},
        {0xFFFD, Bytes{0xFF} + word(0xFFFD)},
        {0xFFFE, Bytes{0xFF} + word(0xFFFF) + dword(0xFFFE)},
        {0x12345, Bytes{0xFF} + word(0xFFFF) + dword(0x12345)},
    };
    for (const StringCase& c : strings)
    {
        CString value('x', c.length);
        Bytes bytes = store([&](CArchive& ar) { ar << value; });
        EXPECT_EQ(bytes, c.prefix + Bytes(static_cast<size_t>(c.length), 'x')) << c.length;
        CString read;
        // A buffer of 128 bytes makes the longer strings span many refills.
        EXPECT_EQ(load(bytes, [&](CArchive& ar) { ar >> read; }, 128), -1);
        EXPECT_EQ(read, value);
    }

    // The 16-bit form: the mark 0xFFFE, then the length in characters.
    CString wide;
    // The length starts afresh after the mark, so the byte 2 means two characters, which are four
    // bytes of text.
    Bytes wideBytes = Bytes{0xFF} + word(0xFFFE) + Bytes{2} + word('h') + word('i');
    EXPECT_EQ(load(wideBytes, [&](CArchive& ar) { ar >> wide; }), -1);
    EXPECT_EQ(wide, CString("hi"));
    // The variable still holds "hi" from the load before, so this also shows that an empty string
    // replaces the old value.
    Bytes emptyWide = Bytes{0xFF} + word(0xFFFE) + Bytes{0};
    EXPECT_EQ(load(emptyWide, [&](CArchive& ar) { ar >> wide; }), -1);
    EXPECT_EQ(wide, CString());
}

TEST(MfcArchive, ForeignOrDamagedDataIsRefused)
{
    // One source, then a new class with schema 1. Most cases add a name length and a name; those
    // that need another count, tag or schema spell out their own start.
    Bytes header = dword(1) + word(0xFFFF) + word(1);
    struct Case
    {
        const char* what;
        Bytes bytes;
        // The exact cause is compared, so a case must fail for its own reason. The overlong name,
        // for example, has all its 0x4000 bytes present, so running out of data cannot be what
        // refuses it. In the case with count 2, the first source loads in full, and the final
        // word(1) then names index 1, which is the class and not an object.
        int cause;
    } cases[] = {
        {"another serializable class than the expected one", header + word(8) + text("DropItem") + Bytes{0},
         CArchiveException::badClass},
        {"an unknown class name", header + word(4) + text("Evil"), CArchiveException::badClass},
        {"a class that is not serializable", header + word(8) + text("Unstored"), CArchiveException::badClass},
        {"a name with a NUL", header + word(4) + Bytes{'D', 0, 'o', 'p'}, CArchiveException::badClass},
        {"an overlong name", header + word(0x4000) + Bytes(0x4000, 'A'), CArchiveException::badClass},
        {"a schema of another version",
         dword(1) + word(0xFFFF) + word(2) + word(10) + text("DropSource"), CArchiveException::badSchema},
        {"a class reference never defined", dword(1) + word(0x8005), CArchiveException::badIndex},
        {"an object reference never defined", dword(1) + word(0x0003), CArchiveException::badIndex},
        {"an object reference to a class entry",
         dword(2) + word(0xFFFF) + word(1) + word(10) + text("DropSource") + word(0) + dword(0) + word(1),
         CArchiveException::badIndex},
        {"a top-level count beyond the data", dword(0x7FFFFFFF), CArchiveException::endOfFile},
        {"an escaped item count beyond the data",
         header + word(10) + text("DropSource") + word(0xFFFF) + dword(0x7FFFFFFF), CArchiveException::endOfFile},
        {"a string length beyond the data",
         header + word(10) + text("DropSource") + word(1) + word(0xFFFF) + word(1) + word(8) + text("DropItem") +
             Bytes{0xFF} + word(0xFFFF) + dword(0xFFFFFFF0),
         CArchiveException::endOfFile},
    };
    for (const Case& c : cases)
    {
        std::vector<DropSource*> sources;
        EXPECT_EQ(load(c.bytes, [&](CArchive& ar) { readDrop(ar, sources); }), c.cause) << c.what;
        Tracked::deleteAll();
    }

    // Every cut of a valid payload ends in the end of the file.
    Bytes payload = dragPayload("<Registers/>", 7);
    // The full length is left out, as that would load. Lengths below 4 cut the leading count
    // itself; at 4 the count of 1 exceeds the zero bytes left, and readDrop throws.
    for (size_t length = 0; length < payload.size(); ++length)
    {
        std::vector<DropSource*> sources;
        Bytes cut(payload.begin(), payload.begin() + static_cast<ptrdiff_t>(length));
        EXPECT_EQ(load(cut, [&](CArchive& ar) { readDrop(ar, sources); }, 128), CArchiveException::endOfFile)
            << length;
        Tracked::deleteAll();
    }
}

TEST(MfcArchive, DeepNestingIsRefusedBeforeTheStackRunsOut)
{
    // TreeNode, then nodes of one child each: every level is a count and a class reference.
    Bytes bytes = word(0xFFFF) + word(1) + word(8) + text("TreeNode");
    for (int level = 0; level < 5000; ++level)
    {
        Bytes link = word(1) + word(0x8001);
        bytes.insert(bytes.end(), link.begin(), link.end());
    }
    // These two bytes are the zero count of the innermost node. The data is therefore complete,
    // and only its depth can be the reason for refusal.
    bytes.push_back(0);
    bytes.push_back(0);
    CObject* root = nullptr;
    EXPECT_EQ(load(bytes, [&](CArchive& ar) { root = ar.ReadObject(RUNTIME_CLASS(TreeNode)); }),
              CArchiveException::genericException);
    // The exception leaves ReadObject before the assignment, so root keeps its null.
    EXPECT_EQ(root, nullptr);
    Tracked::deleteAll();

    // The same form with a single level: the root has one child, and the child's count is 0. It
    // shows that ordinary nesting is still accepted.
    Bytes shallow = word(0xFFFF) + word(1) + word(8) + text("TreeNode") + word(1) + word(0x8001) + word(0);
    EXPECT_EQ(load(shallow, [&](CArchive& ar) { root = ar.ReadObject(RUNTIME_CLASS(TreeNode)); }), -1);
    ASSERT_NE(root, nullptr);
    EXPECT_EQ(static_cast<TreeNode*>(root)->m_children.GetSize(), 1);
    Tracked::deleteAll();
}

TEST(MfcArchive, ModeAndStreamMisuseThrow)
{
    COleStreamFile file;
    ASSERT_TRUE(file.CreateMemoryStream());
    // The stream is empty, so the first read below meets its end at once. The same archive serves
    // both misuses, so it must still work after refusing the store.
    CArchive ar(&file, CArchive::load);
    BYTE b;
    try
    {
        ar << BYTE(1);
        ADD_FAILURE() << "stored into a loading archive";
    }
    catch (CArchiveException* e)
    {
        EXPECT_EQ(e->m_cause, CArchiveException::readOnly);
        e->Delete();
    }
    try
    {
        ar >> b;
        ADD_FAILURE() << "read past the end";
    }
    catch (CArchiveException* e)
    {
        EXPECT_EQ(e->m_cause, CArchiveException::endOfFile);
        e->Delete();
    }
    ar.Close();

    COleStreamFile empty;
    try
    {
        empty.GetLength();
        ADD_FAILURE() << "a file without a stream";
    }
    catch (CFileException* e)
    {
        e->Delete();
    }
    // Attach and Detach must pass the same pointer through unchanged. After Detach the file no
    // longer holds the stream, so the test releases it.
    IStream* stream = newGlobalStream();
    empty.Attach(stream);
    EXPECT_EQ(empty.GetStream(), stream);
    EXPECT_EQ(empty.Detach(), stream);
    stream->Release();
}

TEST(MfcArchive, SeededMutationsOfAPayloadLoadOrFailCleanly)
{
    Bytes base = dragPayload("<Registers><Register/></Registers>", 0x77) +
                 store([](CArchive& ar) {
                     TreeNode root, child, grandchild;
                     child.m_children.Add(&grandchild);
                     root.m_children.Add(&child);
                     ar << &root;
                     CStringArray names;
                     names.Add("one");
                     names.Add(CString('n', 300));
                     names.Serialize(ar);
                 });
    // A fixed seed and plain remainders give the same edits on each run, so the round number in a
    // failure message is enough to repeat it.
    std::mt19937 random(36);
    int loaded = 0;
    for (int round = 0; round < 3000; ++round)
    {
        Bytes bytes = base;
        int edits = 1 + static_cast<int>(random() % 4);
        // An erase or a cut can leave no bytes, and the remainder by size below would then divide
        // by zero.
        for (int e = 0; e < edits && !bytes.empty(); ++e)
        {
            size_t at = random() % bytes.size();
            switch (random() % 4)
            {
            case 0: bytes[at] = static_cast<BYTE>(random()); break;
            // These values are likely to hit special forms: 0xFF starts the escapes, and 0x80 is
            // the high byte of a class reference such as 0x8001.
            case 1: bytes[at] = (random() % 2) ? 0xFF : 0x80; break;
            case 2: bytes.erase(bytes.begin() + static_cast<ptrdiff_t>(at)); break;
            // Cuts the data at the chosen place; at 0 nothing is left and the editing loop ends.
            default: bytes.resize(at); break;
            }
        }
        std::vector<DropSource*> sources;
        // The load reads in the order in which base was put together: the drop, a tree, the names.
        // Base is longer than the 128-byte buffer, so edits can also fall beyond the first fill.
        int cause = load(bytes, [&](CArchive& ar) {
            readDrop(ar, sources);
            ar.ReadObject(RUNTIME_CLASS(TreeNode));
            CStringArray names;
            names.Serialize(ar);
        }, 128);
        if (cause == -1)
            ++loaded;
        else
            EXPECT_GE(cause, CArchiveException::genericException) << round;
        Tracked::deleteAll();
    }
    // At least one round must have been refused, or the edits would have tested nothing.
    EXPECT_LT(loaded, 3000);
}

}  // namespace
