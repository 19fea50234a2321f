/*
 * Checks the file names of monitor plans and states, and what loading does with a missing, damaged
 * or good plan file. Each loading test works in its own temporary folder and compares the bytes on
 * disk as well as the return code. A load that had to fall back to the empty document returns a
 * negative value, although a usable file is in place afterwards.
 */
#include "MonitorPlanFiles.h"

#include "TempFolder.h"

#include "model/XMLMonitorScheme.h"
#include "win/Utf.h"

#include <gtest/gtest.h>

#include <string>

namespace {

std::string Narrow(const CString& text)
{
    return WideToUtf8(text.GetString());
}

TEST(MonitorPlanFiles, NamesCarryServerThenUserAndOnlyUnsafeCharactersChange)
{
    const CString folder = L"/prog/";
    EXPECT_EQ(Narrow(MonitorPlanPath(folder, L"srvA", L"operator")), "/prog/.\\srvA_operator.vplan");
    EXPECT_EQ(Narrow(MonitorStatePath(folder, L"srvA", L"operator", true)),
              "/prog/\\MonitorState\\srvA_operator.velaMonitor");
    EXPECT_EQ(Narrow(MonitorStatePath(folder, L"srvA", L"operator", false)), "/prog/\\MonitorState\\srvA.velaMonitor");
    EXPECT_EQ(Narrow(MonitorPlanPath(folder, L"10.0.0.1", L"Jo Smith")), "/prog/.\\10.0.0.1_Jo Smith.vplan");
    // Separators and the colon become underscores one for one, while the dots in "..\x" stay. A
    // name that is just ".." is replaced whole, as the next check shows.
    EXPECT_EQ(Narrow(MonitorPlanPath(folder, L"..\\x", L"a/b:c")), "/prog/.\\.._x_a_b_c.vplan");
    EXPECT_EQ(Narrow(MonitorStatePath(folder, L"..", L"u", false)), "/prog/\\MonitorState\\__.velaMonitor");

    // Long names are not cut: the path is as long as its parts.
    const CString longUser(L'u', 400);
    // The parts are "/prog/" with 6, ".\" with 2, the server with 1, the underscore with 1, the
    // user with 400 and ".vplan" with 6, together 416.
    EXPECT_EQ(MonitorPlanPath(folder, L"s", longUser).GetLength(), 6 + 2 + 1 + 1 + 400 + 6);
}

TEST(MonitorPlanFiles, AMissingFileBecomesTheEmptyDocumentByteForByte)
{
    TempFolder folder;
    XMLMonitorScheme scheme;
    // The scheme already holds a task, so the file check below also proves that old content is not
    // written out.
    scheme.AddTask("left over", 4);
    EXPECT_LT(LoadMonitorSchemeOrEmpty(scheme, folder.Path() + L"p.vplan"), 0);
    EXPECT_EQ(folder.Read("p.vplan"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MonitorScheme>\r\n</MonitorScheme>");

    // The empty document is a document the loader takes.
    XMLMonitorScheme again;
    EXPECT_EQ(LoadMonitorSchemeOrEmpty(again, folder.Path() + L"p.vplan"), 0);
    EXPECT_EQ(again.FirstTask(), nullptr);
}

TEST(MonitorPlanFiles, ADamagedFileIsMovedAsideUnderTheFirstFreeName)
{
    TempFolder folder;
    const CString path = folder.Path() + L"p.vplan";
    // The three texts are a document cut off in the middle, plain text, and well-formed XML with
    // the wrong root; all count as damaged.
    const std::string damaged[] = {"<MonitorScheme><Tasks><Task id=", "not xml at all", "<Other/>"};
    for (const std::string& text : damaged) {
        folder.Write("p.vplan", text);
        XMLMonitorScheme scheme;
        EXPECT_LT(LoadMonitorSchemeOrEmpty(scheme, path), 0) << text;
    }

    // The first name has no number and the next is bad2, so nothing is overwritten. After three
    // files AsideFileName offers bad4.
    EXPECT_EQ(folder.Read("p.vplan.bad"), damaged[0]);
    EXPECT_EQ(folder.Read("p.vplan.bad2"), damaged[1]);
    EXPECT_EQ(folder.Read("p.vplan.bad3"), damaged[2]);
    EXPECT_EQ(folder.Read("p.vplan"), kEmptyMonitorScheme);
    EXPECT_EQ(Narrow(AsideFileName(path)), Narrow(path) + ".bad4");
}

TEST(MonitorPlanFiles, AGoodFileIsReadAndLeftAlone)
{
    TempFolder folder;
    const CString path = folder.Path() + L"p.vplan";
    XMLMonitorScheme scheme;
    scheme.AddTask("Lobby", 4);
    ASSERT_EQ(SaveMonitorScheme(scheme, path), 0);
    const std::string saved = folder.Read("p.vplan");

    XMLMonitorScheme loaded;
    EXPECT_EQ(LoadMonitorSchemeOrEmpty(loaded, path), 0);
    ASSERT_NE(loaded.FindTask("Lobby"), nullptr);
    EXPECT_EQ(folder.Read("p.vplan"), saved);
    EXPECT_FALSE(std::filesystem::exists(folder.Native("p.vplan.bad")));
}

} // namespace
