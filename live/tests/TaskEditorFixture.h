#pragma once
// The monitoring-task editors over a small organisation and a plan of their own: the host records
// what the editors ask of the application, and saving writes the plan to a temporary file, so a
// test can read back what the user's plan file would hold.

#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "automation/Automation.h"
#include "automation/ControlAutomation.h"
#include "live/TaskEditorHost.h"
#include "model/OrganizationCache.h"
#include "devices/OrganizationTreeFill.h"
#include "model/XMLMonitorScheme.h"
#include "devices/tests/FakeOrgLibrary.h"
#include "skin/SkinServices.h"
#include "win/Time.h"
#include "win/Utf.h"

class RecordingTaskHost : public ITaskEditorHost {
public:
    XMLMonitorScheme& MonitorPlan() override { return plan; }
    void SaveMonitorPlan() override
    {
        ++saves;
        plan.SaveFile(path.c_str());
    }
    void PostLogicCommand(const LogicCommand& record) override { posted.push_back(record); }
    COrganizationCache* Organization() override { return organization; }
    CImageList* DeviceIcons() override { return nullptr; }
    void RebuildRunMenus() override { ++menuRebuilds; }
    void RebuildDecoderPlanFiles() override { ++decoderRebuilds; }
    bool IsClosingAll() override { return closingAll; }

    XMLMonitorScheme plan;
    std::string path;
    COrganizationCache* organization = nullptr;
    int saves = 0;
    int menuRebuilds = 0;
    int decoderRebuilds = 0;
    bool closingAll = false;
    std::vector<LogicCommand> posted;
};

// Department "HQ" with the recorder "Gate" (channels 1..8, ids 1001..1008), the recorder "Hall"
// (channels 1..10, ids 2001..2010) and the network camera "Cam" (device id 1024); department
// "Yard" with the recorder "Shed" (channels 1..3, ids 3001..3003).
inline void FillSite(CFLOrganization* root)
{
    CFLDepartment* hq = Department(1, "HQ");
    hq->AddDevice(0, Device("100", "DVR", "Gate", {1, 2, 3, 4, 5, 6, 7, 8}, 1001));
    hq->AddDevice(1, Device("101", "DVR", "Hall", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}, 2001));
    hq->AddDevice(2, Device("1024", "IPC", "Cam", {}, 0));
    root->AddDepartment(1, hq);
    CFLDepartment* yard = Department(3, "Yard");
    yard->AddDevice(0, Device("102", "DVR", "Shed", {1, 2, 3}, 3001));
    root->AddDepartment(3, yard);
}

class TaskEditorFixture : public ::testing::Test {
protected:
    TaskEditorFixture()
    {
        PlatformClock::SetVirtual(std::int64_t{1700000000000}, 100000);
        SkinServices services;
        services.translate = [](const CString& key) { return key; };
        InstallSkinServices(services);
        library.fill = FillSite;
        cache.Rebuild();
        SetOrgTreeEnvironment(&cache, static_cast<IOrgTreeQueries*>(&library), 0);
        host.organization = &cache;
        host.path = (std::filesystem::temp_directory_path() /
                     ("task_editor_" + std::to_string(::testing::UnitTest::GetInstance()->random_seed()) + "_" +
                      ::testing::UnitTest::GetInstance()->current_test_info()->name() + ".vplan"))
                        .string();
    }
    ~TaskEditorFixture() override
    {
        std::error_code ignored;
        std::filesystem::remove(host.path, ignored);
        SetOrgTreeEnvironment(nullptr, static_cast<IOrgTreeQueries*>(nullptr), 0);
        InstallSkinServices({});
        PlatformClock::SetReal();
    }

    // A task of the plan with the channel ids of each window.
    XMLTask* AddPlanTask(const char* name, int windows, const std::vector<std::vector<int>>& channels = {})
    {
        XMLTask* task = host.plan.AddTask(name, windows);
        task->SetWindowCount(windows);
        for (std::size_t w = 0; w < channels.size(); ++w)
            for (int id : channels[w])
                task->windows[w]->AddChannel(static_cast<std::uint32_t>(id), 0, 20, 0, 3);
        return task;
    }

    std::string SavedFile() const
    {
        std::ifstream in(host.path);
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

    static int Count(const std::string& text, const std::string& what)
    {
        int n = 0;
        for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
            ++n;
        return n;
    }

    // Pictures for a reviewer, when VELA_SCREENSHOT_DIR names a folder:
    //   VELA_SCREENSHOT_DIR=<folder> build/test/tests/live_tests --gtest_filter='*Dlg*Screenshot*'
    void Screenshot(HWND window, const char* name)
    {
        if (const char* folder = std::getenv("VELA_SCREENSHOT_DIR")) {
            std::filesystem::create_directories(folder);
            ::RedrawWindow(window, nullptr, nullptr, RDW_INVALIDATE | RDW_UPDATENOW | RDW_ALLCHILDREN);
            EXPECT_TRUE(ui.Screenshot(window, std::string(folder) + "/" + name));
        }
    }

    // Warnings are confirmed, questions answered with the given button.
    void AnswerQuestions(int answer)
    {
        ui.WhenMessageBoxOpens([this, answer](const vela::automation::ShownMessageBox& box) {
            const int button = (box.type & MB_YESNO) == MB_YESNO ? answer : IDOK;
            ui.Click(ui.Control(box.box, button));
        });
    }

    vela::automation::Session ui;
    FakeLibrary library;
    COrganizationCache cache{&library};
    RecordingTaskHost host;
};
