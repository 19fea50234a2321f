/*
 * Exercises CFile and CFileFind on real files: opening modes, seeking, resizing, error causes and
 * directory searches. Each test gets its own temporary directory, removed with its contents
 * afterwards. Paths are passed in Windows form, with backslashes and at times another letter case,
 * while the find test creates its entries through the standard library, so the mapping between
 * both kinds of names is covered too.
 */
#include "mfc/CFile.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <set>

namespace {

namespace fs = std::filesystem;

class CFileTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        char pattern[] = "/tmp/vela-cfile-XXXXXX";
        // mkdtemp writes the final name over the X characters, so the pattern has to be a writable
        // array and root is taken from it afterwards.
        ASSERT_NE(mkdtemp(pattern), nullptr);
        root = pattern;
    }
    void TearDown() override { fs::remove_all(root); }
    CString Win(const std::string& relative) const { return CString(Utf8ToWide(root + "\\" + relative).c_str()); }
    std::string root;
};

TEST_F(CFileTest, OpenReadWriteSeekAndLength)
{
    CFile file;
    CFileException error;
    ASSERT_TRUE(file.Open(Win("Rights.pw"), CFile::modeCreate | CFile::modeReadWrite | CFile::typeBinary, &error));
    file.Write("abcdefgh", 8);
    EXPECT_EQ(file.GetLength(), 8u);
    file.SeekToBegin();
    char buffer[4] = {};
    EXPECT_EQ(file.Read(buffer, 3), 3u);
    EXPECT_EQ(std::string(buffer, 3), "abc");
    // Two bytes back from the end of eight is position 6, which the cut to four bytes then leaves
    // past the end; the position is expected to come back to 4.
    EXPECT_EQ(file.Seek(-2, CFile::end), 6u);
    file.SetLength(4);
    EXPECT_EQ(file.GetLength(), 4u);
    EXPECT_EQ(file.GetPosition(), 4u);
    EXPECT_EQ(file.GetFileName(), CString(L"Rights.pw"));
    EXPECT_EQ(file.GetFileTitle(), CString(L"Rights"));
    file.Close();

    // modeNoTruncate keeps the content, plain modeCreate empties it.
    ASSERT_TRUE(file.Open(Win("rights.PW"), CFile::modeCreate | CFile::modeNoTruncate | CFile::modeRead));
    // Four bytes show that the differently cased name reached the file written above and did not
    // create a new, empty one.
    EXPECT_EQ(file.GetLength(), 4u);
    file.Close();
    ASSERT_TRUE(file.Open(Win("Rights.pw"), CFile::modeCreate | CFile::modeWrite));
    EXPECT_EQ(file.GetLength(), 0u);
}

TEST_F(CFileTest, FailuresReportCausesAndThrow)
{
    CFile file;
    CFileException error;
    EXPECT_FALSE(file.Open(Win("missing.bin"), CFile::modeRead, &error));
    EXPECT_EQ(error.m_cause, CFileException::fileNotFound);
    EXPECT_EQ(error.m_lOsError, static_cast<LONG>(ERROR_FILE_NOT_FOUND));
    // The missing part is the folder, so even modeCreate fails, and the cause is badPath where a
    // missing file gives fileNotFound.
    EXPECT_FALSE(file.Open(Win("no\\folder.bin"), CFile::modeCreate | CFile::modeWrite, &error));
    EXPECT_EQ(error.m_cause, CFileException::badPath);

    // The file is created but opened for reading, which makes the Write below throw.
    ASSERT_TRUE(file.Open(Win("read.bin"), CFile::modeCreate | CFile::modeRead));
    int cause = CFileException::none;
    try {
        file.Write("x", 1);
    } catch (CFileException* thrown) {
        cause = thrown->m_cause;
        // The exception is thrown as a pointer, so the handler has to release it.
        thrown->Delete();
    }
    EXPECT_EQ(cause, CFileException::accessDenied);
    try {
        CFile opened(Win("absent.bin"), CFile::modeRead);
        // Reached only if the constructor fails to throw; the check after the handler then fails.
        cause = CFileException::none;
    } catch (CFileException* thrown) {
        cause = thrown->m_cause;
        thrown->Delete();
    }
    EXPECT_EQ(cause, CFileException::fileNotFound);
}

TEST_F(CFileTest, FileFindWalksEntriesLikeMfc)
{
    fs::create_directory(root + "/Day");
    std::ofstream(root + "/a.dav") << "12345";
    std::ofstream(root + "/b.DAV") << "";
    std::ofstream(root + "/c.txt") << "";
    CFileFind find;
    BOOL more = find.FindFile(Win("*.dav"));
    ASSERT_TRUE(more);
    std::set<std::wstring> paths;
    while (more) {
        // FindFile only starts the search. FindNextFile makes an entry current and tells whether
        // another follows, so the last entry is handled in the pass where it returns FALSE.
        more = find.FindNextFile();
        paths.insert(find.GetFilePath().GetString());
        if (find.GetFileName() == CString(L"a.dav")) {
            EXPECT_EQ(find.GetLength(), 5u);
            EXPECT_EQ(find.GetFileTitle(), CString(L"a"));
            CTime written;
            EXPECT_TRUE(find.GetLastWriteTime(written));
            EXPECT_GT(written.GetTime(), 0);
        }
    }
    std::wstring base = Utf8ToWide(root) + L"\\";
    EXPECT_EQ(paths, (std::set<std::wstring>{base + L"a.dav", base + L"b.DAV"}));

    int folders = 0, dots = 0;
    more = find.FindFile(Win("*.*"));
    while (more) {
        more = find.FindNextFile();
        dots += find.IsDots() ? 1 : 0;
        folders += (find.IsDirectory() && !find.IsDots()) ? 1 : 0;
    }
    // The search reports the two dot entries as well, and both count as directories, hence the
    // IsDots test that leaves Day as the one folder.
    EXPECT_EQ(dots, 2);
    EXPECT_EQ(folders, 1);
    EXPECT_FALSE(find.FindFile(Win("nothing*")));
}

}  // namespace
