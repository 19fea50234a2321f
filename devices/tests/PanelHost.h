/*
 * Sets up the process-wide services a device tree dialog draws from, hosts the dialog in a plain
 * window, and takes everything down again in the reverse direction. The PanelHost constructor
 * installs the skin, colour and icon sources; CreatePanel then builds the window and connects the
 * recording view, whose vectors tell a test what the panel asked for. The destructor destroys the
 * windows first and withdraws the services after them, because the installed skin callback and
 * icon list point into the host. A host that never calls CreatePanel still provides the services,
 * which is enough for tests of other panels.
 */
#pragma once
// The device tree panel hosted as the main view hosts it, headless: the program folder's skin
// bitmaps, device-tree icons and colour file, a main-view window as its parent and a recording
// stand-in for the main view's grid.

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "automation/Automation.h"
#include "devices/DeviceTreeDlg.h"
#include "devices/DeviceTreeServices.h"
#include "devices/DeviceTreeSkin.h"
#include "res/FavoritePageResources.h"
#include "skin/SkinServices.h"
#include "win/Controls.h"
#include "win/Profile.h"
#include "win/Resources.h"

// The resource ids of the 16x16 device-tree icon list, index 0 first, as the application builds it.
constexpr UINT kTreeIconIds[] = {
    1005, 1006, 1007, 1034, 1008, 1009, 1011, 1012, 1013, 1014, 1015, 1016, 1017, 1018, 1019, 1020,
    1028, 1029, 1030, 1031, 1032, 1033, 152,  151,  155,  156,  153,  154,  158,  159,  141,  140,
    143,  142,  1005, 1006, 1027, 1021, 1022, 1023, 1024, 1025, 1026, 1019, 1020, 1028, 144,  1007,
};

// Each byte of the path becomes one wide character without decoding, so the program folder and the
// relative name have to be ASCII.
inline std::wstring ProgramFile(const std::string& relative)
{
    const std::string path = std::string(VELA_PROGRAM_DIR) + "/" + relative;
    return std::wstring(path.begin(), path.end());
}

// One object plays all three roles the panel talks to, so a test finds panes, opened channels and
// messages in one place.
class RecordingLiveView : public ILiveGridView, public ITaskStepSink, public ILiveMessagePresenter {
public:
    int GetFirstVisibleWindow() override { return 0; }
    int GetSelectedWindow() override { return selected; }
    int GetWindowCount() override { return 4; }
    bool IsPaneEnlarged() override { return enlarged; }
    // Four panes have the handles 1000 to 1003: index 2 gives 1002, while -1 and 4 give 0, no
    // window.
    int GetWindowHandle(int index) override { return index >= 0 && index < 4 ? 1000 + index : 0; }
    int GetWindowState(int) override { return 0; }
    void SelectWindow(int index) override { selected = index; }
    // Without a paneAt function no point hits a pane, so a drop anywhere counts as outside the
    // grid.
    int WindowIndexFromPoint(POINT point) override { return paneAt ? paneAt(point) : -1; }
    int CountWindowsShowingChannel(const char*, int) override { return 0; }
    bool IsTaskRunning() override { return false; }
    void PostStep(const tagTaskStep& step) override
    {
        // The step is recorded before onStep runs, so a callback finds its own entry, such as
        // "1005/2" for device and channel, at the back of opened.
        opened.push_back(std::string(step.deviceId) + "/" + std::to_string(step.channel));
        if (onStep)
            onStep(step);
    }
    void ShowMessageByIndex(int number) override { messages.push_back(number); }

    int selected = 0;
    bool enlarged = false;
    std::function<int(POINT)> paneAt;
    std::function<void(const tagTaskStep&)> onStep;
    std::vector<std::string> opened;
    std::vector<int> messages;
};

class PanelHost {
public:
    PanelHost()
    {
        // The callback holds a pointer to this host, so it has to be withdrawn before the host
        // goes.
        InstallSkinServices(SkinServices{[this](const CString& name) { return SkinBitmap(name); }, nullptr});
        // The favourites and history pages' templates, with their icons from the program folder.
        RegisterFavoritePageResources();
        for (UINT id : {220u, 223u, 224u, 226u, 228u, 1005u, 1006u, 1007u, 1008u, 1011u, 1019u, 1028u})
            RegisterImageResource(RT_ICON, id, ProgramFile("res/icons/" + std::to_string(id) + ".ico"));
        icons.Create(16, 16, ILC_COLOR32 | ILC_MASK, 1, 1);
        // The position in kTreeIconIds is the image index the tree uses, so ids that occur twice
        // are loaded twice: 1005 fills both index 0 and index 34.
        for (UINT id : kTreeIconIds) {
            auto icon = static_cast<HICON>(LoadImageW(nullptr, ProgramFile("res/icons/" + std::to_string(id) + ".ico").c_str(),
                                                      IMAGE_ICON, 16, 16, LR_LOADFROMFILE));
            // A missing icon keeps its place in the list, as the application's list does.
            if (icon == nullptr || icons.Add(icon) < 0)
                icons.SetImageCount(static_cast<UINT>(icons.GetImageCount() + 1));
            // The image list keeps its own copy of the picture, so the loaded handle is released
            // here.
            if (icon != nullptr)
                DestroyIcon(icon);
        }
        SetDeviceTreeColourReader(&ReadColour);
        SetDeviceTreeImageList(&icons);
    }

    ~PanelHost()
    {
        // The panel has no window if CreatePanel was never called or failed early; otherwise it
        // goes before its parent frame.
        if (panel.GetSafeHwnd() != nullptr)
            panel.DestroyWindow();
        // Detached first, so that the CWnd no longer refers to the frame when DestroyWindow ends
        // it.
        parent.Detach();
        if (frame != nullptr)
            DestroyWindow(frame);
        // Withdrawn after the windows are gone and before the bitmaps are deleted, so no paint can
        // ask for a skin in between.
        InstallSkinServices(SkinServices{});
        SetDeviceTreeColourReader(nullptr);
        SetDeviceTreeImageList(nullptr);
        for (auto& [name, bitmap] : bitmaps)
            if (bitmap != nullptr)
                DeleteObject(bitmap);
        if (!shots.empty())
            std::filesystem::remove_all(shots);
    }

    // The docked panel of a 768-pixel screen at the main view's top left, shown.
    bool CreatePanel()
    {
        // On failure the frame stays in the member and the destructor cleans it up.
        frame = CreateWindowExW(0, WC_STATIC, L"Main view", WS_POPUP | WS_VISIBLE, 0, 0, 400, 600, nullptr, nullptr,
                                nullptr, nullptr);
        parent.Attach(frame);
        if (!panel.Create(&parent))
            return false;
        panel.SetLiveView(&view, &view, &view);
        panel.ResizePanel(0);
        // Comes after ResizePanel, so the panel ends at 167 by 500 whatever size that call chose.
        panel.MoveWindow(0, 0, 167, 500);
        panel.ShowWindow(SW_SHOW);
        return true;
    }

    HWND TreeWindow() { return panel.Tree().GetSafeHwnd(); }

    int ItemImage(HTREEITEM item)
    {
        int image = -1;
        int selected = -1;
        panel.Tree().GetItemImage(item, image, selected);
        return image;
    }

    std::wstring SelectedText() { return panel.Tree().GetItemText(panel.Tree().GetSelectedItem()).GetString(); }

    // As the program's message loop does: keys reach the panel's PreTranslateMessage first.
    void PumpAsTheProgram()
    {
        MSG msg;
        // The limit of 100 messages keeps one that posts itself again from holding the test here
        // for ever.
        for (int round = 0; round < 100 && PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE); ++round) {
            if (!AfxPreTranslateMessage(&msg)) {
                TranslateMessage(&msg);
                DispatchMessageW(&msg);
            }
        }
        ui.Pump();
    }

    // The picture goes where the variable names, else into a folder of the test's own that goes
    // with the host.
    std::string ScreenshotPath(const char* variable, const char* fileName)
    {
        // A set variable gives the whole file path, and fileName is then not used.
        if (const char* path = std::getenv(variable))
            return path;
        if (shots.empty()) {
            const auto* test = ::testing::UnitTest::GetInstance()->current_test_info();
            std::string name =
                "devices-" + std::to_string(::getpid()) + "-" + test->test_suite_name() + "-" + test->name();
            // Names of parameterised tests contain slashes, which would otherwise turn into
            // subfolders.
            std::replace(name.begin(), name.end(), '/', '-');
            shots = std::filesystem::temp_directory_path() / name;
            std::filesystem::create_directories(shots);
        }
        return (shots / fileName).string();
    }

    vela::automation::Session ui;
    std::filesystem::path shots;
    // The view and the icons are declared before the panel: members are destroyed in reverse
    // order, so both outlive it.
    RecordingLiveView view;
    CImageList icons;
    HWND frame = nullptr;
    CWnd parent;
    CDeviceTreeDlg panel;

private:
    HBITMAP SkinBitmap(const CString& key)
    {
        const std::wstring name = key.GetString();
        auto it = bitmaps.find(name);
        if (it != bitmaps.end())
            return it->second;
        auto bitmap = static_cast<HBITMAP>(LoadImageW(
            nullptr, ProgramFile("bmp/" + std::string(name.begin(), name.end())).c_str(), IMAGE_BITMAP, 0, 0,
            LR_LOADFROMFILE));
        // A failed load is stored as null too, so a missing file is tried once. The map owns the
        // handles; callers share them and must not delete them.
        bitmaps[name] = bitmap;
        return bitmap;
    }

    // Section "MainWindow" of the program's colour file, "red,green,blue".
    static bool ReadColour(const wchar_t* key, COLORREF& colour)
    {
        wchar_t text[64] = {};
        GetPrivateProfileStringW(L"MainWindow", key, L"", text, 64, ProgramFile("BackColorConfig.ini").c_str());
        int red = 0, green = 0, blue = 0;
        // Text that does not give three numbers returns false and leaves colour untouched;
        // "255,128,0" gives RGB(255, 128, 0).
        if (swscanf(text, L"%d,%d,%d", &red, &green, &blue) != 3)
            return false;
        colour = RGB(red, green, blue);
        return true;
    }

    std::map<std::wstring, HBITMAP> bitmaps;
};
