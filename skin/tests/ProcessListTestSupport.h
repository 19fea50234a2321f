/*
 * Gives tests a parent window that logs a process list's messages, and a list subclass that opens
 * its records for reading. A test puts the list under ListOwner, acts on it, then compares
 * reports, or Messages() when only the order of the message numbers matters. InspectableList looks
 * records up by row and answers null where a row has none.
 */
#pragma once
// A dialog stand-in that owns a process list and writes down every report it gets, in order.

#include "ProcessListCtrl.h"
#include "SkinMessages.h"
#include "SkinWindowTestSupport.h"

#include <cstdlib>
#include <filesystem>
#include <string>
#include <vector>

struct ListReport {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool operator==(const ListReport&) const = default;
};

class ListOwner : public HostWindow {
public:
    ListOwner(int width, int height) : HostWindow(width, height) {}

    std::vector<ListReport> reports;
    LRESULT checkAnswer = 0; // the answer to WM_PLIST_CHECK_QUERY

    std::vector<UINT> Messages() const
    {
        std::vector<UINT> messages;
        for (const auto& r : reports)
            messages.push_back(r.message);
        return messages;
    }

protected:
    LRESULT WindowProc(UINT message, WPARAM wParam, LPARAM lParam) override
    {
        // Takes WM_USER + 301 to WM_USER + 560 and ends them here, so HostWindow sees none of
        // them; WM_USER + 300 itself passes on to HostWindow unrecorded.
        if ((message >= WM_USER + 300 && message <= WM_USER + 560) && message != WM_USER + 300) {
            reports.push_back({message, wParam, lParam});
            return message == WM_PLIST_CHECK_QUERY ? checkAnswer : 0;
        }
        return HostWindow::WindowProc(message, wParam, lParam);
    }
};

// Gives the tests a look at the list's records.
class InspectableList : public CProcessListCtrl {
public:
    // The pointer leads into the list's own record, so read it before the list adds or drops
    // records.
    const tagProgressCell* Progress(int row) const
    {
        for (const auto& cell : progressCells)
            if (cell.row == row)
                return &cell;
        return nullptr;
    }
    const tagCheckCells* Check(int row) const
    {
        for (const auto& cell : checkCells)
            if (cell.row == row)
                return &cell;
        return nullptr;
    }
    const tagCellControls* Controls(int row) const
    {
        for (const auto& cell : controlCells)
            if (cell.row == row)
                return &cell;
        return nullptr;
    }
    const tagRowStyle* Style(int row) const
    {
        auto it = rowStyles.find(row);
        return it == rowStyles.end() ? nullptr : &it->second;
    }
    std::size_t ProgressCount() const { return progressCells.size(); }
    std::size_t CheckCount() const { return checkCells.size(); }
    std::size_t ControlCount() const { return controlCells.size(); }
    std::size_t StyleCount() const { return rowStyles.size(); }
};

// Where the screenshots of the controls go: VELA_SCREENSHOT_DIR, else the working directory.
inline std::string ScreenshotPath(const std::string& name)
{
    const char* dir = std::getenv("VELA_SCREENSHOT_DIR");
    // A variable that is set but empty counts as unset, so the path falls back to ".".
    return (std::filesystem::path(dir && *dir ? dir : ".") / name).string();
}
