/*
 * Checks the key table on its own, then runs frames through a real pseudo-terminal into the serial
 * port library. The second test follows a whole session in order: open the terminal, write the
 * settings, let the library open COM1 from them, send and read back the bytes, close the port and
 * restore the settings. It works on INI files in a temporary folder, which the fixture creates and
 * removes.
 */
#include "BoardKeys.h"

#include "serivo/Comm.h"
#include "win/Profile.h"

#include <gtest/gtest.h>
#include <poll.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <set>
#include <string>
#include <vector>

namespace {

using Frame = std::array<std::uint8_t, 5>;

TEST(BoardKeys, KeysSendTheKeyboardsFrames)
{
    struct Case {
        char key;
        Frame frame;
    };
    // Only the PTZ move keys carry a speed, here 4 for 'I' and 'B'; the other command keys send 0
    // as their value.
    const Case cases[] = {
        {'0', {0xA8, 0x01, 0, 0, 0x5A}}, {'7', {0xA8, 0x01, 7, 0, 0x5A}}, {'d', {0xA8, 0x13, 0, 0, 0x5A}},
        {'o', {0xA8, 0x14, 0, 0, 0x5A}}, {'s', {0xA8, 0x15, 0, 0, 0x5A}}, {'l', {0xA8, 0x1E, 0, 0, 0x5A}},
        {'I', {0xA8, 0xD0, 4, 0, 0x5A}}, {'B', {0xA8, 0xD7, 4, 0, 0x5A}}, {'}', {0xA8, 0xDD, 0, 0, 0x5A}},
        {'P', {0xA8, 0xDE, 0, 0, 0x5A}}, {'r', {0xA8, 0xDF, 0, 0, 0x5A}},
    };
    for (const Case& c : cases) {
        const auto frame = boardsim::FrameForKey(c.key);
        ASSERT_TRUE(frame.has_value()) << c.key;
        EXPECT_EQ(*frame, c.frame) << c.key;
    }
    for (char key : {'q', 'z', ' ', '\n'})
        EXPECT_FALSE(boardsim::FrameForKey(key).has_value()) << key;
    // Each key has one meaning, and the printed map names every one.
    std::set<char> keys;
    const std::string map = boardsim::KeyMapText();
    for (const boardsim::KeyCommand& entry : boardsim::KeyTable()) {
        // The insertion reports false for a key already in the set, which exposes a second row for
        // the same key.
        EXPECT_TRUE(keys.insert(entry.key).second) << entry.key;
        EXPECT_NE(map.find(std::string("  ") + entry.key + "    " + entry.meaning), std::string::npos) << entry.key;
    }
}

// Gives the test a folder named after the process, where "Board" starts as 0 and an unrelated
// "Remote" key is there to show that the edits leave it alone. "Serivo.ini" does not exist yet.
class BoardPty : public ::testing::Test {
protected:
    void SetUp() override
    {
        folder = std::filesystem::temp_directory_path() / ("boardsim-" + std::to_string(::getpid()));
        std::filesystem::remove_all(folder);
        std::filesystem::create_directories(folder);
        std::ofstream(folder / "VSoft_Config.ini") << "[Hide]\r\nBoard=0\r\nRemote=1\r\n";
    }
    void TearDown() override
    {
        // The test points the serial library at a file in this folder, so the path is changed
        // before the folder goes.
        SerivoSetIniPath("");
        std::filesystem::remove_all(folder);
    }
    std::string Read(const char* file, const char* section, const char* key)
    {
        char value[256] = {};
        // The default "-" marks a missing key, which an empty result could not tell from an empty
        // value.
        GetPrivateProfileStringA(section, key, "-", value, sizeof value, (folder / file).string().c_str());
        return value;
    }
    std::filesystem::path folder;
};

}  // namespace

TEST_F(BoardPty, TheProgramsCom1ReadsTheTypedKeysFramesAndLeavingUndoesTheSettings)
{
    std::optional<boardsim::Pty> pty = boardsim::OpenPty();
    ASSERT_TRUE(pty.has_value());
    const std::string previous = boardsim::PointProgramAt(folder.string(), pty->slavePath);
    EXPECT_EQ(previous, "0");
    EXPECT_EQ(Read("Serivo.ini", "Ports", "COM1"), pty->slavePath);
    EXPECT_EQ(Read("VSoft_Config.ini", "Hide", "Board"), "1");

    // The serial port library opens COM1 as the program does and reads what the keys sent.
    SerivoSetIniPath((folder / "Serivo.ini").string());
    CComm* port = CComm::getComObject(1);
    ASSERT_NE(port, nullptr);
    ASSERT_NE(port->OpenComm(), 0);
    ASSERT_NE(port->SetComm(9600, 0, 8, 0), 0);
    std::vector<std::uint8_t> sent;
    // Three keys make 15 bytes: A8 01 01 00 5A, A8 01 02 00 5A and A8 15 00 00 5A.
    for (char key : std::string("12s")) {
        const auto frame = boardsim::FrameForKey(key);
        ASSERT_EQ(write(pty->master, frame->data(), frame->size()), 5);
        sent.insert(sent.end(), frame->begin(), frame->end());
    }
    std::vector<std::uint8_t> received;
    // A terminal carries a stream without frame boundaries, so one read may return part of a frame
    // or several; the loop gathers bytes until all 15 are there.
    while (received.size() < sent.size()) {
        // The test's own slave descriptor refers to the same terminal as the port, so polling it
        // tells when input waits without consuming any. The five-second limit makes a lost frame
        // fail the test instead of hanging it.
        pollfd watch{pty->slave, POLLIN, 0};
        ASSERT_GT(poll(&watch, 1, 5000), 0) << "the frames reach the line";
        char buffer[64];
        // Goes in as the room in the buffer and comes back as the number of bytes read.
        int count = sizeof buffer;
        ASSERT_NE(port->ReadComm(buffer, &count), 0);
        received.insert(received.end(), buffer, buffer + count);
    }
    EXPECT_EQ(received, sent);
    port->CloseComm();
    CComm::removeComObject(1);

    boardsim::RestoreProgram(folder.string(), previous);
    boardsim::ClosePty(*pty);
    // The "-" default coming back means that the key itself is gone.
    EXPECT_EQ(Read("Serivo.ini", "Ports", "COM1"), "-");
    EXPECT_EQ(Read("VSoft_Config.ini", "Hide", "Board"), "0");
    EXPECT_EQ(Read("VSoft_Config.ini", "Hide", "Remote"), "1") << "the rest of the file stays";
}
