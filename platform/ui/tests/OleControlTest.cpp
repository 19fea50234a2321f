// ActiveX hosting: a control registered by class id, called through a CWnd wrapper with every
// argument and result kind, its events reaching a dialog's event sink map on the GUI thread,
// creation from a dialog template, and control files registered through DllRegisterServer.

#include "WindowTestSupport.h"

#include "automation/Automation.h"
#include "mfc/Dialog.h"
#include "mfc/GdiObjects.h"
#include "mfc/OleControl.h"
#include "win/Library.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

using vela::automation::Session;

namespace {

constexpr CLSID kGaugeClsid = {0x7F3E2B11, 0x0C4D, 0x4E5A, {0x8B, 0x19, 0x3A, 0x5C, 0x77, 0x02, 0xD1, 0x4E}};
// The same class id as kGaugeClsid in text form. The struct registers the control and this text
// names it in the dialog template, so the two must change together or the dialog can't find its
// gauge.
constexpr const wchar_t* kGaugeClsidText = L"{7F3E2B11-0C4D-4E5A-8B19-3A5C7702D14E}";
constexpr CLSID kLampClsid = {0x2A9C4E10, 0x5B7D, 0x4C3E, {0x9F, 0x21, 0x6D, 0x0A, 0x44, 0x8B, 0xC2, 0x17}};
constexpr int kOleDialogId = 9301;
constexpr int kGaugeId = 1132;
constexpr int kLampId = 1133;

// Raised in the Gauge constructor and lowered in its destructor, so a test can see whether a
// control object went away with its window.
std::atomic<int> gaugesAlive{0};

// A test control whose methods take and give every kind the hosts use.
class Gauge final : public IOleControl {
public:
    // Keeps the event sink and creates the window with this object as its creation parameter,
    // which Proc picks up. If the window can't be made, window stays null and CreateGauge drops
    // the object; the count still balances because the destructor runs.
    explicit Gauge(const OleControlCreate& c) : events(c.events)
    {
        // A static local runs the registration once, on the first gauge, since registering the
        // same class name again would fail.
        static const bool registered = [] {
            WNDCLASSEXW wc{};
            wc.cbSize = sizeof wc;
            wc.lpfnWndProc = &Gauge::Proc;
            wc.lpszClassName = L"VelaTestGauge";
            return RegisterClassExW(&wc) != 0;
        }();
        (void)registered;
        // The rectangle gives edges, so width and height are differences. For a child window the
        // menu argument carries the control id, which is how GetDlgItem finds the gauge later.
        window = CreateWindowExW(0, L"VelaTestGauge", c.windowName, c.style, c.rect.left, c.rect.top,
            c.rect.right - c.rect.left, c.rect.bottom - c.rect.top, c.parent,
            reinterpret_cast<HMENU>(static_cast<INT_PTR>(c.id)), nullptr, this);
        ++gaugesAlive;
    }
    ~Gauge() override { --gaugesAlive; }
    HWND GetWindow() const override { return window; }
    // Records the calling thread, then looks the id up in a map built on the first call and shared
    // by all gauges. Id 17 is entered twice, as a getter and as a setter, so the flags decide
    // which one runs.
    HRESULT Invoke(DISPID id, WORD flags, OleArgs args, VARIANT* result) override
    {
        callThread = GetCurrentThreadId();
        static const auto map = OleDispatchMap<Gauge>()
                                    .Method(10, &Gauge::Echo4)
                                    .Method(11, &Gauge::Echo2)
                                    .Method(12, &Gauge::Join)
                                    .Method(13, &Gauge::Negate)
                                    .Method(14, &Gauge::Swap)
                                    .Method(15, &Gauge::Answer)
                                    .Method(16, &Gauge::Colour)
                                    .Get(17, &Gauge::GetCaption)
                                    .Put(17, &Gauge::SetCaption)
                                    .Method(18, &Gauge::FireAll)
                                    .Method(19, &Gauge::FireFromThread)
                                    .Method(20, &Gauge::Nothing);
        return map.Invoke(*this, id, flags, args, result);
    }

    DWORD callThread = 0;
    // What firing a by-reference event from the worker returned. It starts as S_OK so that a
    // refusal is visible.
    HRESULT threadedByRef = S_OK;
    // The key value after the handler had its chance to change it: 0x70 goes out and 0x71 is
    // expected back.
    LONG keyAnswer = 0;

private:
    LONG Echo4(LONG v) { return v * 2; }
    SHORT Echo2(SHORT v) { return static_cast<SHORT>(-v); }
    std::wstring Join(LPCTSTR text, LONG count) { return std::wstring(text) + L"#" + std::to_wstring(count); }
    BOOL Negate(BOOL on) { return on ? FALSE : TRUE; }
    // The two values differ in width, so the old LONG is saved first and narrowed on the way into
    // the SHORT. With 5 and -9 the caller ends up with -9 and 5.
    void Swap(LONG* a, SHORT* b)
    {
        const LONG old = *a;
        *a = *b;
        *b = static_cast<SHORT>(old);
    }
    // Both arguments are read and then replaced. A null BSTR counts as empty text, and the new
    // text is built in a temporary before SysReAllocString frees the old string. VARIANT_TRUE is
    // -1, not 1, so the flag is written with the VARIANT constants.
    void Answer(BSTR* text, VARIANT_BOOL* flag)
    {
        SysReAllocString(text, (std::wstring(*text ? *text : L"") + L"!").c_str());
        *flag = *flag ? VARIANT_FALSE : VARIANT_TRUE;
    }
    // Clears the top byte, so 0xFF102030 comes back as 0x102030. The set high bit in the input
    // also shows that an unsigned value passes through whole.
    ULONG Colour(ULONG rgb) { return rgb & 0x00FFFFFF; }
    std::wstring GetCaption() const { return caption; }
    void SetCaption(LPCTSTR text) { caption = text; }
    // Fires one event for each handler signature that OnRight, OnKey, OnGesture and OnText have.
    // Each type string must list the arguments after it in the same order.
    void FireAll()
    {
        OleFireEvent(events, 1, VTS_I4 VTS_I4 VTS_I4, 3, 40, 50);
        LONG key = 0x70;
        // Passes the address of a local, so the handler must have finished before this call
        // returns; keyAnswer is read from it straight after.
        OleFireEvent(events, 8, VTS_PI4 VTS_I4, &key, 2);
        keyAnswer = key;
        OleFireEvent(events, 9, VTS_I4 VTS_I2 VTS_I2, 1, static_cast<short>(21), static_cast<short>(5));
        OleFireEvent(events, 5, VTS_BSTR VTS_PI1, L"Camera 1", "dev-7");
    }
    // Fires one event by value and one by reference from a second thread. The calling thread is
    // blocked in join meanwhile, so an event that waited for that thread would deadlock: the first
    // has to be posted and the second refused. After the join threadedByRef can be read without a
    // lock.
    void FireFromThread()
    {
        std::thread worker([this] {
            OleFireEvent(events, 2, VTS_I4 VTS_BSTR, 77, L"from worker");
            LONG answer = 0;
            threadedByRef = OleFireEvent(events, 8, VTS_PI4 VTS_I4, &answer, 0);
        });
        worker.join();
    }
    void Nothing() {}

    // WM_NCCREATE stores the object pointer from the creation parameter in the window's user data.
    // A message that comes earlier finds null there and goes to the default handling, hence the
    // check on self before the click event is fired.
    static LRESULT CALLBACK Proc(HWND hwnd, UINT message, WPARAM wParam, LPARAM lParam)
    {
        if (message == WM_NCCREATE)
            SetWindowLongPtrW(hwnd, GWLP_USERDATA,
                reinterpret_cast<LONG_PTR>(reinterpret_cast<CREATESTRUCTW*>(lParam)->lpCreateParams));
        auto* self = reinterpret_cast<Gauge*>(GetWindowLongPtrW(hwnd, GWLP_USERDATA));
        if (self && message == WM_LBUTTONDOWN) {
            OleFireEvent(self->events, DISPID_CLICK, VTS_NONE);
            return 0;
        }
        return DefWindowProcW(hwnd, message, wParam, lParam);
    }

    // Borrowed from the creation data; the gauge uses it to fire events and never frees it.
    IOleEventSink* events = nullptr;
    HWND window = nullptr;
    std::wstring caption;
};

// The factory given to OleRegisterControl. It returns null when the window could not be made, so a
// control without a window is never handed out.
std::unique_ptr<IOleControl> CreateGauge(const OleControlCreate& c)
{
    auto gauge = std::make_unique<Gauge>(c);
    if (!gauge->GetWindow())
        return nullptr;
    return gauge;
}

// The host's wrapper, written as the class wizard writes them: typed methods over InvokeHelper.
class CGaugeCtrl : public CWnd {
public:
    long Echo4(long value)
    {
        // Starts with bits set above the low 32. Where long has 64 bits, a store of only 32 would
        // leave those bits behind, and the caller's check for -42 would fail.
        long result = 0x5555555555;
        // The VTS names are string literals, so one can initialise a byte array, and several
        // written side by side join into one type string.
        static BYTE parms[] = VTS_I4;
        InvokeHelper(10, DISPATCH_METHOD, VT_I4, &result, parms, value);
        return result;
    }
    // The cast to void* hides the variable's type, which leaves VT_I4 as the only word on how much
    // to write. The result is therefore a 32-bit LONG, not a long.
    LONG Echo4Untyped(LONG value)
    {
        LONG result;
        InvokeHelper(10, DISPATCH_METHOD, VT_I4, (void*)&result, VTS_I4, value);
        return result;
    }
    short Echo2(short value)
    {
        short result;
        InvokeHelper(11, DISPATCH_METHOD, VT_I2, (void*)&result, VTS_I2, value);
        return result;
    }
    CString Join(LPCTSTR text, long count)
    {
        CString result;
        InvokeHelper(12, DISPATCH_METHOD, VT_BSTR, (void*)&result, VTS_BSTR VTS_I4, text, count);
        return result;
    }
    BOOL Negate(BOOL on)
    {
        BOOL result;
        InvokeHelper(13, DISPATCH_METHOD, VT_BOOL, (void*)&result, VTS_BOOL, on);
        return result;
    }
    // The wrapper's long may be wider than the control's LONG, so the value coming back has to
    // fill the whole variable, sign included, for -9 to read as -9.
    void Swap(long* a, short* b) { InvokeHelper(14, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_PI4 VTS_PI2, a, b); }
    // The caller holds a CString and a BOOL while the control works on a BSTR and a VARIANT_BOOL,
    // so both are converted on the way in and again on the way back.
    void Answer(CString* text, BOOL* flag) { InvokeHelper(15, DISPATCH_METHOD, VT_EMPTY, NULL, VTS_PBSTR VTS_PBOOL, text, flag); }
    unsigned long Colour(unsigned long rgb)
    {
        unsigned long result;
        InvokeHelper(16, DISPATCH_METHOD, VT_UI4, &result, VTS_UI4, rgb);
        return result;
    }
    // Shares id 17 with SetCaption; reading and writing reach different methods of the control
    // through the flags of the call.
    CString GetCaption()
    {
        CString result;
        GetProperty(17, VT_BSTR, (void*)&result);
        return result;
    }
    void SetCaption(LPCTSTR text) { SetProperty(17, VT_BSTR, text); }
    void FireAll() { InvokeHelper(18, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE); }
    void FireFromThread() { InvokeHelper(19, DISPATCH_METHOD, VT_EMPTY, nullptr, VTS_NONE); }
    // The cast is unchecked, so use it only on a wrapper whose control was made from kGaugeClsid.
    // Tests use it to look at what the control itself recorded.
    Gauge* Control() const { return static_cast<Gauge*>(GetControlUnknown()); }
};

// Holds what the dialog's handlers received. The pane and the lamp level start at -1, so a real 0
// would not look like an event that never came; threaded starts at 0 and a test waits for it to
// change.
struct Fired {
    int clicks = 0;
    long right[3] = {};
    long keyPane = -1;
    long gesture[3] = {};
    std::wstring text;
    std::string narrow;
    long threaded = 0;
    std::wstring threadedText;
    DWORD threadedOn = 0;
    long lampLevel = -1;
};

class CGaugeDlg : public CDialog {
public:
    CGaugeDlg() : CDialog(static_cast<UINT>(kOleDialogId)) {}
    CGaugeCtrl gauge;
    Fired fired;

protected:
    void DoDataExchange(CDataExchange* dx) override
    {
        CDialog::DoDataExchange(dx);
        // Ties the wrapper to the control window the template created under kGaugeId. Until the
        // dialog has been created and this exchange has run, gauge has no window to call through.
        DDX_Control(dx, kGaugeId, gauge);
    }
    void OnClick() { ++fired.clicks; }
    void OnRight(long pane, long x, long y)
    {
        fired.right[0] = pane;
        fired.right[1] = x;
        fired.right[2] = y;
    }
    // The pointer leads back to the control's variable, so adding one turns the 0x70 it sent into
    // 0x71 on its side.
    void OnKey(long* key, long pane)
    {
        fired.keyPane = pane;
        *key = *key + 1;
    }
    void OnGesture(long pane, short operation, short speed)
    {
        fired.gesture[0] = pane;
        fired.gesture[1] = operation;
        fired.gesture[2] = speed;
    }
    void OnText(LPCTSTR text, LPCSTR device)
    {
        fired.text = text;
        fired.narrow = device;
    }
    void OnThreaded(long value, LPCTSTR text)
    {
        fired.threaded = value;
        fired.threadedText = text;
        // Notes the thread the handler runs on, to be compared with the test's own thread.
        fired.threadedOn = GetCurrentThreadId();
    }
    void OnLamp(long level) { fired.lampLevel = level; }
    DECLARE_EVENTSINK_MAP()
};

// Each entry pairs a control id and an event id with a handler, and its type string must match
// that handler's parameters. Event 1 appears twice, told apart by the control id: the gauge's goes
// to OnRight and the lamp's to OnLamp.
BEGIN_EVENTSINK_MAP(CGaugeDlg, CDialog)
    ON_EVENT(CGaugeDlg, kGaugeId, DISPID_CLICK, CGaugeDlg::OnClick, VTS_NONE)
    ON_EVENT(CGaugeDlg, kGaugeId, 1, CGaugeDlg::OnRight, VTS_I4 VTS_I4 VTS_I4)
    ON_EVENT(CGaugeDlg, kGaugeId, 8, CGaugeDlg::OnKey, VTS_PI4 VTS_I4)
    ON_EVENT(CGaugeDlg, kGaugeId, 9, CGaugeDlg::OnGesture, VTS_I4 VTS_I2 VTS_I2)
    ON_EVENT(CGaugeDlg, kGaugeId, 5, CGaugeDlg::OnText, VTS_BSTR VTS_PI1)
    ON_EVENT(CGaugeDlg, kGaugeId, 2, CGaugeDlg::OnThreaded, VTS_I4 VTS_BSTR)
    ON_EVENT(CGaugeDlg, kLampId, 1, CGaugeDlg::OnLamp, VTS_I4)
END_EVENTSINK_MAP()

class OleControlTest : public ::testing::Test {
protected:
    // Readies OLE and control hosting, then registers the gauge class before any dialog is created
    // from the template that names it. It runs for each test, so registering the same class again
    // must also give S_OK.
    void SetUp() override
    {
        PlatformClock::SetVirtual(0, 1000);
        ASSERT_TRUE(AfxOleInit());
        AfxEnableControlContainer();
        ASSERT_EQ(OleRegisterControl(kGaugeClsid, &CreateGauge), S_OK);
        DialogTemplate t;
        t.id = kOleDialogId;
        t.caption = L"Gauge Host";
        t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU;
        t.cx = 320;
        t.cy = 200;
        // The window class field holds a class id in braces, which makes this item a hosted
        // control instead of an ordinary window.
        t.items.push_back(DialogItemTemplate{kGaugeClsidText, kGaugeId, L"", 10, 10, 200, 120, WS_VISIBLE, 0});
        t.items.push_back(DialogItemTemplate{L"Button", IDOK, L"OK", 230, 160, 80, 26, WS_VISIBLE | WS_TABSTOP, 0});
        RegisterDialogTemplate(t);
    }
    // Removes windows left over when an assertion ends a test early, and puts the clock back to
    // real time so that later tests don't run on the virtual one.
    void TearDown() override
    {
        testsupport::DestroyAllTopLevel();
        PlatformClock::SetReal();
    }
};

} // namespace

TEST_F(OleControlTest, WrapperCallsTheControlWithEveryArgumentAndResultKind)
{
    CGaugeDlg dlg;
    ASSERT_TRUE(dlg.Create(kOleDialogId));
    CGaugeCtrl& g = dlg.gauge;
    ASSERT_NE(g.Control(), nullptr);

    EXPECT_EQ(g.Echo4(-21), -42); // a 64-bit long receives the sign, not stale upper bits
    // 200000 does not fit in 16 bits, so a result cut to a short would show.
    EXPECT_EQ(g.Echo4Untyped(100000), 200000);
    EXPECT_EQ(g.Echo2(7), -7);
    EXPECT_EQ(g.Join(L"pane", 3), CString(L"pane#3"));
    EXPECT_EQ(g.Negate(TRUE), FALSE);
    EXPECT_EQ(g.Negate(FALSE), TRUE);
    EXPECT_EQ(g.Colour(0xFF102030), 0x102030u);

    long a = 5;
    short b = -9;
    g.Swap(&a, &b);
    EXPECT_EQ(a, -9);
    EXPECT_EQ(b, 5);

    CString text = L"hello";
    BOOL flag = TRUE;
    g.Answer(&text, &flag);
    EXPECT_EQ(text, CString(L"hello!"));
    EXPECT_EQ(flag, FALSE);

    g.SetCaption(L"Lobby");
    EXPECT_EQ(g.GetCaption(), CString(L"Lobby"));
    // The last result belongs to CWnd as a whole, not to one wrapper, so this speaks for the
    // latest call, the caption read.
    EXPECT_EQ(CWnd::GetLastInvokeResult(), S_OK);
}

TEST_F(OleControlTest, FailedCallsReportTheirCauseAndReadAsZero)
{
    CGaugeDlg dlg;
    ASSERT_TRUE(dlg.Create(kOleDialogId));
    // Never attached to a window, so there is no control to ask.
    CGaugeCtrl unattached;
    struct Case {
        const char* name;
        CWnd* target;
        DISPID dispid;
        bool textForNumber;
        bool extraArgument;
        HRESULT expected;
    } cases[] = {
        {"no control behind the wrapper", &unattached, 10, false, false, E_NOINTERFACE},
        {"unknown dispatch id", &dlg.gauge, 99, false, false, DISP_E_MEMBERNOTFOUND},
        {"text where a number is wanted", &dlg.gauge, 10, true, false, DISP_E_TYPEMISMATCH},
        {"argument count differs from the type string", &dlg.gauge, 10, false, true, DISP_E_BADPARAMCOUNT},
    };
    for (const Case& c : cases) {
        // A value no case expects, so reading 0 afterwards proves that the failed call wrote to
        // the result.
        LONG result = 1234;
        if (c.textForNumber)
            c.target->InvokeHelper(c.dispid, DISPATCH_METHOD, VT_I4, &result, VTS_I4, L"seven");
        else if (c.extraArgument)
            c.target->InvokeHelper(c.dispid, DISPATCH_METHOD, VT_I4, &result, VTS_I4, 1, 2);
        else
            c.target->InvokeHelper(c.dispid, DISPATCH_METHOD, VT_I4, &result, VTS_I4, 1);
        EXPECT_EQ(CWnd::GetLastInvokeResult(), c.expected) << c.name;
        EXPECT_EQ(result, 0) << c.name;
    }
    // A method called with too few arguments by the control's own count.
    LONG result = 1;
    // Here the type string and the arguments agree on none, so the refusal comes from Echo4
    // wanting one value, unlike the table's last case.
    dlg.gauge.InvokeHelper(10, DISPATCH_METHOD, VT_I4, &result, VTS_NONE);
    EXPECT_EQ(CWnd::GetLastInvokeResult(), DISP_E_BADPARAMCOUNT);
}

TEST_F(OleControlTest, EventsReachTheDialogSinkMapWithTheHandlersTypes)
{
    CGaugeDlg dlg;
    ASSERT_TRUE(dlg.Create(kOleDialogId));
    dlg.ShowWindow(SW_SHOW);
    Session ui;
    ui.Pump();

    // The click arrives as WM_LBUTTONDOWN in Gauge::Proc, which fires DISPID_CLICK to the dialog's
    // sink.
    ui.Click(dlg.gauge.m_hWnd);
    ui.Pump();
    EXPECT_EQ(dlg.fired.clicks, 1);

    // No pump follows: events fired on the GUI thread run their handlers before the call returns.
    dlg.gauge.FireAll();
    EXPECT_EQ(dlg.fired.right[0], 3);
    EXPECT_EQ(dlg.fired.right[1], 40);
    EXPECT_EQ(dlg.fired.right[2], 50);
    EXPECT_EQ(dlg.fired.keyPane, 2);
    EXPECT_EQ(dlg.gauge.Control()->keyAnswer, 0x71) << "the handler's answer goes back to the control";
    EXPECT_EQ(dlg.fired.gesture[1], 21);
    EXPECT_EQ(dlg.fired.gesture[2], 5);
    EXPECT_EQ(dlg.fired.text, L"Camera 1");
    EXPECT_EQ(dlg.fired.narrow, "dev-7");
}

TEST_F(OleControlTest, EventFiredOnAnotherThreadArrivesOnTheGuiThread)
{
    CGaugeDlg dlg;
    ASSERT_TRUE(dlg.Create(kOleDialogId));
    // Returns after the worker has ended, yet the event still waits in this thread's queue because
    // nothing has pumped it.
    dlg.gauge.FireFromThread();
    EXPECT_EQ(dlg.fired.threaded, 0) << "posted, not handled on the worker";
    // An answer by reference can't be brought back by a posted event, so that kind is refused and
    // not queued.
    EXPECT_EQ(dlg.gauge.Control()->threadedByRef, RPC_E_WRONG_THREAD);
    Session ui;
    ASSERT_TRUE(ui.PumpUntil([&] { return dlg.fired.threaded != 0; }, 100));
    EXPECT_EQ(dlg.fired.threaded, 77);
    EXPECT_EQ(dlg.fired.threadedText, L"from worker");
    EXPECT_EQ(dlg.fired.threadedOn, GetCurrentThreadId());
}

TEST_F(OleControlTest, CallFromAWorkerThreadRunsOnTheControlsThread)
{
    CGaugeDlg dlg;
    ASSERT_TRUE(dlg.Create(kOleDialogId));
    // Set after answer is written, and read by the loop below to know that the call has returned.
    std::atomic<bool> done{false};
    long answer = 0;
    HWND host = dlg.m_hWnd;
    std::thread worker([&] {
        answer = dlg.gauge.Echo4(8);
        done = true;
        // Wakes the GUI thread. Without a message GetMessageW could go on waiting after done is
        // set, and the loop would never look at it again.
        PostMessageW(host, WM_NULL, 0, 0);
    });
    // GetMessage answers the worker's call while it waits, and returns on the worker's post.
    MSG msg;
    // Keeps taking messages until the worker's call is over. Joining first would hang, because the
    // call needs this thread to run the control's method.
    while (!done && GetMessageW(&msg, nullptr, 0, 0) > 0)
        DispatchMessageW(&msg);
    worker.join();
    EXPECT_EQ(answer, 16);
    EXPECT_EQ(dlg.gauge.Control()->callThread, GetCurrentThreadId());
}

TEST_F(OleControlTest, ControlGoesWithItsWindow)
{
    // Compared as a difference, so gauges alive before the test don't matter.
    const int before = gaugesAlive;
    HWND window = nullptr;
    {
        CGaugeDlg dlg;
        ASSERT_TRUE(dlg.Create(kOleDialogId));
        // Kept outside the dialog's scope so that the old handle can still be looked up after the
        // window is gone.
        window = dlg.gauge.m_hWnd;
        EXPECT_EQ(gaugesAlive, before + 1);
        EXPECT_NE(OleGetControl(window), nullptr);
        dlg.DestroyWindow();
    }
    EXPECT_EQ(gaugesAlive, before);
    EXPECT_EQ(OleGetControl(window), nullptr);
}

TEST_F(OleControlTest, CreateControlByClassIdAndUnknownClassesFailCleanly)
{
    CGaugeDlg dlg;
    ASSERT_TRUE(dlg.Create(kOleDialogId));
    CGaugeCtrl second;
    // Made in code instead of from the template, with an id of its own, 2001, that GetDlgItem must
    // find among the dialog's children.
    ASSERT_TRUE(second.CreateControl(kGaugeClsid, L"", WS_VISIBLE, CRect(0, 150, 100, 190), &dlg, 2001));
    EXPECT_EQ(second.Echo2(3), -3);
    EXPECT_EQ(::GetDlgItem(dlg.m_hWnd, 2001), second.m_hWnd);

    CGaugeCtrl unknown;
    const CLSID other = {0x1, 0x2, 0x3, {4, 5, 6, 7, 8, 9, 10, 11}};
    EXPECT_FALSE(unknown.CreateControl(other, L"", WS_VISIBLE, CRect(0, 0, 10, 10), &dlg, 2002));
    EXPECT_EQ(unknown.m_hWnd, nullptr);
    // Fails one step earlier than the case above: the text is not a class id at all, whereas the
    // other id is well formed but unregistered.
    EXPECT_FALSE(unknown.CreateControl(L"{not a class id}", L"", WS_VISIBLE, CRect(0, 0, 10, 10), &dlg, 2003));

    // A dialog whose template names an unregistered control is not made, as on Windows.
    DialogTemplate t;
    t.id = kOleDialogId + 1;
    t.style = WS_POPUP;
    t.cx = 100;
    t.cy = 100;
    t.items.push_back(DialogItemTemplate{L"{00000001-0002-0003-0405-060708090A0B}", 5, L"", 0, 0, 50, 50, WS_VISIBLE, 0});
    RegisterDialogTemplate(t);
    // One item that can't be created fails the whole dialog, so the result is null and not a
    // dialog with a gap in it.
    EXPECT_EQ(CreateDialogParamW(nullptr, MAKEINTRESOURCE(kOleDialogId + 1), nullptr, nullptr, 0), nullptr);
}

TEST_F(OleControlTest, ControlFilesRegisterThroughTheirExport)
{
    const std::string folder = VELA_TEST_OCX_DIR;
    // The file without the entry stays unregistered; the host can tell it from the missing export.
    HMODULE none = LoadLibraryA((folder + "/NoRegister.ocx").c_str());
    ASSERT_NE(none, nullptr) << LastLibraryLoadError();
    EXPECT_EQ(GetProcAddress(none, "DllRegisterServer"), nullptr);
    FreeLibrary(none);

    // The lamp must be unknown at first, or the check after registerServer would prove nothing.
    // Unregistering it at the end keeps this true when the test is repeated in one process.
    ASSERT_FALSE(OleIsControlRegistered(kLampClsid));
    HMODULE lamp = LoadLibraryA((folder + "/TestLamp.ocx").c_str());
    ASSERT_NE(lamp, nullptr) << LastLibraryLoadError();
    auto registerServer = reinterpret_cast<DLLREGISTERSERVER>(GetProcAddress(lamp, "DllRegisterServer"));
    ASSERT_NE(registerServer, nullptr);
    // The export returns an HRESULT, where any value not below zero is success.
    ASSERT_GE(registerServer(), 0);
    EXPECT_TRUE(OleIsControlRegistered(kLampClsid));

    CGaugeDlg dlg;
    ASSERT_TRUE(dlg.Create(kOleDialogId));
    dlg.ShowWindow(SW_SHOW);
    CWnd wrapper;
    // The text spells kLampClsid. Creating it under kLampId is what routes its event to OnLamp,
    // and a plain CWnd will do because the calls below give the dispatch ids directly.
    ASSERT_TRUE(wrapper.CreateControl(L"{2A9C4E10-5B7D-4C3E-9F21-6D0A448BC217}", L"", WS_VISIBLE,
        CRect(220, 10, 300, 60), &dlg, kLampId));
    BOOL accepted = FALSE;
    wrapper.InvokeHelper(1, DISPATCH_METHOD, VT_BOOL, (void*)&accepted, VTS_I4, 64);
    EXPECT_TRUE(accepted);
    LONG level = 0;
    wrapper.GetProperty(2, VT_I4, &level);
    EXPECT_EQ(level, 64);
    // The control's window lives in this program's window system.
    CString className;
    wrapper.InvokeHelper(3, DISPATCH_METHOD, VT_BSTR, (void*)&className, VTS_NONE);
    EXPECT_EQ(className, CString(L"VelaTestLamp"));
    wchar_t hostView[64] = {};
    // Asks from the host's side for the class name the control has just reported about itself;
    // both must name the same window.
    GetClassNameW(wrapper.m_hWnd, hostView, 64);
    EXPECT_STREQ(hostView, L"VelaTestLamp");
    EXPECT_TRUE(::IsChild(dlg.m_hWnd, wrapper.m_hWnd));

    Session ui;
    ui.Pump();
    // The click makes the lamp fire its event 1 with the level set above, 64.
    ui.Click(wrapper.m_hWnd);
    ui.Pump();
    EXPECT_EQ(dlg.fired.lampLevel, 64);
    wrapper.DestroyWindow();
    OleUnregisterControl(kLampClsid);
}

TEST(OleVariant, ClassIdTextsRoundTripAndMalformedOnesAreRefused)
{
    CLSID id{};
    ASSERT_EQ(CLSIDFromString(L"{56405723-8e20-404c-b2da-3cfe65d9d1a3}", &id), S_OK);
    // 38 characters, which are 32 digits, 4 dashes and 2 braces, plus the closing null. One less
    // and StringFromGUID2 returns 0.
    wchar_t text[39];
    ASSERT_EQ(StringFromGUID2(id, text, 39), 39);
    EXPECT_STREQ(text, L"{56405723-8E20-404C-B2DA-3CFE65D9D1A3}");
    EXPECT_EQ(StringFromGUID2(id, text, 38), 0);
    // Each text breaks one rule: empty, no closing brace, no braces, a missing dash, a letter that
    // is not a hex digit, something after the brace, and a last group that is too short.
    for (const wchar_t* bad : {L"", L"{56405723-8E20-404C-B2DA-3CFE65D9D1A3", L"56405723-8E20-404C-B2DA-3CFE65D9D1A3",
             L"{56405723-8E20-404C-B2DA3CFE65D9D1A3}", L"{5640572G-8E20-404C-B2DA-3CFE65D9D1A3}",
             L"{56405723-8E20-404C-B2DA-3CFE65D9D1A3}x", L"{56405723-8E20-404C-B2DA-3CFE65D9}"}) {
        // Starts as a known id, so the check below shows that a refused text leaves the output
        // alone.
        CLSID out = kGaugeClsid;
        EXPECT_EQ(CLSIDFromString(bad, &out), CO_E_CLASSSTRING) << std::wstring(bad).size();
        EXPECT_TRUE(IsEqualCLSID(out, kGaugeClsid));
    }
}

TEST(OleVariant, ConversionsKeepValuesOrReportOverflow)
{
    // 70000 is beyond the 32767 a short can hold, so it overflows. A -1 going to unsigned keeps
    // its bits and becomes 4294967295. True is stored as -1, so a 1 put in as VT_BOOL reads back
    // as -1, and any nonzero number becomes -1 too.
    struct Case {
        VARTYPE from;
        long double value;
        VARTYPE to;
        HRESULT expected;
        long double result;
    } cases[] = {
        {VT_I4, 70000, VT_I2, DISP_E_OVERFLOW, 0},
        {VT_I4, -5, VT_I2, S_OK, -5},
        {VT_I2, -1, VT_UI4, S_OK, 4294967295.0L}, // a colour in a signed variable
        {VT_BOOL, 1, VT_I4, S_OK, -1},
        {VT_I4, 2, VT_BOOL, S_OK, -1},
        {VT_R8, 2.75, VT_I4, S_OK, 2},
    };
    for (const Case& c : cases) {
        VARIANT in;
        VariantInit(&in);
        ASSERT_EQ(vela::ole::SetNumber(in, c.from, c.value), S_OK);
        VARIANT out;
        VariantInit(&out);
        EXPECT_EQ(VariantChangeType(&out, &in, 0, c.to), c.expected) << c.from << "->" << c.to;
        long double got = 0;
        if (SUCCEEDED(c.expected)) {
            ASSERT_TRUE(vela::ole::GetNumber(out, got));
            EXPECT_EQ(got, c.result) << c.from << "->" << c.to;
        }
    }
    VARIANT text;
    VariantInit(&text);
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(L"42");
    VARIANT number;
    VariantInit(&number);
    EXPECT_EQ(VariantChangeType(&number, &text, 0, VT_I4), S_OK);
    EXPECT_EQ(number.lVal, 42);
    // The source text must outlive the conversion unchanged, since the result went to a separate
    // variant.
    EXPECT_EQ(SysStringLen(text.bstrVal), 2u);
    VariantClear(&text);
    // VariantClear freed the string and left the variant empty, so the type has to be set again
    // before the new string goes in.
    text.vt = VT_BSTR;
    text.bstrVal = SysAllocString(L"4x");
    EXPECT_EQ(VariantChangeType(&number, &text, 0, VT_I4), DISP_E_TYPEMISMATCH);
    VariantClear(&text);
}
