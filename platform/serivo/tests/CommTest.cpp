/*
 * Exercises the serial port library against a pseudo-terminal instead of real hardware. Each test
 * writes port lines into the pair's own ini file, fetches the object for port 3 and plays the
 * device from the master side. The ini lines must be written before OpenComm or a listing, since
 * that is when the path is looked up.
 */
#include "serivo/Comm.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <vector>
#include <string>

#include "serivo/PtyPair.h"

namespace {

std::string TestName()
{
    return ::testing::UnitTest::GetInstance()->current_test_info()->name();
}

// The pair is built before SetUp and destroyed after TearDown, so port 3 is closed and forgotten
// while its terminal and ini file still exist. The next test then starts with a fresh object.
struct CommFixture : ::testing::Test {
    void SetUp() override { ASSERT_TRUE(pty.Ready()); }
    void TearDown() override { CComm::removeComObject(3); }
    PtyPair pty{TestName()};
};

// Makes a single read of at most room bytes, so a longer queue leaves its rest for the next call.
std::string ReadAll(CComm* comm, int room)
{
    std::string got(static_cast<std::size_t>(room), '\0');
    int count = room;
    EXPECT_NE(comm->ReadComm(got.data(), &count), 0);
    got.resize(static_cast<std::size_t>(count));
    return got;
}

}  // namespace

TEST_F(CommFixture, PortNumberMapsToTheIniPathOrTheDefaultDevice)
{
    pty.PointAt(3, pty.slave);
    EXPECT_EQ(SerivoDevicePath(3), pty.slave);
    // COM1 has no line in the ini file, so the number falls back to 1 - 1 = 0.
    EXPECT_EQ(SerivoDevicePath(1), "/dev/ttyS0");
    EXPECT_EQ(CComm::getComObject(0), nullptr);
    EXPECT_EQ(CComm::getComObject(256), nullptr);
    EXPECT_EQ(CComm::getComObject(3), CComm::getComObject(3));
}

TEST_F(CommFixture, OpensATerminalAndReadsWithoutWaiting)
{
    pty.PointAt(3, pty.slave);
    CComm* comm = CComm::getComObject(3);
    ASSERT_NE(comm->OpenComm(), 0);
    EXPECT_TRUE(comm->isOpen());
    EXPECT_EQ(ReadAll(comm, 16), "");  // nothing waiting: no block, no failure

    // Send returns once all 8 bytes are queued, so the reads below cannot race the delivery: the
    // first takes 3 and leaves 5.
    ASSERT_TRUE(pty.Send("\xA8\x01\x02hello"));
    EXPECT_EQ(ReadAll(comm, 3), "\xA8\x01\x02");
    EXPECT_EQ(ReadAll(comm, 64), "hello");

    comm->CloseComm();
    EXPECT_FALSE(comm->isOpen());
    // Starts at 4 so that the 0 expected below proves the failed read reset it.
    int count = 4;
    char buffer[4];
    EXPECT_EQ(comm->ReadComm(buffer, &count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(CommFixture, OpenFailsForMissingPathsAndFilesThatAreNoTerminal)
{
    pty.PointAt(3, (pty.folder / "missing").string());
    EXPECT_EQ(CComm::getComObject(3)->OpenComm(), 0);

    const auto plain = pty.folder / "plain";
    // This path can be opened, so it is the terminal check that must refuse it. The same object
    // serves both attempts because each OpenComm looks its path up again.
    std::ofstream(plain) << "not a tty";
    pty.PointAt(3, plain.string());
    EXPECT_EQ(CComm::getComObject(3)->OpenComm(), 0);
    EXPECT_FALSE(CComm::getComObject(3)->isOpen());
}

TEST_F(CommFixture, HangUpFailsTheRead)
{
    pty.PointAt(3, pty.slave);
    CComm* comm = CComm::getComObject(3);
    ASSERT_NE(comm->OpenComm(), 0);
    pty.CloseMaster();
    char buffer[8];
    int count = 8;
    EXPECT_EQ(comm->ReadComm(buffer, &count), 0);
    EXPECT_EQ(count, 0);
}

TEST_F(CommFixture, LineSettingsTakeWhatTheTerminalCanDo)
{
    pty.PointAt(3, pty.slave);
    CComm* comm = CComm::getComObject(3);
    EXPECT_EQ(comm->SetComm(9600, 0, 8, 0), 0);  // closed port
    ASSERT_NE(comm->OpenComm(), 0);
    // Each refused row spoils one value of an otherwise accepted setting, at or just past the edge
    // of its range where it has one.
    const struct {
        int baud, parity, byteSize, stopBits;
        bool accepted;
    } cases[] = {
        {9600, 0, 8, 0, true},   {115200, 2, 7, 2, true}, {1200, 1, 5, 0, true}, {4800, 3, 6, 0, true},
        {19200, 4, 8, 2, true},  {9601, 0, 8, 0, false},  {9600, 5, 8, 0, false}, {9600, -1, 8, 0, false},
        {9600, 0, 4, 0, false},  {9600, 0, 9, 0, false},  {9600, 0, 8, 1, false}, {9600, 0, 8, 3, false},
    };
    for (const auto& c : cases)
        EXPECT_EQ(comm->SetComm(c.baud, c.parity, c.byteSize, c.stopBits) != 0, c.accepted)
            << c.baud << " " << c.parity << " " << c.byteSize << " " << c.stopBits;
}

TEST_F(CommFixture, ListsThePortsWhoseDeviceExists)
{
    const auto plain = pty.folder / "plain";
    std::ofstream(plain) << "x";
    // COM9 shows that the listing asks for a character device, not a terminal: /dev/null passes,
    // while the plain file of COM5 does not.
    pty.Ports("COM2=" + pty.slave + "\nCOM4=" + (pty.folder / "missing").string() + "\nCOM5=" + plain.string() +
              "\nCOM7=" + pty.slave + "\nCOM9=/dev/null\n");
    // Ten slots always reach COM9: with 4 and 5 ruled out, at most seven ports up to 9 can be
    // listed.
    int ports[10] = {};
    const int count = CComm::getComObject(3)->WnumerateSerialPorts(ports, 10);
    std::vector<int> found(ports, ports + count);
    // Ports without a key fall back to /dev/ttyS<n-1>, which this machine may or may not have.
    auto has = [&](int n) { return std::find(found.begin(), found.end(), n) != found.end(); };
    EXPECT_TRUE(has(2));
    EXPECT_TRUE(has(7));
    EXPECT_TRUE(has(9));
    EXPECT_FALSE(has(4));
    EXPECT_FALSE(has(5));
    EXPECT_TRUE(std::is_sorted(found.begin(), found.end()));
    // With room for one, the search stops at its first hit, which COM2 guarantees.
    int one[1] = {};
    EXPECT_EQ(CComm::getComObject(3)->WnumerateSerialPorts(one, 1), 1);
}
