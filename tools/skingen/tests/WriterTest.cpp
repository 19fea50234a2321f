// Writing into the program folder: unchanged files stay untouched, files an earlier run wrote
// and this one does not are removed, and a changed skin bitmap drops the stale bitmap pack.

#include "SkinTestSupport.h"

#include <fstream>

namespace skingen::test {
namespace {

namespace fs = std::filesystem;

// Equal path and shade give equal pixels, so a test alters a bitmap's content through the shade
// alone.
GeneratedFile Bitmap(const std::string& path, std::uint8_t shade)
{
    GeneratedFile f{path, "test", vela::ui::Surface(4, 3), {}};
    f.image.Fill(ToPixel(Color{shade, shade, shade}));
    return f;
}

GeneratedFile Text(const std::string& path, const std::string& text)
{
    return GeneratedFile{path, "test", {}, text};
}

// Creates the parent folders first, because ofstream does not make them; an existing file is
// overwritten.
void Touch(const fs::path& path, const std::string& text = "x")
{
    fs::create_directories(path.parent_path());
    std::ofstream(path) << text;
}

// A file that cannot be opened reads as an empty string, so a comparison with expected text fails
// instead of throwing.
std::string Read(const fs::path& path)
{
    std::ifstream in(path);
    return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

TEST(SkinWriter, ASecondRunWithTheSameFilesWritesNothingAndKeepsThePack)
{
    TempFolder folder;
    const std::vector<GeneratedFile> files = {Bitmap("bmp/a.bmp", 10), Text("Interface/a.ini", "[MainSettings]\n")};
    EXPECT_EQ(WriteFiles(files, folder.Path()).written, 2);
    // The pack file is made after the first run, so only the second run could have removed it.
    Touch(fs::path(folder.Path()) / "Bmp.ini");

    const WriteReport again = WriteFiles(files, folder.Path());
    EXPECT_EQ(again.written, 0);
    EXPECT_EQ(again.unchanged, 2);
    EXPECT_FALSE(again.packRemoved);
    EXPECT_TRUE(fs::exists(fs::path(folder.Path()) / "Bmp.ini"));
    // The manifest still names both files, in the order they were passed in, although the second
    // run wrote neither.
    EXPECT_EQ(Read(fs::path(folder.Path()) / kManifestName), "bmp/a.bmp\nInterface/a.ini\n");
}

struct PackCase {
    const char* name;
    std::vector<GeneratedFile> second;
    bool packRemoved;
};

TEST(SkinWriter, OnlyAChangeOfTheSkinBitmapsDropsTheStalePack)
{
    const std::vector<GeneratedFile> first = {Bitmap("bmp/a.bmp", 10), Bitmap("LoginWait/s.bmp", 10),
                                              Text("Interface/a.ini", "one")};
    // Each case differs from the first run in one file. A skin bitmap going from shade 10 to 11,
    // or missing, costs the pack; the splash going from 10 to 99, or a new INI text, does not.
    const PackCase cases[] = {
        {"bitmap changed", {Bitmap("bmp/a.bmp", 11), Bitmap("LoginWait/s.bmp", 10), Text("Interface/a.ini", "one")}, true},
        {"bitmap dropped", {Bitmap("LoginWait/s.bmp", 10), Text("Interface/a.ini", "one")}, true},
        {"splash changed", {Bitmap("bmp/a.bmp", 10), Bitmap("LoginWait/s.bmp", 99), Text("Interface/a.ini", "one")}, false},
        {"INI changed", {Bitmap("bmp/a.bmp", 10), Bitmap("LoginWait/s.bmp", 10), Text("Interface/a.ini", "two")}, false},
    };
    for (const PackCase& c : cases) {
        // A fresh folder for each case keeps the files and manifest of one from deciding the next.
        TempFolder folder;
        WriteFiles(first, folder.Path());
        Touch(fs::path(folder.Path()) / "Bmp.ini");
        const WriteReport report = WriteFiles(c.second, folder.Path());
        EXPECT_EQ(report.packRemoved, c.packRemoved) << c.name;
        EXPECT_EQ(fs::exists(fs::path(folder.Path()) / "Bmp.ini"), !c.packRemoved) << c.name;
    }
}

TEST(SkinWriter, RemovesWhatAnEarlierRunWroteButNeverAnythingElse)
{
    TempFolder folder;
    const fs::path root(folder.Path());
    WriteFiles({Bitmap("bmp/old.bmp", 1), Bitmap("bmp/kept.bmp", 2)}, folder.Path());
    // Lies in a skin folder but is named in no manifest, so it must survive.
    Touch(root / "bmp" / "someone_elses.bmp");
    Touch(root.parent_path() / (root.filename().string() + "-outside.txt"));
    // A damaged manifest may name anything; only plain names of the skin folders are removed.
    {
        // Appending keeps the first run's entries, so bmp/old.bmp is still listed. The enclosing
        // block closes the stream, which puts the lines on disk before WriteFiles runs.
        std::ofstream manifest(root / kManifestName, std::ios::app);
        manifest << "../" << root.filename().string() << "-outside.txt\n"
                 << "VSoft_Config.ini\nbmp/../VSoft_Config.ini\nbmp/sub/x.bmp\n";
    }
    Touch(root / "VSoft_Config.ini");
    Touch(root / "bmp" / "sub" / "x.bmp");

    const WriteReport report = WriteFiles({Bitmap("bmp/kept.bmp", 2)}, folder.Path());
    // Only bmp/old.bmp counts: bmp/kept.bmp is in the new list, and the four added lines leave the
    // root, name a file outside the skin folders, step through "..", or reach into a subfolder.
    EXPECT_EQ(report.removed, 1);
    EXPECT_FALSE(fs::exists(root / "bmp" / "old.bmp"));
    EXPECT_TRUE(fs::exists(root / "bmp" / "kept.bmp"));
    EXPECT_TRUE(fs::exists(root / "bmp" / "someone_elses.bmp"));
    EXPECT_TRUE(fs::exists(root / "VSoft_Config.ini"));
    EXPECT_TRUE(fs::exists(root / "bmp" / "sub" / "x.bmp"));
    const fs::path outside = root.parent_path() / (root.filename().string() + "-outside.txt");
    EXPECT_TRUE(fs::exists(outside));
    // This file lies beside the scratch folder, where TempFolder's destructor does not reach, so
    // the test deletes it itself.
    fs::remove(outside);
}

TEST(SkinWriter, ReportsAFolderItCannotWriteInto)
{
    TempFolder folder;
    // A plain file named bmp blocks the folder of that name whatever rights the test runs with.
    Touch(fs::path(folder.Path()) / "bmp", "a file where the folder should be");
    const WriteReport report = WriteFiles({Bitmap("bmp/a.bmp", 1)}, folder.Path());
    EXPECT_FALSE(report.errors.empty());
    EXPECT_EQ(report.written, 0);
}

} // namespace
} // namespace skingen::test
