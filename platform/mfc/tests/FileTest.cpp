// CFile and CStdioFile over real files in a temporary folder; failures as CFileException*.
#include <afx.h>
#include <afxinet.h>
#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace {

// MFC exceptions are thrown as pointers and released through Delete, which honours the auto-delete
// flag. A plain delete would bypass it.
struct ExceptionDeleter
{
    void operator()(CException* e) const { e->Delete(); }
};
typedef std::unique_ptr<CFileException, ExceptionDeleter> FileExceptionPtr;

class MfcFile : public testing::Test
{
protected:
    void SetUp() override
    {
        char folder[MAX_PATH];
        GetTempPathA(MAX_PATH, folder);
        m_path = std::string(folder) + "mfc_file_test_" + std::to_string(GetCurrentProcessId()) + ".bin";
        // A file left by an earlier run with the same process id would break the test that needs
        // the path to be missing.
        DeleteFileA(m_path.c_str());
    }
    void TearDown() override { DeleteFileA(m_path.c_str()); }
    std::string m_path;
};

TEST_F(MfcFile, CreatesWritesAndReadsBack)
{
    EXPECT_EQ(CFile::modeCreate | CFile::modeWrite, 0x1001u);
    {
        CFile file(m_path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::shareDenyWrite);
        file.Write("0123456789", 10);
        EXPECT_EQ(file.GetLength(), 10u);
        // GetFileName gives the name without its folder, the part after the last backslash.
        EXPECT_EQ(file.GetFileName(), CString(m_path.substr(m_path.rfind('\\') + 1).c_str()));
    }  // closed by the destructor
    CFile file;
    ASSERT_TRUE(file.Open(m_path.c_str(), CFile::modeRead | CFile::shareDenyWrite | CFile::osSequentialScan));
    // Zeroed, so the four bytes read below are already a terminated string.
    char buffer[16] = {};
    EXPECT_EQ(file.Read(buffer, 4), 4u);
    EXPECT_STREQ(buffer, "0123");
    // Two bytes before the end of ten is position 8. That leaves two bytes for the next read, and
    // the one after it returns 0: reaching the end is not an error.
    EXPECT_EQ(file.Seek(-2, CFile::end), 8u);
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 2u);  // short read at the end
    EXPECT_EQ(file.Read(buffer, sizeof buffer), 0u);
    EXPECT_EQ(file.GetPosition(), 10u);
    // shareDenyWrite keeps writers out while it is open.
    CFileException shared;
    CFile writer;
    // Open reports failure by returning FALSE and filling the exception it was given, while the
    // constructor throws.
    EXPECT_FALSE(writer.Open(m_path.c_str(), CFile::modeWrite, &shared));
    EXPECT_EQ(shared.m_cause, CFileException::sharingViolation);
    file.Close();
    EXPECT_EQ(file.m_hFile, CFile::hFileNull);
}

TEST_F(MfcFile, MissingFileThrowsFileNotFound)
{
    try
    {
        CFile file(m_path.c_str(), CFile::modeRead);
        FAIL() << "no exception";
    }
    catch (CFileException* raw)
    {
        FileExceptionPtr e(raw);
        EXPECT_EQ(e->m_cause, CFileException::fileNotFound);
        EXPECT_EQ(e->m_lOsError, ERROR_FILE_NOT_FOUND);
        EXPECT_EQ(e->m_strFileName, m_path.c_str());
        char message[512];
        ASSERT_TRUE(e->GetErrorMessage(message, sizeof message));
        EXPECT_NE(std::string(message).find(m_path), std::string::npos) << message;
        char small[6];
        // Six bytes hold five characters and the terminator.
        ASSERT_TRUE(e->GetErrorMessage(small, sizeof small));
        EXPECT_EQ(strlen(small), 5u);  // truncated, terminated
    }
    CFileException error;
    CFile file;
    EXPECT_FALSE(file.Open(m_path.c_str(), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_THROW(CFile::Remove(m_path.c_str()), CFileException*);
}

TEST_F(MfcFile, StdioFileReadsAndWritesLines)
{
    {
        CStdioFile file(m_path.c_str(), CFile::modeCreate | CFile::modeWrite | CFile::typeText);
        file.WriteString("first\nsecond line\n");
        file.WriteString(std::string(300, 'x').c_str());  // a last line longer than one read
    }
    CFile raw(m_path.c_str(), CFile::modeRead);
    // Reopened without typeText to see the bytes on disk: "first" and "second line" take 5 + 2 and
    // 11 + 2 with their line ends, and the last line has none.
    EXPECT_EQ(raw.GetLength(), 7u + 13u + 300u);  // text mode wrote "\r\n"
    raw.Close();

    CStdioFile file(m_path.c_str(), CFile::modeRead | CFile::typeText);
    CString line;
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line, "first");
    char buffer[32];
    // The buffer overload keeps the newline, while the CString one strips it.
    ASSERT_NE(file.ReadString(buffer, sizeof buffer), nullptr);
    EXPECT_STREQ(buffer, "second line\n");
    ASSERT_TRUE(file.ReadString(line));
    EXPECT_EQ(line.GetLength(), 300);
    // At the end of the file the call fails and also empties the string, which still held the 300
    // characters.
    EXPECT_FALSE(file.ReadString(line));
    EXPECT_TRUE(line.IsEmpty());
}

TEST(MfcException, DeleteHonoursAutoDeleteAndMessagesExist)
{
    CFileException onStack(CFileException::diskFull, ERROR_DISK_FULL, "x.bin");
    onStack.m_bAutoDelete = FALSE;
    onStack.Delete();  // must not free a stack object
    EXPECT_EQ(CFileException::OsErrorToException(ERROR_ACCESS_DENIED), CFileException::accessDenied);
    // A code without a mapping of its own falls back to the generic cause.
    EXPECT_EQ(CFileException::OsErrorToException(12345), CFileException::genericException);

    try
    {
        // The context comes first and the error code second.
        AfxThrowInternetException(7, 12002);  // ERROR_INTERNET_TIMEOUT
    }
    catch (CInternetException* e)
    {
        EXPECT_EQ(e->m_dwError, 12002u);
        EXPECT_EQ(e->m_dwContext, 7u);
        EXPECT_TRUE(e->IsKindOf(RUNTIME_CLASS(CException)));
        char message[256];
        EXPECT_TRUE(e->GetErrorMessage(message, sizeof message));
        EXPECT_GT(strlen(message), 0u);
        e->Delete();
    }
}

TEST(MfcArrays, GrowInsertRemove)
{
    CArray<int, int> values;
    // Growing an empty array to index 3 fills the gap with zeros: 0, 0, 0, 7.
    values.SetAtGrow(3, 7);
    EXPECT_EQ(values.GetSize(), 4);
    EXPECT_EQ(values[0], 0);
    // Two fives go in before index 1, which gives 0, 5, 5, 0, 0, 7.
    values.InsertAt(1, 5, 2);
    EXPECT_EQ(values.GetSize(), 6);
    EXPECT_EQ(values[2], 5);
    // Dropping the first three leaves 0, 0, 7, so the upper bound, one less than the size, is 2.
    values.RemoveAt(0, 3);
    EXPECT_EQ(values.GetUpperBound(), 2);
    EXPECT_EQ(values[2], 7);
    // Five elements from index 2 would run past the end of three. The error is a standard C++
    // exception thrown by value, not a CException pointer.
    EXPECT_THROW(values.RemoveAt(2, 5), std::out_of_range);

    CStringArray names;
    names.Add("a");
    names.Add(CString("b"));
    EXPECT_EQ(names.GetCount(), 2);
    EXPECT_EQ(names[1], "b");
    CObArray objects;
    // The array stores only the pointer and does not own the object, so a local one can be added.
    objects.Add(&names);
    EXPECT_EQ(objects[0], &names);
}

} // namespace
