/*
 * Runs the application object's loading and saving of a user's plan, monitor state and TV wall
 * models against real files in a fresh folder. The fixture fixes the server and user, from which
 * the file names are built, such as srvA_operator.vplan. Tests usually change a document in
 * memory, call a save or load, then check the document, the planLoaded flag or the file's bytes.
 */
#include "VelaVideoMonitorApp.h"

#include "../../tests/TempFolder.h"

#include "automation/Automation.h"

#include <gtest/gtest.h>

#include <filesystem>

namespace {

// The application object logged in as operator on srvA, its files in a fresh folder.
class MonitorPlanTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        app.SetLogin(L"srvA", L"operator");
        app.planFolder = folder.Path();
    }

    TempFolder folder;
    CVelaVideoMonitorApp app;
};

TEST_F(MonitorPlanTest, LoadingWithoutAFileCreatesTheEmptyPlanAndSetsTheFlag)
{
    // A task already in memory shows that loading replaces the document and does not merge into
    // it.
    app.userPlan.AddTask("stale", 4);
    app.LoadMonitorPlan(app.userPlan);
    EXPECT_EQ(app.planLoaded, 1);
    EXPECT_EQ(app.userPlan.FirstTask(), nullptr);
    EXPECT_EQ(app.userPlan.FirstProject(), nullptr);
    // The whole text is compared, so the CRLF line ends and the lack of one after the last tag are
    // part of the format.
    EXPECT_EQ(folder.Read("srvA_operator.vplan"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MonitorScheme>\r\n</MonitorScheme>");
}

TEST_F(MonitorPlanTest, ASavedPlanClearsTheFlagAndLoadsBack)
{
    // Loading first puts the flag at 1, so the 0 seen after the save comes from the save.
    app.LoadMonitorPlan(app.userPlan);
    app.userPlan.AddTask("Lobby", 4);
    app.userPlan.AddProject("Nights");
    app.SaveMonitorPlan(app.userPlan);
    EXPECT_EQ(app.planLoaded, 0) << "the next user reads the file again";

    // A second, empty document is loaded, so what it finds can only have come from the file.
    XMLMonitorScheme other;
    app.LoadMonitorPlan(other);
    EXPECT_EQ(app.planLoaded, 1);
    EXPECT_NE(other.FindTask("Lobby"), nullptr);
    EXPECT_NE(other.FindProject("Nights"), nullptr);
}

TEST_F(MonitorPlanTest, AFailedSaveTellsTheOperatorAndKeepsTheFlag)
{
    app.LoadMonitorPlan(app.userPlan);
    // This subfolder is not created, so the save has nowhere to write.
    app.planFolder = folder.Path() + L"missing/";
    vela::automation::Session ui;
    // The answer is set beforehand because the message box comes up inside the save call.
    ui.AnswerMessageBoxes(IDOK);
    app.SaveMonitorPlan(app.userPlan);
    EXPECT_EQ(app.planLoaded, 1);
    ASSERT_EQ(ui.MessageBoxes().size(), 1u);
    EXPECT_EQ(ui.MessageBoxes()[0].text, L"failed to save xml!");
}

TEST_F(MonitorPlanTest, ADamagedPlanIsKeptAsideAndTheUserStartsEmpty)
{
    // The text breaks off inside a start tag, so it is not well-formed XML.
    folder.Write("srvA_operator.vplan", "<MonitorScheme><Tasks><Task id=\"1\"");
    app.LoadMonitorPlan(app.userPlan);
    EXPECT_EQ(app.planLoaded, 1);
    EXPECT_EQ(folder.Read("srvA_operator.vplan.bad"), "<MonitorScheme><Tasks><Task id=\"1\"");
    EXPECT_EQ(app.userPlan.FirstTask(), nullptr);
}

TEST_F(MonitorPlanTest, TheStateIsSavedInBothFormsAndReadByMode)
{
    app.monitorState.AddConfig(4, 1, "layout", 4, 0, 0);
    // The save's second argument picks the file: 0 writes srvA_operator, 1 writes srvA. The load's
    // modes count differently: 1 reads the user's file, 2 the server's.
    EXPECT_EQ(app.SaveMonitorState(app.monitorState, 0), 0);
    EXPECT_EQ(app.SaveMonitorState(app.monitorState, 1), 0);
    EXPECT_EQ(app.stateServer, L"srvA");
    EXPECT_EQ(app.stateUser, L"operator");
    const std::string withUser = folder.Read("MonitorState/srvA_operator.velaMonitor");
    EXPECT_FALSE(withUser.empty());
    EXPECT_EQ(folder.Read("MonitorState/srvA.velaMonitor"), withUser);

    // Mode 2 reads the server's form: a layout only there shows which file was read.
    XMLMonitorScheme serverOnly;
    serverOnly.AddConfig(9, 1, "server form", 9, 0, 0);
    ASSERT_EQ(app.SaveMonitorState(serverOnly, 1), 0);
    XMLMonitorScheme read;
    app.LoadMonitorState(read, 2);
    ASSERT_NE(read.FirstConfig(), nullptr);
    EXPECT_STREQ(read.FirstConfig()->name, "server form");
    // The same document is read into again, so finding "layout" first also shows that the earlier
    // content was replaced.
    app.LoadMonitorState(read, 1);
    ASSERT_NE(read.FirstConfig(), nullptr);
    EXPECT_STREQ(read.FirstConfig()->name, "layout");
}

TEST_F(MonitorPlanTest, AMissingStateFolderAndFileAreCreatedEmpty)
{
    app.monitorState.AddConfig(4, 1, "stale", 4, 0, 0);
    app.LoadMonitorState(app.monitorState, 1);
    EXPECT_EQ(app.monitorState.FirstConfig(), nullptr);
    EXPECT_TRUE(std::filesystem::is_directory(folder.Native("MonitorState")));
    EXPECT_EQ(folder.Read("MonitorState/srvA_operator.velaMonitor"),
              "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\r\n<MonitorScheme>\r\n</MonitorScheme>");
}

} // namespace

TEST_F(MonitorPlanTest, TheTvWallModelsSavedComeBackAtTheNextLogin)
{
    app.LoadVmsPlan();
    EXPECT_EQ(app.vmsPlanDocument.FirstSend(), nullptr) << "no file: no models";
    XMLSend* model = app.vmsPlanDocument.AddSend("Model1", 2, 1, 45, 1);
    ASSERT_NE(model, nullptr);
    model->AddServer("5001", 0, 1);
    ASSERT_GE(app.SaveVmsPlan(app.vmsPlanDocument), 0);
    // With the models cleared from memory, Model1 can only come back from the file.
    app.vmsPlanDocument.ClearSends();

    app.LoadVmsPlan();
    XMLSend* loaded = app.vmsPlanDocument.FindSend("Model1");
    ASSERT_NE(loaded, nullptr);
    EXPECT_EQ(loaded->time, 45);
    EXPECT_EQ(loaded->tvid, 1);
    XMLServerRef* screen = loaded->FirstServer();
    ASSERT_NE(screen, nullptr);
    EXPECT_STREQ(screen->serverid, "5001");
    EXPECT_EQ(screen->num, 1);

    // Model1 is still in memory here, so the failed load must also clear the old models.
    folder.Write("srvA_operator.velaVms", "<not a plan");
    app.LoadVmsPlan();
    EXPECT_EQ(app.vmsPlanDocument.FirstSend(), nullptr) << "an unreadable file gives no models";
}
