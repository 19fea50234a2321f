/*
 * Checks how preset and cruise files are written to disk and read back, using real files whose
 * bytes are compared. The fixture gives each test its own temporary folder with a Ptz subfolder.
 * The readers and writers under test get backslash paths from Path, while the tests plant and
 * inspect bytes through Native, so both forms must reach the same file. Torn, oversized and
 * missing files are included to pin down what the readers return for them.
 */
#include "devices/PtzFiles.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>

#include "win/Utf.h"

namespace {

namespace fs = std::filesystem;

class PtzFiles : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id and test name keep folders apart when test processes run side by side. A
        // run that died before TearDown may have left the same folder behind, so it is removed
        // before being created again.
        folder = fs::temp_directory_path() / ("ptzfiles-" + std::to_string(::getpid()) + "-" +
                                              ::testing::UnitTest::GetInstance()->current_test_info()->name());
        fs::remove_all(folder);
        fs::create_directories(folder / "Ptz");
    }
    void TearDown() override { fs::remove_all(folder); }

    // The Windows-shaped path the panel builds, and the native one to look at.
    CString Path(const char* name) const { return CString(Utf8ToWide(folder.string() + "\\Ptz\\" + name).c_str()); }
    fs::path Native(const char* name) const { return folder / "Ptz" / name; }
    std::string Bytes(const char* name) const
    {
        std::ifstream file(Native(name), std::ios::binary);
        return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
    }
    void Write(const char* name, const std::string& bytes) const
    {
        std::ofstream(Native(name), std::ios::binary) << bytes;
    }

    fs::path folder;
};

}  // namespace

TEST_F(PtzFiles, PresetFilesHoldWholeEntriesOnly)
{
    std::map<int, tagPresetEntry> presets{{5, MakePresetEntry(5, "Gate")}, {12, MakePresetEntry(12, "Door")}};
    ASSERT_TRUE(WritePresetFile(Path("a.Preset"), presets));
    const std::string bytes = Bytes("a.Preset");
    // Two entries of 36 bytes each: a four-byte number, then the name, which is why the first name
    // is read from byte 4.
    ASSERT_EQ(bytes.size(), 72u);
    EXPECT_EQ(bytes[0], 5);
    EXPECT_EQ(std::string(bytes.c_str() + 4), "Gate");

    Write("b.Preset", bytes + "x");  // 73 bytes: a torn third record
    std::map<int, tagPresetEntry> read;
    ASSERT_TRUE(ReadPresetFile(Path("b.Preset"), read));
    ASSERT_EQ(read.size(), 2u);
    EXPECT_EQ(PresetName(read.at(12)), "Door");

    // 5000 bytes make 138 whole entries with 32 bytes left over. The formula yields the same bytes
    // on every run, so a failure can be repeated.
    std::string garbage(5000, '\0');
    for (std::size_t i = 0; i < garbage.size(); ++i)
        garbage[i] = static_cast<char>(i * 7919 % 251);
    Write("c.Preset", garbage);
    ASSERT_TRUE(ReadPresetFile(Path("c.Preset"), read));
    for (const auto& [number, entry] : read) {
        EXPECT_TRUE(number >= 1 && number <= 128);
        EXPECT_LT(PresetName(entry).size(), 32u);
    }

    EXPECT_TRUE(ReadPresetFile(Path("missing.Preset"), read)) << "no file: no presets";
    // The map was last passed to the read of c.Preset, so finding it empty shows that a read
    // replaces old contents instead of adding to them.
    EXPECT_TRUE(read.empty());
    EXPECT_FALSE(WritePresetFile(CString(Utf8ToWide(folder.string() + "\\NoFolder\\x.Preset").c_str()), presets));
}

TEST_F(PtzFiles, CruiseFilesAreExactly7168BytesAndReadBack)
{
    XMLCruiseConfig document;
    XMLCruise* cruise = document.AddCruise("Yard round", 1);
    ASSERT_NE(cruise, nullptr);
    cruise->AddPrePoint(5, 10);
    cruise->AddPrePoint(12, 20);
    ASSERT_EQ(WriteCruiseFile(Path("a.Cruise"), document), 0);
    const std::string bytes = Bytes("a.Cruise");
    ASSERT_EQ(bytes.size(), 7168u);
    // The text must leave room for at least one zero, so a reader finds its end within the 7168
    // bytes.
    EXPECT_EQ(bytes.back(), '\0');

    XMLCruiseConfig back;
    ASSERT_TRUE(ReadCruiseFile(Path("a.Cruise"), back));
    XMLCruise* found = back.FindCruise(1);
    ASSERT_NE(found, nullptr);
    EXPECT_STREQ(found->name, "Yard round");
    EXPECT_EQ(found->PrePoints().Size(), 2u);
}

TEST_F(PtzFiles, ABadOrMissingCruiseFileGivesAnEmptyDocument)
{
    XMLCruiseConfig document;
    // Starting with a cruise in the document proves that a failed parse clears it; an empty
    // document would pass even if the reader did nothing.
    document.AddCruise("Old", 3);
    Write("bad.Cruise", "<CruiseConfig><Cruise id=\"1\"");
    ASSERT_TRUE(ReadCruiseFile(Path("bad.Cruise"), document));
    EXPECT_EQ(document.FirstCruise(), nullptr);

    Write("long.Cruise", std::string(9000, 'x'));  // no terminator within the file's size
    ASSERT_TRUE(ReadCruiseFile(Path("long.Cruise"), document));
    EXPECT_EQ(document.FirstCruise(), nullptr);

    ASSERT_TRUE(ReadCruiseFile(Path("new.Cruise"), document));
    EXPECT_TRUE(fs::exists(Native("new.Cruise"))) << "a missing file is created empty";
    // The fixed 7168-byte size holds for written documents only; a newly created file has no bytes
    // at all.
    EXPECT_EQ(fs::file_size(Native("new.Cruise")), 0u);
}

TEST_F(PtzFiles, ARefusedPrintLeavesTheFileAsItWas)
{
    XMLCruiseConfig small;
    small.AddCruise("Kept", 1)->AddPrePoint(1, 5);
    ASSERT_EQ(WriteCruiseFile(Path("a.Cruise"), small), 0);
    const std::string before = Bytes("a.Cruise");

    // 40 cruises of 20 points make 800 points, which leaves under 9 bytes of the 7168 for each,
    // too little for their XML.
    XMLCruiseConfig big;
    for (int id = 1; id <= 40; ++id) {
        XMLCruise* cruise = big.AddCruise(("Cruise number " + std::to_string(id)).c_str(), id);
        for (int point = 0; point < 20; ++point)
            cruise->AddPrePoint(point + 1, 60);
    }
    EXPECT_EQ(WriteCruiseFile(Path("a.Cruise"), big), -102);
    // The size has to be checked before the existing file is opened for truncation, or the kept
    // cruise would be lost.
    EXPECT_EQ(Bytes("a.Cruise"), before);
}
