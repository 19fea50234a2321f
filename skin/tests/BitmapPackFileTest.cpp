/*
 * Checks the pack file class from both sides: packs it writes itself, and packs put together byte
 * by byte to be damaged in one chosen way. The fixture gives each test a file of its own and
 * removes it afterwards. The tests fix the format as the magic "sd.." followed by entries of name
 * length, name, data length and data. They also fix what happens to readers while the pack is
 * being replaced, and which calls must be refused.
 */
#include "BitmapPackFile.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

namespace {

class BitmapPackFileTest : public ::testing::Test {
protected:
    // Process id and test name together keep tests that run at the same time from sharing a file.
    void SetUp() override
    {
        path = std::filesystem::temp_directory_path() /
               ("pack-" + std::to_string(::getpid()) + "-" +
                ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".ini");
    }
    void TearDown() override { std::filesystem::remove(path); }

    CString Path() const { return CString(path.wstring().c_str()); }

    // Goes round the pack class, so it can store bytes that the class would not write. The
    // temporary stream closes at the end of the statement, so the file is complete when the test
    // opens it.
    void WriteRaw(const std::string& bytes)
    {
        std::ofstream(path, std::ios::binary).write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
    }

    // Copies the value in the machine's own byte order; on a little-endian machine 8 becomes 08 00
    // 00 00.
    static std::string Int32(std::int32_t value)
    {
        std::string bytes(4, '\0');
        std::memcpy(bytes.data(), &value, 4);
        return bytes;
    }

    std::filesystem::path path;
};

} // namespace

TEST_F(BitmapPackFileTest, WrittenEntriesReadBackInOrder)
{
    {
        // There is no Close call here: leaving the scope has to finish the file, and the size
        // check and the second reading depend on it.
        CBitmapPackFile pack;
        ASSERT_TRUE(pack.Open(Path(), FALSE));
        EXPECT_TRUE(pack.WriteEntry("abc.bmp", 8, "hello", 5));
        EXPECT_TRUE(pack.WriteEntry(nullptr, 0, nullptr, 0));
        const std::vector<BYTE> big(70000, 0x5A);
        EXPECT_TRUE(pack.WriteEntry("big.bmp", 8, big.data(), static_cast<int>(big.size())));
    }
    // The magic takes 4 bytes and each entry 8 for its two lengths, plus name and data: 4 + 21 + 8
    // + 70016 = 70049.
    EXPECT_EQ(std::filesystem::file_size(path), 4u + (8 + 8 + 5) + 8 + (8 + 8 + 70000));

    CBitmapPackFile pack;
    ASSERT_TRUE(pack.Open(Path(), TRUE));
    int nameLength = -1;
    int dataLength = -1;
    const char* name = nullptr;
    const BYTE* data = nullptr;
    ASSERT_TRUE(pack.ReadNextEntry(nameLength, dataLength, name, data));
    EXPECT_EQ(nameLength, 8);
    EXPECT_STREQ(name, "abc.bmp");
    ASSERT_EQ(dataLength, 5);
    EXPECT_EQ(std::memcmp(data, "hello", 5), 0);

    ASSERT_TRUE(pack.ReadNextEntry(nameLength, dataLength, name, data));
    EXPECT_EQ(nameLength, 0);
    EXPECT_EQ(dataLength, 0);
    // An entry without a name still yields an empty string and not a null pointer, so callers can
    // use the name directly.
    EXPECT_STREQ(name, "");

    ASSERT_TRUE(pack.ReadNextEntry(nameLength, dataLength, name, data));
    EXPECT_STREQ(name, "big.bmp");
    ASSERT_EQ(dataLength, 70000);
    EXPECT_EQ(data[69999], 0x5A);

    EXPECT_FALSE(pack.ReadNextEntry(nameLength, dataLength, name, data));
}

// Programs and tests sharing a program folder read its pack while one of them writes it anew: a
// reader sees the old pack whole until the new one is complete, and one that has the old pack
// mapped keeps reading it.
TEST_F(BitmapPackFileTest, APackBeingWrittenIsSeenOnlyWholeAndItsReadersKeepTheOldOne)
{
    const std::vector<BYTE> old(70000, 0x11);
    {
        CBitmapPackFile pack;
        ASSERT_TRUE(pack.Open(Path(), FALSE));
        ASSERT_TRUE(pack.WriteEntry("old.bmp", 8, old.data(), static_cast<int>(old.size())));
        ASSERT_TRUE(pack.Close());
    }
    int nameLength = -1;
    int dataLength = -1;
    const char* name = nullptr;
    const BYTE* data = nullptr;
    CBitmapPackFile reader;
    ASSERT_TRUE(reader.Open(Path(), TRUE));
    // Leaves name and data pointing into the old pack; they are looked at again after the
    // replacement, so no later read may reuse these two variables before then.
    ASSERT_TRUE(reader.ReadNextEntry(nameLength, dataLength, name, data));

    CBitmapPackFile writer;
    ASSERT_TRUE(writer.Open(Path(), FALSE));
    ASSERT_TRUE(writer.WriteEntry("new.bmp", 8, "new", 3));
    {
        // Opened between the writer's first entry and its Close, the time when a pack written in
        // place would be seen half done.
        CBitmapPackFile meanwhile;
        ASSERT_TRUE(meanwhile.Open(Path(), TRUE)) << "the pack is there, whole, while it is written anew";
        const char* seen = nullptr;
        const BYTE* bytes = nullptr;
        ASSERT_TRUE(meanwhile.ReadNextEntry(nameLength, dataLength, seen, bytes));
        EXPECT_STREQ(seen, "old.bmp");
    }
    // The replacement happens here. The pointers taken from the old pack have to survive it,
    // including the last byte of data at index 69999.
    ASSERT_TRUE(writer.Close());
    EXPECT_STREQ(name, "old.bmp");
    EXPECT_EQ(data[0], 0x11);
    EXPECT_EQ(data[69999], 0x11);

    // A reader opened after the Close sees the new content alone: one entry, then a regular end.
    CBitmapPackFile after;
    ASSERT_TRUE(after.Open(Path(), TRUE));
    ASSERT_TRUE(after.ReadNextEntry(nameLength, dataLength, name, data));
    EXPECT_STREQ(name, "new.bmp");
    EXPECT_FALSE(after.ReadNextEntry(nameLength, dataLength, name, data));
    EXPECT_TRUE(after.AtEnd());
}

TEST_F(BitmapPackFileTest, OpeningChecksSizeAndMagic)
{
    struct Case {
        const char* what;
        std::string bytes;
        bool opens;
    };
    // The explicit length of 4 keeps the NUL in the wrong magic, so that case has the right size
    // and can fail only on its content. The magic by itself is a valid pack without entries.
    const Case cases[] = {
        {"only the magic", std::string("sd.."), true},
        {"three bytes", std::string("sd."), false},
        {"wrong magic", std::string("sd.\0", 4), false},
        {"empty file", std::string(), false},
    };
    for (const Case& c : cases) {
        WriteRaw(c.bytes);
        CBitmapPackFile pack;
        EXPECT_EQ(pack.Open(Path(), TRUE) != FALSE, c.opens) << c.what;
        int n = 0;
        int d = 0;
        const char* name = nullptr;
        const BYTE* data = nullptr;
        // Holds for every case: the valid pack has nothing to read, and after a failed Open
        // reading has to fail as well.
        EXPECT_FALSE(pack.ReadNextEntry(n, d, name, data)) << c.what;
    }
    CBitmapPackFile missing;
    EXPECT_FALSE(missing.Open(CString(L"/no/such/folder/Bmp.ini"), TRUE));
}

TEST_F(BitmapPackFileTest, LyingEntriesStopTheReaderAfterTheGoodOnes)
{
    // A correct entry of 4 + 8 + 4 + 5 = 21 bytes goes before each damaged tail, so the test can
    // tell a reader that stops at the damage from one that rejects the whole file.
    const std::string good = Int32(8) + std::string("abc.bmp\0", 8) + Int32(5) + "hello";
    struct Case {
        const char* what;
        std::string tail;
    };
    // Each tail breaks one rule of the entry layout. The first announces 4 data bytes where 3 are
    // left; the name without its NUL has a correct length but would let a string read run on into
    // the next field.
    const Case cases[] = {
        {"data one byte longer than the file", Int32(2) + std::string("a\0", 2) + Int32(4) + "xyz"},
        {"negative name length", Int32(-1) + Int32(0)},
        {"negative data length", Int32(2) + std::string("a\0", 2) + Int32(-5) + "xxxx"},
        {"name length past the end", Int32(1000) + Int32(0)},
        {"name without its NUL", Int32(3) + "abc" + Int32(0)},
        {"trailing piece below 8 bytes", std::string("\x01\x00\x00", 3)},
        {"no room for the data length", Int32(2) + std::string("a\0", 2) + "\x01\x00"},
    };
    for (const Case& c : cases) {
        WriteRaw("sd.." + good + c.tail);
        CBitmapPackFile pack;
        ASSERT_TRUE(pack.Open(Path(), TRUE)) << c.what;
        int n = 0;
        int d = 0;
        const char* name = nullptr;
        const BYTE* data = nullptr;
        ASSERT_TRUE(pack.ReadNextEntry(n, d, name, data)) << c.what;
        EXPECT_STREQ(name, "abc.bmp") << c.what;
        EXPECT_FALSE(pack.ReadNextEntry(n, d, name, data)) << c.what;
        // Asked a second time, the reader must still refuse, and not carry on from somewhere
        // inside the damaged entry.
        EXPECT_FALSE(pack.ReadNextEntry(n, d, name, data)) << c.what;
    }
}

TEST_F(BitmapPackFileTest, WritingNeedsAPackOpenForWritingAndSaneLengths)
{
    // Three states in turn: never opened, open for reading, and open for writing but given a
    // negative length.
    CBitmapPackFile closed;
    EXPECT_FALSE(closed.WriteEntry("a", 2, "x", 1));

    WriteRaw("sd..");
    CBitmapPackFile reading;
    ASSERT_TRUE(reading.Open(Path(), TRUE));
    EXPECT_FALSE(reading.WriteEntry("a", 2, "x", 1));

    CBitmapPackFile writing;
    ASSERT_TRUE(writing.Open(Path(), FALSE));
    EXPECT_FALSE(writing.WriteEntry("a", -1, "x", 1));
    EXPECT_FALSE(writing.WriteEntry("a", 2, "x", -1));
    writing.Close();
    // Only the magic is there, so the two refused entries left no part of themselves, not even a
    // length field.
    EXPECT_EQ(std::filesystem::file_size(path), 4u);
}
