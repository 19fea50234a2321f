/*
 * Checks the quoting and name rules directly, then runs the built BootWarden program and looks at
 * its exit status and the entry it leaves. The fixture points XDG_CONFIG_HOME at a temporary
 * folder, which the child process inherits, so the user's own autostart folder is not touched. A
 * run test first writes ssconfig.ini with SetPath, then calls Run, then reads the entry back.
 */
#include "AutostartEntry.h"

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

namespace {

TEST(AutostartEntry, ExecArgumentsAreQuotedAndEscapedByTheDesktopEntryRules)
{
    struct Case {
        const char* argument;
        const char* written;  // as it stands in the file
    };
    // The literals add C++ escaping on top of the two layers. For /opt/a\b, quoting doubles the
    // backslash and escaping doubles it again, so the file holds four and the literal shows eight.
    const Case cases[] = {
        {"/opt/vela/OVS200", "/opt/vela/OVS200"},
        {"/opt/my vela/OVS200", "\"/opt/my vela/OVS200\""},
        {"/opt/$HOME/a`b`", "\"/opt/\\\\$HOME/a\\\\`b\\\\`\""},
        {"/opt/a\"b", "\"/opt/a\\\\\"b\""},
        {"/opt/a\\b", "\"/opt/a\\\\\\\\b\""},
        {"/opt/100%/OVS200", "/opt/100%%/OVS200"},
        {"/opt/it's", "\"/opt/it's\""},
    };
    for (const Case& c : cases)
        EXPECT_EQ(bootwarden::QuoteExecArgument(c.argument), c.written) << c.argument;
}

TEST(AutostartEntry, OnlyABareFileNameNamesTheExecutable)
{
    for (const char* good : {"OVS200", "My Program", "ovs-200.bin"})
        EXPECT_TRUE(bootwarden::IsBareExecutableName(good)) << good;
    for (const char* bad : {"", ".", "..", "../OVS200", "/usr/bin/xterm", "a\\b", "bin/OVS200", "a\nb"})
        EXPECT_FALSE(bootwarden::IsBareExecutableName(bad)) << bad;
}

// Runs the built program with XDG_CONFIG_HOME in a temporary folder.
class BootWardenRun : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The process id keeps test processes that run at the same time out of each other's
        // folders.
        config = std::filesystem::temp_directory_path() / ("bootwarden-" + std::to_string(::getpid()));
        std::filesystem::remove_all(config);
        std::filesystem::create_directories(config / "vela");
        const char* saved = std::getenv("XDG_CONFIG_HOME");
        // Remembered apart from the value, so that TearDown can tell an unset variable from an
        // empty one.
        hadConfig = saved != nullptr;
        previous = saved != nullptr ? saved : "";
        setenv("XDG_CONFIG_HOME", config.c_str(), 1);
    }
    void TearDown() override
    {
        if (hadConfig)
            setenv("XDG_CONFIG_HOME", previous.c_str(), 1);
        else
            unsetenv("XDG_CONFIG_HOME");
        std::filesystem::remove_all(config);
    }
    void SetPath(const std::string& line)
    {
        std::ofstream(config / "vela" / "ssconfig.ini") << "[Startup]\r\n" << line << "\r\n";
    }
    static int Run(const char* arguments)
    {
        const std::string command = std::string("'") + VELA_BOOTWARDEN + "' " + arguments + " 2>/dev/null";
        const int status = std::system(command.c_str());
        // A child that did not exit normally gives -1, which matches none of the expected statuses
        // 0, 1 and 2.
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }
    std::filesystem::path Entry() const { return config / "autostart" / "vela-startup.desktop"; }
    std::string EntryText() const
    {
        std::ifstream in(Entry());
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    std::filesystem::path config;
    bool hadConfig = false;
    std::string previous;
};

}  // namespace

TEST_F(BootWardenRun, InstallWritesTheEntryForTheNamedExecutableAndUninstallRemovesIt)
{
    const std::string folder = std::filesystem::path(VELA_BOOTWARDEN).parent_path().string();
    SetPath("path=OVS200");
    ASSERT_EQ(Run("-i"), 0);
    const std::string text = EntryText();
    EXPECT_EQ(text.rfind("[Desktop Entry]\n", 0), 0u) << text;
    // The line break in front ties the match to the start of a line, so Exec= inside another value
    // would not count.
    EXPECT_NE(text.find("\nExec=" + bootwarden::QuoteExecArgument(folder + "/OVS200") + "\n"), std::string::npos)
        << text;
    EXPECT_NE(text.find("\nType=Application\n"), std::string::npos);

    // A name with spaces is quoted as a whole.
    SetPath("path=My Program");
    ASSERT_EQ(Run("-i"), 0);
    EXPECT_NE(EntryText().find("\nExec=\"" + folder + "/My Program\"\n"), std::string::npos) << EntryText();

    EXPECT_EQ(Run("-u"), 0);
    EXPECT_FALSE(std::filesystem::exists(Entry()));
    EXPECT_EQ(Run("-u"), 0) << "nothing to remove is no failure";
}

TEST_F(BootWardenRun, AHostilePathOrAMissingOneWritesNothing)
{
    // The last two lines both give an empty name, one from an empty value and one from the default
    // for a missing key.
    for (const char* line :
         {"path=../../bin/sh", "path=/usr/bin/xterm -e sh", "path=sub\\OVS200", "path=", "other=1"}) {
        SCOPED_TRACE(line);
        SetPath(line);
        EXPECT_EQ(Run("-i"), 1);
        EXPECT_FALSE(std::filesystem::exists(Entry()));
    }
    std::filesystem::remove(config / "vela" / "ssconfig.ini");
    EXPECT_EQ(Run("-i"), 1) << "no ssconfig.ini at all";
    EXPECT_FALSE(std::filesystem::exists(Entry()));
    // With no argument argc is 1, so the usage check answers before the missing ssconfig.ini can
    // matter.
    EXPECT_EQ(Run(""), 2);
    EXPECT_EQ(Run("-x"), 2);
}
