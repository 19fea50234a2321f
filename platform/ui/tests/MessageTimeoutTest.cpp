// SendMessageTimeout across threads on the virtual clock: the time-out, a late answer dropped
// without touching the caller's memory, a message withdrawn before it was taken, and the
// SMTO_BLOCK and SMTO_ABORTIFHUNG flags.

#include "WindowTestSupport.h"

#include "win/Files.h"
#include "win/LastError.h"
#include "win/Sync.h"
#include "win/Threads.h"
#include "win/Time.h"

#include <gtest/gtest.h>

#include <atomic>
#include <cstring>
#include <array>
#include <memory>

namespace {

// Checks SendMessageTimeoutW between threads on a virtual clock, so that time-outs fall on exact
// milliseconds. The fixture runs a receiver window on a thread of its own, and SlowProc can hold
// that thread inside a message until g_release is set. Each send runs on a further thread, which
// stores what it got in an Outcome and leaves the test thread free to move time on. g_release
// resets only by hand and is never reset, so once a test has set it, later blocking messages are
// answered at once.
constexpr UINT kBlockUntilReleased = WM_USER + 10; // answers 42 once `release` is set
constexpr UINT kCounted = WM_USER + 11;            // counts and answers 7
constexpr UINT kAskBack = WM_USER + 12;            // sends kAnswerBack to the window in wParam
constexpr UINT kAnswerBack = WM_USER + 13;

HANDLE g_release = nullptr;
// Raised on the receiver's thread and read by the test.
std::atomic<int> g_counted{0};

// Runs on whichever thread created the window: the receiver's, and in the SMTO_BLOCK test also the
// sender's own window.
LRESULT SlowProc(HWND h, UINT m, WPARAM w, LPARAM l)
{
    switch (m) {
    case kBlockUntilReleased:
        WaitForSingleObject(g_release, INFINITE);
        return 42;
    case kCounted:
        ++g_counted;
        return 7;
    case kAskBack:
        // The receiver is stuck here until the asking window answers. With the 5 that kAnswerBack
        // returns, the result is 6.
        return SendMessageW(reinterpret_cast<HWND>(w), kAnswerBack, 0, 0) + 1;
    case kAnswerBack:
        return 5;
    case WM_GETTEXT: {
        WaitForSingleObject(g_release, INFINITE);
        auto* out = reinterpret_cast<wchar_t*>(l);
        const wchar_t late[] = L"late";
        // Leaves room for the closing null: a size of 3 copies 2 characters, "la", and a size of 0
        // copies none and writes nothing.
        const std::size_t n = std::min<std::size_t>(w ? w - 1 : 0, 4);
        std::copy_n(late, n, out);
        if (w)
            out[n] = 0;
        return static_cast<LRESULT>(n);
    }
    case WM_DESTROY:
        PostQuitMessage(0);
        return 0;
    default:
        return DefWindowProcW(h, m, w, l);
    }
}

const wchar_t* SlowClass()
{
    static const bool registered = [] {
        WNDCLASSW wc{};
        wc.lpfnWndProc = &SlowProc;
        wc.lpszClassName = L"TestSlowReceiver";
        return RegisterClassW(&wc) != 0;
    }();
    (void)registered;
    return L"TestSlowReceiver";
}

// What a sending thread saw. Kept by the test, so a late write into it would show.
struct Outcome {
    // Set after the other fields, so once it reads true they are complete.
    std::atomic<bool> done{false};
    LRESULT returned = -1;
    DWORD error = 0;
    // Starts at a value that no handler here returns, so a result that was never written can be
    // recognised.
    DWORD_PTR result = 0xBAD;
};

class MessageTimeoutTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        PlatformClock::SetVirtual(0, 1000);
        g_release = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        g_counted = 0;
        HANDLE ready = CreateEventW(nullptr, TRUE, FALSE, nullptr);
        // The window is created inside the thread because a window belongs to the thread that made
        // it, and only that thread can take its messages.
        receiverThread = PlatformCreateThread([this, ready]() -> DWORD {
            receiver = CreateWindowExW(0, SlowClass(), L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
            SetEvent(ready);
            MSG msg;
            while (GetMessageW(&msg, nullptr, 0, 0) > 0)
                DispatchMessageW(&msg);
            return 0;
        }, 0, 0, nullptr);
        // The receiver handle is a plain member written by the other thread; no test may use it
        // before this wait is over.
        ASSERT_EQ(WaitForSingleObject(ready, INFINITE), WAIT_OBJECT_0);
        CloseHandle(ready);
    }

    void TearDown() override
    {
        // The order matters. A receiver still held in SlowProc must be released first, or the
        // senders waiting for it would never end. Then the senders finish, and only then is the
        // receiver closed. The event goes last, when no thread can be waiting on it any more.
        SetEvent(g_release);
        for (HANDLE t : senders) {
            WaitForSingleObject(t, INFINITE);
            CloseHandle(t);
        }
        PostMessageW(receiver, WM_CLOSE, 0, 0);
        WaitForSingleObject(receiverThread, INFINITE);
        CloseHandle(receiverThread);
        CloseHandle(g_release);
        testsupport::DestroyAllTopLevel();
        PlatformClock::SetReal();
    }

    // SendMessageTimeout from a thread of its own, which then has gone as far as it can.
    std::shared_ptr<Outcome> SendFromThread(UINT message, WPARAM wParam, LPARAM lParam, UINT flags, UINT timeout)
    {
        // Shared with the thread, which may still be waiting for its answer when the test body has
        // returned and dropped its own reference.
        auto outcome = std::make_shared<Outcome>();
        HWND target = receiver;
        senders.push_back(PlatformCreateThread([=]() -> DWORD {
            DWORD_PTR result = 0xBAD;
            SetLastError(0);
            const LRESULT r = SendMessageTimeoutW(target, message, wParam, lParam, flags, timeout, &result);
            outcome->error = GetLastError();
            outcome->returned = r;
            outcome->result = result;
            outcome->done = true;
            return 0;
        }, 0, 0, nullptr));
        PlatformClock::Settle();
        return outcome;
    }

    static void Advance(ULONGLONG ms)
    {
        // Settling after the step lets a thread that the new time has woken finish before the test
        // looks at its outcome.
        PlatformClock::Advance(ms);
        PlatformClock::Settle();
    }

    HANDLE receiverThread = nullptr;
    HWND receiver = nullptr;
    std::vector<HANDLE> senders;
};

} // namespace

TEST_F(MessageTimeoutTest, NoAnswerInTimeGivesZeroWithErrorTimeoutAndTheLateAnswerIsDropped)
{
    auto sent = SendFromThread(kBlockUntilReleased, 0, 0, SMTO_NORMAL, 100);
    EXPECT_FALSE(sent->done);
    // One millisecond short of the limit of 100, so the sender must still be waiting; the next
    // step reaches it.
    Advance(99);
    EXPECT_FALSE(sent->done);
    Advance(1);
    ASSERT_TRUE(sent->done);
    EXPECT_EQ(sent->returned, 0);
    EXPECT_EQ(sent->error, ERROR_TIMEOUT);
    EXPECT_EQ(sent->result, 0xBADu) << "the result is not written without an answer";
    // The receiver answers after all; nobody is there to take it.
    SetEvent(g_release);
    PlatformClock::Settle();
    EXPECT_EQ(sent->result, 0xBADu);

    // Answered in time, the result comes back.
    auto quick = SendFromThread(kBlockUntilReleased, 0, 0, SMTO_NORMAL, 100);
    // The event is still set, so the handler does not wait and no time has to pass.
    ASSERT_TRUE(quick->done);
    // The return value only says that an answer came; the answer itself, 42, is in the result.
    EXPECT_EQ(quick->returned, 1);
    EXPECT_EQ(quick->result, 42u);
}

TEST_F(MessageTimeoutTest, ALateTextAnswerNeverWritesIntoTheCallersBuffer)
{
    auto buffer = std::make_shared<std::array<wchar_t, 16>>();
    std::wcscpy(buffer->data(), L"untouched");
    // The buffer has room for all of "late", so a late write into it would replace the text and be
    // seen.
    auto sent = SendFromThread(WM_GETTEXT, buffer->size(), reinterpret_cast<LPARAM>(buffer->data()), SMTO_NORMAL, 50);
    Advance(50);
    ASSERT_TRUE(sent->done);
    EXPECT_EQ(sent->returned, 0);
    SetEvent(g_release);
    PlatformClock::Settle();
    EXPECT_STREQ(buffer->data(), L"untouched");

    // Shows that text does come back when the answer is in time; otherwise the check above would
    // also pass if text were never copied at all.
    auto again = SendFromThread(WM_GETTEXT, 3, reinterpret_cast<LPARAM>(buffer->data()), SMTO_NORMAL, 50);
    ASSERT_TRUE(again->done);
    EXPECT_EQ(again->returned, 1);
    EXPECT_EQ(again->result, 2u);
    EXPECT_STREQ(buffer->data(), L"la");
}

TEST_F(MessageTimeoutTest, AMessageNotYetTakenIsWithdrawnAtTheTimeOut)
{
    // The receiver is busy with a posted message and does not look at its queue.
    PostMessageW(receiver, kBlockUntilReleased, 0, 0);
    PlatformClock::Settle();
    auto sent = SendFromThread(kCounted, 0, 0, SMTO_NORMAL, 30);
    Advance(30);
    ASSERT_TRUE(sent->done);
    EXPECT_EQ(sent->error, ERROR_TIMEOUT);
    SetEvent(g_release);
    PlatformClock::Settle();
    EXPECT_EQ(g_counted, 0) << "the receiver never sees a withdrawn message";
    // The same message gets through once the receiver is free, so the count of 0 above was due to
    // the withdrawal.
    auto later = SendFromThread(kCounted, 0, 0, SMTO_NORMAL, 30);
    ASSERT_TRUE(later->done);
    EXPECT_EQ(later->result, 7u);
    EXPECT_EQ(g_counted, 1);
}

TEST_F(MessageTimeoutTest, BlockKeepsTheSenderFromAnsweringWhatIsSentToItMeanwhile)
{
    struct Case {
        UINT flags;
        bool answeredAtOnce;
    } cases[] = {{SMTO_NORMAL, true}, {SMTO_BLOCK, false}};
    for (const auto& c : cases) {
        auto window = std::make_shared<std::atomic<HWND>>(nullptr);
        auto wParam = std::make_shared<WPARAM>(0);
        auto outcome = std::make_shared<Outcome>();
        HWND target = receiver;
        senders.push_back(PlatformCreateThread([=]() -> DWORD {
            // The sender needs a window of its own for the receiver to send back to while the
            // sender waits.
            HWND own = CreateWindowExW(0, SlowClass(), L"", WS_POPUP, 0, 0, 1, 1, nullptr, nullptr, nullptr, nullptr);
            DWORD_PTR result = 0xBAD;
            // With SMTO_NORMAL the sender answers kAnswerBack during its wait and gets 6 without
            // any time passing. With SMTO_BLOCK it does not, so both threads wait for each other
            // until the 100 ms are over.
            const LRESULT r = SendMessageTimeoutW(target, kAskBack, reinterpret_cast<WPARAM>(own), 0, c.flags, 100, &result);
            outcome->error = GetLastError();
            outcome->returned = r;
            outcome->result = result;
            outcome->done = true;
            // Answers the receiver's send that SMTO_BLOCK left waiting, then goes.
            MSG msg;
            while (PeekMessageW(&msg, nullptr, 0, 0, PM_REMOVE))
                DispatchMessageW(&msg);
            // Must happen here, as only the thread that created the window can destroy it.
            DestroyWindow(own);
            return 0;
        }, 0, 0, nullptr));
        PlatformClock::Settle();
        EXPECT_EQ(outcome->done.load(), c.answeredAtOnce) << c.flags;
        if (c.answeredAtOnce) {
            EXPECT_EQ(outcome->result, 6u);
            continue;
        }
        Advance(100);
        ASSERT_TRUE(outcome->done);
        EXPECT_EQ(outcome->returned, 0);
        EXPECT_EQ(outcome->error, ERROR_TIMEOUT);
    }
}

TEST_F(MessageTimeoutTest, AbortIfHungGivesUpAtOnceOnAThreadThatStoppedLookingAtItsQueue)
{
    // Idle in GetMessage for long is not hung.
    Advance(6000);
    // The 6000 ms are past the five-second limit, but a thread waiting in GetMessageW counts as
    // looking at its queue.
    auto idle = SendFromThread(kCounted, 0, 0, SMTO_ABORTIFHUNG, 100);
    ASSERT_TRUE(idle->done);
    EXPECT_EQ(idle->returned, 1);

    PostMessageW(receiver, kBlockUntilReleased, 0, 0);
    PlatformClock::Settle();
    Advance(4999);
    auto notYet = SendFromThread(kCounted, 0, 0, SMTO_ABORTIFHUNG, 100000);
    EXPECT_FALSE(notYet->done) << "busy for less than five seconds is not hung";
    Advance(1);
    // The receiver has now been busy for 4999 + 1 = 5000 ms. With a time-out of 100000 ms, an
    // immediate return can only come from the hung check.
    auto hung = SendFromThread(kCounted, 0, 0, SMTO_ABORTIFHUNG, 100000);
    ASSERT_TRUE(hung->done);
    EXPECT_EQ(hung->returned, 0);
    EXPECT_EQ(hung->error, ERROR_TIMEOUT);
    // The same send without SMTO_ABORTIFHUNG keeps waiting, however long the receiver has been
    // stuck.
    auto patient = SendFromThread(kCounted, 0, 0, SMTO_NORMAL, 100000);
    EXPECT_FALSE(patient->done);
    SetEvent(g_release);
    PlatformClock::Settle();
    EXPECT_TRUE(notYet->done);
    EXPECT_TRUE(patient->done);
    EXPECT_EQ(patient->result, 7u);
}
