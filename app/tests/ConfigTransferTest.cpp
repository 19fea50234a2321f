// Moving the configuration through an export folder: what goes, what stays, and what a refused
// folder leaves untouched.

#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ConfigTransfer.h"
#include "TempFolder.h"

namespace {

namespace fs = std::filesystem;

class ConfigTransferTest : public ::testing::Test {
protected:
    // A program folder as an installation has it.
    void FillProgram()
    {
        program.Write("VSoft_Config.ini", "[Login_Info]\nUserName=system\n");
        program.Write("OSqlLite.db", "local db");
        program.Write("VSoft_Sqlite.db", "log db");
        program.Write("admin/xml/Site.xml", "<Site/>");
        program.Write("admin/xml/old/Kept.xml", "sub-folder");
        program.Write("admin/Pic/floor.bmp", "BM");
    }
    static CString Windows(const TempFolder& folder)
    {
        // The folder browser may hand back a path with backslashes and no separator at the end.
        CString path = folder.Path();
        path.Replace(L'/', L'\\');
        return path.Left(path.GetLength() - 1);
    }

    TempFolder program{"-program"};
    TempFolder target{"-target"};
};

TEST_F(ConfigTransferTest, ExportCopiesTheFilesAndPlainAdministrationFilesAndMarksTheFolder)
{
    FillProgram();
    target.Write("VSoft_Config.ini", "an earlier export");
    ASSERT_EQ(ExportConfiguration(program.Path(), Windows(target)), ConfigTransferResult::Done);
    EXPECT_TRUE(fs::exists(target.Native("VelaSoft.ini")));
    EXPECT_EQ(target.Read("VSoft_Config.ini"), "[Login_Info]\nUserName=system\n") << "overwritten";
    EXPECT_EQ(target.Read("OSqlLite.db"), "local db");
    EXPECT_EQ(target.Read("VSoft_Sqlite.db"), "log db");
    EXPECT_EQ(target.Read("xml/Site.xml"), "<Site/>");
    EXPECT_EQ(target.Read("Pic/floor.bmp"), "BM");
    EXPECT_FALSE(fs::exists(target.Native("xml/old"))) << "sub-folders stay behind";

    // Again into the same folder: the marker keeps its content, everything else is written anew.
    target.Write("VelaSoft.ini", "kept");
    program.Write("OSqlLite.db", "newer");
    ASSERT_EQ(ExportConfiguration(program.Path(), target.Path()), ConfigTransferResult::Done);
    EXPECT_EQ(target.Read("VelaSoft.ini"), "kept");
    EXPECT_EQ(target.Read("OSqlLite.db"), "newer");
}

TEST_F(ConfigTransferTest, ExportWithoutAnAdministrationFolderStillSucceeds)
{
    program.Write("VSoft_Config.ini", "settings");
    ASSERT_EQ(ExportConfiguration(program.Path(), target.Path()), ConfigTransferResult::Done);
    EXPECT_EQ(target.Read("VSoft_Config.ini"), "settings");
    EXPECT_FALSE(fs::exists(target.Native("xml")));
    EXPECT_FALSE(fs::exists(target.Native("Pic")));
}

TEST_F(ConfigTransferTest, ImportPutsEverythingBackAndMakesTheAdministrationFolder)
{
    target.Write("VelaSoft.ini", "");
    target.Write("VSoft_Config.ini", "imported settings");
    target.Write("OSqlLite.db", "imported local");
    target.Write("VSoft_Sqlite.db", "imported log");
    target.Write("xml/Site.xml", "<Imported/>");
    target.Write("Pic/map.bmp", "BMmap");
    program.Write("OSqlLite.db", "old local");
    ASSERT_EQ(ImportConfiguration(Windows(target), program.Path()), ConfigTransferResult::Done);
    EXPECT_EQ(program.Read("VSoft_Config.ini"), "imported settings");
    EXPECT_EQ(program.Read("OSqlLite.db"), "imported local");
    EXPECT_EQ(program.Read("VSoft_Sqlite.db"), "imported log");
    EXPECT_EQ(program.Read("admin/xml/Site.xml"), "<Imported/>");
    EXPECT_EQ(program.Read("admin/Pic/map.bmp"), "BMmap");
    EXPECT_FALSE(fs::exists(program.Native("VelaSoft.ini"))) << "the marker is never copied back";
    EXPECT_FALSE(fs::exists(program.Native("OSqlLite.db.import")));
}

// An export folder without its local database must not cost the program its own.
TEST_F(ConfigTransferTest, ImportKeepsTheProgramsDatabaseWhenTheFolderHasNone)
{
    target.Write("VelaSoft.ini", "");
    target.Write("VSoft_Config.ini", "imported settings");
    program.Write("OSqlLite.db", "old local");
    ASSERT_EQ(ImportConfiguration(target.Path(), program.Path()), ConfigTransferResult::Done);
    EXPECT_EQ(program.Read("OSqlLite.db"), "old local");
    EXPECT_EQ(program.Read("VSoft_Config.ini"), "imported settings");
}

TEST_F(ConfigTransferTest, RefusedFoldersChangeNothing)
{
    FillProgram();
    target.Write("VSoft_Config.ini", "not an export");

    EXPECT_EQ(ImportConfiguration(target.Path(), program.Path()), ConfigTransferResult::NoMarker)
        << "no marker";
    target.Write("VelaSoft.ini", "");
    fs::permissions(target.Native("VelaSoft.ini"), fs::perms::owner_read, fs::perm_options::replace);
    EXPECT_EQ(ImportConfiguration(target.Path(), program.Path()), ConfigTransferResult::NoMarker)
        << "a marker that may not be written";
    EXPECT_EQ(program.Read("VSoft_Config.ini"), "[Login_Info]\nUserName=system\n");

    EXPECT_EQ(ImportConfiguration(L"", program.Path()), ConfigTransferResult::NoFolder);
    EXPECT_EQ(ExportConfiguration(program.Path(), L""), ConfigTransferResult::NoFolder);

    // The program folder itself: its files would be copied onto themselves.
    program.Write("VelaSoft.ini", "");
    EXPECT_EQ(ExportConfiguration(program.Path(), Windows(program)), ConfigTransferResult::SameFolder);
    EXPECT_EQ(ImportConfiguration(program.Path(), program.Path()), ConfigTransferResult::SameFolder);
    EXPECT_EQ(program.Read("OSqlLite.db"), "local db");
    EXPECT_EQ(program.Read("admin/xml/Site.xml"), "<Site/>");
}

// The administration folder chosen as the export folder: its "xml" is the program's own.
TEST_F(ConfigTransferTest, OverlappingFoldersCopyNoFileOntoItself)
{
    FillProgram();
    const CString admin = program.Path() + L"admin";
    ASSERT_EQ(ExportConfiguration(program.Path(), admin), ConfigTransferResult::Done);
    EXPECT_EQ(program.Read("admin/xml/Site.xml"), "<Site/>");
    EXPECT_EQ(program.Read("admin/Pic/floor.bmp"), "BM");
    ASSERT_EQ(ImportConfiguration(admin, program.Path()), ConfigTransferResult::Done);
    EXPECT_EQ(program.Read("admin/xml/Site.xml"), "<Site/>");
    EXPECT_EQ(program.Read("OSqlLite.db"), "local db");
}

}  // namespace
