/*
 * Shows queued notices in a small window that a thread of its own creates, serves and destroys.
 * AddText puts a notice in the queue, Start launches the thread, and each pass of the loop in Run
 * moves at most one notice into the rich edit and handles messages, until a close or the stop
 * event ends it. Notices still queued then wait for the next Start. The queue and the place are
 * shared under queueLock, the window handle and running count as atomics. The thread handle and
 * the owner have no lock, so Start and Stop belong on one thread.
 */
#include "MsgBar.h"

#include "win/Files.h"
#include "win/Process.h"
#include "win/Sync.h"
#include "win/Text.h"
#include "win/Threads.h"
#include "win/Time.h"

#include <utility>

namespace {

// One pass of the bar thread at most this long apart, so the close and the queue are serviced
// while no message arrives.
constexpr DWORD kPassMs = 25;

void CollapseDoubledBackslashes(std::wstring& text)
{
    // The position stays on the backslash that is kept, so a longer run is met again and shrinks
    // to a single one: four become one, not two.
    std::size_t at = 0;
    while ((at = text.find(L"\\\\", at)) != std::wstring::npos)
        text.erase(at, 1);
}

// Cut at a character boundary: never between the halves of a surrogate pair.
std::wstring CutNotice(LPCWSTR text)
{
    std::wstring notice = text != nullptr ? text : L"";
    if (notice.size() > static_cast<std::size_t>(kMsgBarTextMax)) {
        std::size_t length = kMsgBarTextMax;
        // With a high surrogate as the 255th unit, its partner would be cut off, so the notice
        // ends after 254.
        if (notice[length - 1] >= 0xD800 && notice[length - 1] <= 0xDBFF)
            --length;
        notice.resize(length);
    }
    return notice;
}

}  // namespace

std::wstring FindPicturePath(std::wstring text, std::wstring pictureFolder)
{
    CollapseDoubledBackslashes(text);
    CollapseDoubledBackslashes(pictureFolder);
    // An empty folder would match at every position of the text.
    if (pictureFolder.empty())
        return {};
    std::size_t at = text.rfind(pictureFolder);
    // Earlier mentions are tried when the last one gives no usable path. In "D:\Pics\a.bmp saved
    // in D:\Pics" the second mention has no ".bmp" after it, so the first one supplies
    // D:\Pics\a.bmp.
    while (at != std::wstring::npos) {
        // The search starts behind the folder, so a ".bmp" within the folder's own name does not
        // end the path.
        const std::size_t bmp = text.find(L".bmp", at + pictureFolder.size());
        if (bmp != std::wstring::npos) {
            std::wstring path = text.substr(at, bmp + 4 - at);
            // A path never runs over a line, and never climbs out of the picture folder.
            const bool oneLine = path.find_first_of(L"\r\n") == std::wstring::npos;
            const bool climbs = path.find(L"\\..") != std::wstring::npos || path.find(L"/..") != std::wstring::npos;
            if (oneLine && !climbs)
                return path;
        }
        // At 0, the subtraction below would wrap to the largest position and find the same mention
        // again without end.
        if (at == 0)
            break;
        at = text.rfind(pictureFolder, at - 1);
    }
    return {};
}

BEGIN_MESSAGE_MAP(CMsgBarRichEditCtrl, CRichEditCtrl)
    ON_WM_LBUTTONDOWN()
END_MESSAGE_MAP()

void CMsgBarRichEditCtrl::OnLButtonDown(UINT flags, CPoint point)
{
    if (bar != nullptr && bar->readOnly == L"0") {
        CString text;
        GetWindowText(text);
        const std::wstring folder = bar->pictureFolder.GetString();
        // The folder must exist; it is not made the current directory, which the storage watch
        // reads its settings from.
        const DWORD attributes = folder.empty() ? INVALID_FILE_ATTRIBUTES : GetFileAttributesW(folder.c_str());
        if (attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0) {
            const std::wstring path = FindPicturePath(text.GetString(), folder);
            if (!path.empty()) {
                const std::wstring command = L"explorer /n,/select, " + path;
                // WinExec takes narrow text. This first call only measures, terminating zero
                // included because the length is given as -1; the second one converts.
                const int size = WideCharToMultiByte(CP_ACP, 0, command.c_str(), -1, nullptr, 0, nullptr, nullptr);
                std::string narrow(size > 0 ? size : 1, '\0');
                WideCharToMultiByte(CP_ACP, 0, command.c_str(), -1, narrow.data(), size, nullptr, nullptr);
                WinExec(narrow.c_str(), SW_SHOWNORMAL);
            }
        }
    }
    // Any click closes the bar, whether or not a picture was found. The close only posts a quit,
    // so the control still exists for the base class call below.
    if (bar != nullptr)
        if (HWND dialog = bar->BarDialog())
            ::SendMessage(dialog, WM_MSG_BAR_CLOSE, 0, 0);
    CRichEditCtrl::OnLButtonDown(flags, point);
}

CMsgBar::CMsgBar()
{
    richEdit.bar = this;
    // A manual-reset event: once set it stays set until Start resets it.
    stopEvent = CreateEventW(nullptr, TRUE, FALSE, nullptr);
}

CMsgBar::~CMsgBar()
{
    // The thread uses this object's members and the event, so it must have ended before either
    // goes away.
    Stop();
    CloseHandle(stopEvent);
}

void CMsgBar::Stop()
{
    if (barThread != nullptr) {
        SetEvent(stopEvent);
        // Messages the bar thread sends to this thread are answered while it ends.
        while (MsgWaitForMultipleObjects(1, &barThread, FALSE, INFINITE, QS_SENDMESSAGE) != WAIT_OBJECT_0) {
            MSG message;
            // Peeking delivers the waiting sent messages and leaves posted ones in the queue.
            // Without it, a bar thread blocked in a send to this thread could never finish.
            PeekMessageW(&message, nullptr, 0, 0, PM_NOREMOVE);
        }
        CloseHandle(barThread);
        barThread = nullptr;
    }
}

void CMsgBar::AddText(COLORREF color, LPCWSTR text)
{
    Notice notice{color, CutNotice(text)};
    std::lock_guard<std::mutex> hold(queueLock);
    notices.push_back(std::move(notice));
}

// A bar that closed by itself leaves its thread handle behind; it is closed here before Start
// overwrites it.
void CMsgBar::JoinEndedThread()
{
    if (barThread == nullptr)
        return;
    // The thread lowers the count as its last step; what is left of it ends at once.
    WaitForSingleObject(barThread, INFINITE);
    CloseHandle(barThread);
    barThread = nullptr;
}

void CMsgBar::Start(HWND ownerWindow)
{
    if (threadCount.load() != 0)
        return;
    JoinEndedThread();
    owner = ownerWindow;
    // Stop leaves the event set, and a new thread would then leave in its first pass.
    ResetEvent(stopEvent);
    // Raised before the thread exists: raised afterwards, it could overwrite the zero of a thread
    // that ended quickly, and the bar would count as running for good.
    threadCount = 1;
    barThread = CreateThread(nullptr, 0, &CMsgBar::ThreadProc, this, 0, nullptr);
    if (barThread == nullptr)
        threadCount = 0;
}

void CMsgBar::Close()
{
    if (HWND dialog = barDialog.load())
        ::PostMessage(dialog, WM_MSG_BAR_CLOSE, 0, 0);
}

void CMsgBar::SetPlace(const RECT& clientPlace)
{
    std::lock_guard<std::mutex> hold(queueLock);
    place = clientPlace;
}

RECT CMsgBar::GetBarRect() const
{
    RECT client{};
    ::GetClientRect(owner, &client);
    std::optional<RECT> own;
    {
        std::lock_guard<std::mutex> hold(queueLock);
        own = place;
    }
    // In a client area of 800 x 600 the default is left 5, top 525, right 210, bottom 600.
    const RECT inside = own ? *own : RECT{client.left + 5, client.bottom - 75, client.left + 210, client.bottom};
    POINT topLeft{inside.left, inside.top};
    POINT bottomRight{inside.right, inside.bottom};
    ::ClientToScreen(owner, &topLeft);
    ::ClientToScreen(owner, &bottomRight);
    return RECT{topLeft.x, topLeft.y, bottomRight.x, bottomRight.y};
}

bool CMsgBar::IsOwnerVisibleAt(int x, int y) const
{
    // The probe lies 5 pixels left of and above the bar's corner, outside the bar, so the bar does
    // not hide its owner from the test. The walk up the parents then accepts a hit on any child of
    // the owner.
    HWND window = ::WindowFromPoint(POINT{x - 5, y - 5});
    for (int depth = 0; window != nullptr && depth < 64; ++depth) {
        if (window == owner)
            return true;
        window = ::GetAncestor(window, GA_PARENT);
    }
    return false;
}

void CMsgBar::Place(HWND dialog)
{
    const RECT rect = GetBarRect();
    // The loop in Run hides a bar whose owner is covered but does not show it again; that takes a
    // call of Reposition.
    const UINT show = IsOwnerVisibleAt(rect.left, rect.top) ? SWP_SHOWWINDOW : SWP_HIDEWINDOW;
    ::SetWindowPos(dialog, nullptr, rect.left, rect.top, rect.right - rect.left, rect.bottom - rect.top,
                   SWP_NOZORDER | SWP_NOACTIVATE | show);
}

void CMsgBar::Reposition()
{
    if (HWND dialog = barDialog.load())
        Place(dialog);
}

DWORD CMsgBar::ThreadProc(LPVOID parameter)
{
    static_cast<CMsgBar*>(parameter)->Run();
    return 0;
}

INT_PTR CMsgBar::MsgBarDlgProc(HWND dialog, UINT message, WPARAM, LPARAM)
{
    switch (message) {
    case WM_SIZE: {
        RECT client{};
        ::GetClientRect(dialog, &client);
        if (HWND edit = ::GetDlgItem(dialog, IDC_MSG_BAR_TEXT))
            ::MoveWindow(edit, 0, 0, client.right, client.bottom, TRUE);
        return TRUE;
    }
    // The procedure runs on the thread that created the dialog, so the quit reaches the loop in
    // Run, whichever thread sent the close.
    case WM_MSG_BAR_CLOSE:
        ::PostQuitMessage(18);
        return TRUE;
    case WM_SHOWWINDOW:
    case WM_INITDIALOG:
    case WM_COMMAND:
    case WM_SYSCOMMAND:
        // The bar never closes through its own commands.
        return TRUE;
    default:
        return FALSE;
    }
}

void CMsgBar::Run()
{
    HWND dialog = ::CreateDialogParamW(nullptr, MAKEINTRESOURCEW(IDD_MSG_BAR), owner, &CMsgBar::MsgBarDlgProc, 0);
    if (dialog != nullptr) {
        RECT client{};
        ::GetClientRect(dialog, &client);
        richEdit.Create(WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_AUTOVSCROLL | ES_READONLY | ES_WANTRETURN,
                        client, CWnd::FromHandle(dialog), IDC_MSG_BAR_TEXT);
        richEdit.SendMessage(WM_SETFONT, reinterpret_cast<WPARAM>(::GetStockObject(DEFAULT_GUI_FONT)), FALSE);
        richEdit.SetBackgroundColor(FALSE, kMsgBarBackColor);
        // Published only once the edit exists, so other threads do not meet a half-built bar.
        barDialog = dialog;
        Place(dialog);
        lastTextTime = GetTickCount();
        bool quit = false;
        while (!quit) {
            const RECT rect = GetBarRect();
            if (!IsOwnerVisibleAt(rect.left, rect.top))
                ::SetWindowPos(dialog, nullptr, 0, 0, 0, 0,
                               SWP_NOMOVE | SWP_NOSIZE | SWP_NOZORDER | SWP_NOACTIVATE | SWP_HIDEWINDOW);
            // The unsigned difference stays right when the tick count wraps: from 0xFFFFFF00 to
            // 0x00000100 it gives 512 ms.
            if (GetTickCount() - lastTextTime.load() > kMsgBarCloseMs)
                ::SendMessage(dialog, WM_MSG_BAR_CLOSE, 0, 0);
            Notice notice;
            bool taken = false;
            {
                // The lock covers only the removal; the slower append runs without it, so AddText
                // callers are not held up.
                std::lock_guard<std::mutex> hold(queueLock);
                if (!notices.empty()) {
                    notice = std::move(notices.front());
                    notices.pop_front();
                    taken = true;
                }
            }
            if (taken)
                AppendText(notice.color, notice.text);
            // Only the stop event gives this result. An arriving message or the end of the wait
            // goes on to the message loop.
            if (MsgWaitForMultipleObjects(1, &stopEvent, FALSE, kPassMs, QS_ALLINPUT) == WAIT_OBJECT_0)
                break;
            MSG message;
            while (::PeekMessageW(&message, nullptr, 0, 0, PM_REMOVE)) {
                if (message.message == WM_QUIT) {
                    quit = true;
                    break;
                }
                ::TranslateMessage(&message);
                ::DispatchMessageW(&message);
            }
        }
        // Withdrawn before the window is destroyed, so that Close and Reposition stop using the
        // handle.
        barDialog = nullptr;
        ::DestroyWindow(dialog);
    }
    // Also reached when the dialog could not be created, so a later Start can try again.
    threadCount = 0;
}

void CMsgBar::AppendText(COLORREF color, const std::wstring& text)
{
    lastTextTime = GetTickCount();
    if (richEdit.GetSafeHwnd() == nullptr)
        return;
    const long end = richEdit.GetTextLength();
    // The empty selection at the end makes the format apply to the new text alone; earlier notices
    // keep their colours.
    richEdit.SetSel(end, end);
    CHARFORMAT2 format{};
    format.cbSize = sizeof format;
    format.dwMask = CFM_COLOR | CFM_BACKCOLOR | CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    // With the mask above, zero switches bold, italic, underline and strikeout off, and the
    // automatic colours too, so the two colours given below take effect.
    format.dwEffects = 0;
    format.crTextColor = color;
    format.crBackColor = kMsgBarBackColor;
    richEdit.SetSelectionCharFormat(format);
    richEdit.ReplaceSel((text + L"\r\n").c_str());
    richEdit.PostMessage(WM_VSCROLL, SB_BOTTOM, 0);
}
