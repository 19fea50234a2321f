#include "StartupSteps.h"
#include "TempFolder.h"

#include "panelux/PaneluxGrid.h"
#include "win/Ole.h"

#include <gtest/gtest.h>

#include <future>
#include <string>

namespace {

std::wstring RegisterOnAnotherThread(const std::wstring& path)
{
    return std::async(std::launch::async, [path] { return RegisterOcxFile(path.c_str()); }).get();
}

// The start registers its control files on a worker while it goes on: a control so registered is
// there for the windows made afterwards, and a file that cannot be loaded keeps the words the
// operator is told.
TEST(ControlFiles, AreRegisteredFromAnotherThreadAndAFileThatCannotBeLoadedIsNamed)
{
    CLSID grid{};
    ASSERT_EQ(CLSIDFromString(panelux::kPaneluxClassId, &grid), S_OK);
    OleUnregisterControl(grid);
    ASSERT_FALSE(OleIsControlRegistered(grid));
    EXPECT_EQ(RegisterOnAnotherThread(VELA_PROGRAM_DIR L"/ocx/Panelux.ocx"), L"");
    EXPECT_TRUE(OleIsControlRegistered(grid));

    TempFolder folder;
    folder.Write("NotALibrary.ocx", "a text file");
    for (const std::wstring& path : {std::wstring(folder.Path().GetString()) + L"Missing.ocx",
                                     std::wstring(folder.Path().GetString()) + L"NotALibrary.ocx"})
        EXPECT_EQ(RegisterOnAnotherThread(path), path + L" can't   be   import! ");
}

}  // namespace
