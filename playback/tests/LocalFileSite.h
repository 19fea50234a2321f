/*
 * Gives each test an opened playback module with its local page shown, over a fresh temporary
 * root. A test puts files on disk with Day and Write, narrows the time with SetRange, takes a tree
 * item from DeviceItem or ChannelItem and passes it to Search. Search drives the page as a user
 * would and returns when the result is in, after which Cell, Names and SelectRows work on the
 * result list. The files have to exist before Search runs, since it waits for one complete pass.
 */
#pragma once
// The local-recording page inside the playback module on the simulated site, with its own
// folders for the four file types under a temporary root.

#include "PlaybackModuleSite.h"
#include "model/FLOrganization.h"

#include <filesystem>
#include <unistd.h>
#include <fstream>
#include <set>

class LocalFileSite : public PlaybackModuleSite {
protected:
    void SetUp() override
    {
        PlaybackModuleSite::SetUp();
        // The process id and the test name together keep test programs that run side by side out
        // of each other's folders.
        root = std::filesystem::temp_directory_path() /
               ("local-page-" + std::to_string(::getpid()) + "-" +
                std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        // A run that was killed leaves its folder behind, and process ids come round again, so old
        // files are cleared before they can show up as results.
        std::filesystem::remove_all(root);
        std::filesystem::create_directories(root);
        // Only the paths are set here. The four folders do not exist until Day creates one, so a
        // test that writes nothing searches missing folders.
        host.recordFolder = CString((root / "Record").wstring().c_str());
        host.talkFolder = CString((root / "Talk").wstring().c_str());
        host.pictureFolder = CString((root / "PIC").wstring().c_str());
        host.downloadFolder = CString((root / "Download").wstring().c_str());
        host.GrantOnly({});
        // A fatal assertion inside OpenModule only leaves that function. The macro ends SetUp as
        // well, so the lines below never use a module that failed to open.
        ASSERT_NO_FATAL_FAILURE(OpenModule());
        Local().SendMessage(WM_DEVICE_LIST_CHANGED, 0, 0);
        module->ShowAllowedPage();
        module->ShowLocalFilePage();
        ui.Pump();
    }
    void TearDown() override
    {
        // SetUp may have ended before there was a module.
        if (module) {
            // The answer is arranged before OnExit, so that a question raised while closing finds
            // it waiting.
            ui.AnswerMessageBoxes(IDYES);
            module->OnExit();
            module->DestroyWindow();
        }
        module.reset();
        std::filesystem::remove_all(root);
        PlaybackModuleSite::TearDown();
    }

    CLocalFileSearchDlg& Local() { return module->LocalFilePage(); }

    // Day("Record", "20240101") creates and returns <root>/Record/admin/20240101. The type must be
    // spelled like one of the folder names in SetUp, or the files land outside the folders given
    // to the host.
    std::filesystem::path Day(const char* type, const char* day)
    {
        const std::filesystem::path folder = root / type / "admin" / day;
        std::filesystem::create_directories(folder);
        return folder;
    }
    // The temporary stream closes at the end of the statement, so the file has its full size when
    // Write returns. An existing file is replaced.
    static void Write(const std::filesystem::path& path, std::size_t bytes = 3000)
    {
        std::ofstream(path, std::ios::binary) << std::string(bytes, 'x');
    }
    static void SetPicker(CDateTimeCtrl& picker, int year, int month, int day, int hour, int minute, int second)
    {
        SYSTEMTIME time{};
        time.wYear = static_cast<WORD>(year);
        time.wMonth = static_cast<WORD>(month);
        time.wDay = static_cast<WORD>(day);
        time.wHour = static_cast<WORD>(hour);
        time.wMinute = static_cast<WORD>(minute);
        time.wSecond = static_cast<WORD>(second);
        picker.SetTime(&time);
    }
    // The range from the first day's midnight to the last day's last second.
    void SetRange(int year, int month, int firstDay, int lastDay)
    {
        SetPicker(Local().StartDate(), year, month, firstDay, 0, 0, 0);
        SetPicker(Local().StartTime(), year, month, firstDay, 0, 0, 0);
        SetPicker(Local().EndDate(), year, month, lastDay, 0, 0, 0);
        SetPicker(Local().EndTime(), year, month, lastDay, 23, 59, 59);
    }
    HTREEITEM DeviceItem(const char* deviceId) { return Local().Tree().FindDeviceItemByKey(CString(deviceId)); }
    HTREEITEM ChannelItem(const char* deviceId, int number)
    {
        return Local().Tree().FindChannelItemByKey(CString(std::to_wstring(ChannelId(deviceId, number)).c_str()));
    }
    // Presses Search with the item selected and lets the page take the whole result.
    bool Search(HTREEITEM item, int fileType)
    {
        // A key that is not in the tree makes the search fail here instead of running on whatever
        // was selected before.
        if (item == nullptr)
            return false;
        Local().Tree().SelectItem(item);
        Local().Skin().fileTypeCombo.SetCurSel(fileType);
        Local().OnSearch();
        if (!Local().WaitForSearch(10000))
            return false;
        // The worker's messages are handled here. Only after that does IsSearching tell whether
        // the page itself has seen the end.
        ui.Pump();
        return !Local().IsSearching();
    }
    std::wstring Cell(int row, int column) { return Local().ResultList().GetItemText(row, column).GetString(); }
    // A set drops row order and merges equal names, so its size can be smaller than the row count.
    std::set<std::wstring> Names()
    {
        std::set<std::wstring> names;
        for (int row = 0; row < Local().ResultList().GetItemCount(); ++row)
            names.insert(Cell(row, 3));
        return names;
    }
    void SelectRows(std::initializer_list<int> rows)
    {
        CProcessListCtrl& list = Local().ResultList();
        // Earlier selections are cleared first, so exactly the given rows end up selected.
        for (int row = 0; row < list.GetItemCount(); ++row)
            list.SetItemState(row, 0, LVIS_SELECTED);
        for (int row : rows)
            list.SetItemState(row, LVIS_SELECTED, LVIS_SELECTED);
    }
    // Gives -1 for a top-level item, for a parent without data and for a parent that is no
    // department. The node type is checked before the cast because the tree's item data is
    // untyped.
    int DepartmentOf(HTREEITEM item)
    {
        HTREEITEM parent = Local().Tree().GetParentItem(item);
        auto* node = parent != nullptr ? reinterpret_cast<CFLXmlNode*>(Local().Tree().GetItemData(parent)) : nullptr;
        return node != nullptr && node->GetNodeType() == FL_NODE_DEPARTMENT
                   ? static_cast<CFLDepartment*>(node)->departmentId
                   : -1;
    }

    std::filesystem::path root;
};
