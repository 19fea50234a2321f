/*
 * Gives each control test a fresh parent window, a virtual clock and an automation session. The
 * handlers append what the parent receives to two lists, in order of arrival. A test makes a
 * control with Create, drives it through the session, then compares the codes recorded for that
 * control's id. Clear drops what creation or an earlier step left, so a later check sees only its
 * own step.
 */
#pragma once
// A parent window for control tests: it records the WM_COMMAND and WM_NOTIFY it receives and
// can answer custom-draw and owner-draw requests.

#include "WindowTestSupport.h"

#include "automation/Automation.h"
#include "user/Input.h"
#include "automation/ControlAutomation.h"
#include "win/Controls.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <functional>
#include <vector>

namespace controltest {

struct Command {
    int id;
    WORD code;
};

struct Notice {
    UINT_PTR id;
    UINT code;
};

class ControlsTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        testsupport::Reset();
        PlatformClock::SetVirtual(0, 1000);
        // WM_COMMAND packs both values into wParam: 0x03000064 gives id 100 and code 0x0300. The
        // id is thus cut to 16 bits, so a control made with id -1 is recorded as 65535. The lambda
        // captures the fixture and must not outlive it.
        testsupport::Handlers()[WM_COMMAND] = [this](HWND, WPARAM w, LPARAM) {
            commands.push_back(Command{LOWORD(w), HIWORD(w)});
            return LRESULT{0};
        };
        testsupport::Handlers()[WM_NOTIFY] = [this](HWND, WPARAM, LPARAM l) {
            auto* header = reinterpret_cast<NMHDR*>(l);
            notices.push_back(Notice{header->idFrom, header->code});
            // The notice is recorded first, so a callback already finds its own entry in the list.
            // Its result becomes the answer to the control; without a callback that is 0, which
            // for custom draw means default drawing.
            return onNotify ? onNotify(header) : LRESULT{0};
        };
        parent = CreateWindowExW(0, testsupport::RecordingClass(), L"Controls", WS_OVERLAPPEDWINDOW | WS_VISIBLE,
            50, 50, 640, 480, nullptr, nullptr, nullptr, nullptr);
        ui.Pump();
    }

    void TearDown() override
    {
        testsupport::Reset();
        testsupport::DestroyAllTopLevel();
        PlatformClock::SetReal();
    }

    HWND Create(const wchar_t* cls, const wchar_t* text, DWORD style, int x, int y, int w, int h, int id,
        DWORD exStyle = 0)
    {
        HWND hwnd = CreateWindowExW(exStyle, cls, text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(id)), nullptr, nullptr);
        ui.Pump();
        return hwnd;
    }

    std::vector<WORD> CommandsOf(int id) const
    {
        std::vector<WORD> out;
        for (const auto& c : commands)
            if (c.id == id)
                out.push_back(c.code);
        return out;
    }

    std::vector<UINT> NoticesOf(int id) const
    {
        std::vector<UINT> out;
        for (const auto& n : notices)
            if (n.id == static_cast<UINT_PTR>(id))
                out.push_back(n.code);
        return out;
    }

    void Clear()
    {
        commands.clear();
        notices.clear();
    }

    vela::automation::Session ui;
    HWND parent = nullptr;
    std::vector<Command> commands;
    std::vector<Notice> notices;
    std::function<LRESULT(NMHDR*)> onNotify;
};

// Adds a run of text in its colour at the end of a rich edit, as a log window does.
inline void AppendColoured(HWND richEdit, const wchar_t* text, COLORREF colour)
{
    const LRESULT length = SendMessageW(richEdit, WM_GETTEXTLENGTH, 0, 0);
    // Equal start and end leave an empty selection at the end, so the colour applies to the text
    // inserted next and not to what is there.
    SendMessageW(richEdit, EM_SETSEL, static_cast<WPARAM>(length), length);
    CHARFORMATW cf{};
    cf.cbSize = sizeof cf;
    cf.dwMask = CFM_COLOR;
    cf.crTextColor = colour;
    SendMessageW(richEdit, EM_SETCHARFORMAT, SCF_SELECTION, reinterpret_cast<LPARAM>(&cf));
    SendMessageW(richEdit, EM_REPLACESEL, FALSE, reinterpret_cast<LPARAM>(text));
}

} // namespace controltest
