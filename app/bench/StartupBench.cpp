// The program's start-up as its user meets it: the built OVS200 started as a process in a fresh
// program folder, timed to a painted login dialog and, after the login, to a painted main window;
// headless (the pictures --screenshots writes mark the paints) and, when Xvfb is there, on an X
// server (the windows as the server shows them). Beside it, one full-screen memcpy in the same run.

#include "automation/XServer.h"
#ifdef VELA_HAVE_XDRIVE
#include "automation/XDrive.h"
#endif

#include <benchmark/benchmark.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <sys/prctl.h>
#include <sys/wait.h>
#include <thread>
#include <unistd.h>
#include <vector>

namespace {

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

const fs::path kProgram = fs::path(VELA_PROGRAM_DIR);

void CopyTree(const fs::path& from, const fs::path& to)
{
    if (!fs::exists(from))
        return;
    fs::create_directories(to);
    fs::copy(from, to, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
}

// A fresh program folder, as the tests make one. siteLatency false: the demonstration site
// answers the login at once (it waits 300 ms by default, as a remote server would), so that
// the figure is the program's own.
fs::path Install(bool siteLatency = true)
{
    const fs::path root = fs::temp_directory_path() / ("ovs200-startup-" + std::to_string(::getpid()));
    fs::remove_all(root);
    CopyTree(fs::path(VELA_SOURCE_DIR) / "dist", root);
    fs::copy_file(kProgram / "OVS200", root / "OVS200");
    for (const auto& entry : fs::directory_iterator(kProgram))
        if (entry.path().extension() == ".so")
            fs::copy_file(entry.path(), root / entry.path().filename());
    for (const char* generated : {"Interface", "bmp", "res", "Icon", "ocx", "LoginWait"})
        CopyTree(kProgram / generated, root / generated);
    if (!siteLatency) {
        const fs::path site = root / "admin" / "Simulator.ini";
        std::ifstream in(site);
        std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        in.close();
        const auto at = text.find("LoginDelay=");
        if (at != std::string::npos)
            text.replace(at, text.find('\n', at) - at, "LoginDelay=0");
        std::ofstream(site) << text;
    }
    return root;
}

pid_t Launch(const fs::path& folder, const std::vector<std::string>& arguments, const std::string& display)
{
    const pid_t child = ::fork();
    if (child == 0) {
        ::prctl(PR_SET_PDEATHSIG, SIGKILL);  // never outlives a killed test
        if (::chdir(folder.c_str()) != 0)
            ::_exit(126);
        if (display.empty()) {
            ::setenv("VELA_UI_BACKEND", "headless", 1);
        } else {
            ::setenv("DISPLAY", display.c_str(), 1);
            ::unsetenv("VELA_UI_BACKEND");
        }
        std::vector<std::string> all{(folder / "OVS200").string()};
        all.insert(all.end(), arguments.begin(), arguments.end());
        std::vector<char*> argv;
        for (std::string& a : all)
            argv.push_back(a.data());
        argv.push_back(nullptr);
        ::execv(argv[0], argv.data());
        ::_exit(127);
    }
    return child;
}

bool WaitFor(const std::function<bool()>& done, double seconds)
{
    const auto deadline = Clock::now() + std::chrono::duration<double>(seconds);
    while (Clock::now() < deadline) {
        if (done())
            return true;
        std::this_thread::sleep_for(std::chrono::microseconds(500));
    }
    return false;
}

double Seconds(Clock::time_point from, Clock::time_point to)
{
    return std::chrono::duration<double>(to - from).count();
}

void BM_FullScreenMemcpy(benchmark::State& state)
{
    std::vector<std::uint32_t> a(1920 * 1080, 1), b(1920 * 1080);
    for (auto _ : state) {
        std::memcpy(b.data(), a.data(), a.size() * 4);
        benchmark::DoNotOptimize(b.data());
    }
}
BENCHMARK(BM_FullScreenMemcpy)->Unit(benchmark::kMicrosecond);

// range(0): 1 = the site's login latency as shipped, 0 = none.
void BM_StartHeadless(benchmark::State& state)
{
    if (!fs::exists(kProgram / "OVS200")) {
        state.SkipWithError("OVS200 is not built");
        return;
    }
    double toLogin = 0, toMain = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = Install(state.range(0) != 0);
        const fs::path shots = folder / "shots";
        fs::create_directories(shots);
        state.ResumeTiming();
        const auto start = Clock::now();
        const pid_t child =
            Launch(folder, {"--screenshots", shots.string(), "--login", "admin:admin", "--exit-after-login"}, "");
        WaitFor([&] { return fs::exists(shots / "login.png"); }, 60);
        const auto login = Clock::now();
        WaitFor([&] { return fs::exists(shots / "mainframe.png"); }, 60);
        const auto main = Clock::now();
        int status = 0;
        ::waitpid(child, &status, 0);
        state.PauseTiming();
        toLogin += Seconds(start, login);
        toMain += Seconds(login, main);
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    state.counters["exec_to_login_ms"] = toLogin * 1000 / static_cast<double>(state.iterations());
    state.counters["login_to_main_ms"] = toMain * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartHeadless)->Arg(1)->Arg(0)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

#ifdef VELA_HAVE_XDRIVE
// On Xvfb, as a person meets it: from the start to the login dialog shown with its labels drawn;
// then, the site answering at once, a person's user name and password typed a moment after the
// dialog shows, and from their Enter to the main window shown with its clock drawn.
void BM_StartOnXvfb(benchmark::State& state)
{
    if (!fs::exists(kProgram / "OVS200") || !vela::automation::XvfbServer::Available()) {
        state.SkipWithError("OVS200 is not built or Xvfb is not installed");
        return;
    }
    vela::automation::XvfbServer server;
    vela::automation::XDrive drive;
    if (!server.Start(1920, 1080) || !drive.Open(server.Display())) {
        state.SkipWithError("Xvfb did not start");
        return;
    }
    auto shown = [&](int width, int height, RECT& rect) {
        for (const auto& w : drive.Windows("OVS200"))
            if (w.viewable && w.rect.right - w.rect.left == width && w.rect.bottom - w.rect.top == height) {
                rect = w.rect;
                return true;
            }
        return false;
    };
    // The area holds more than one colour: something is drawn in it.
    auto drawn = [&](const RECT& area) {
        const auto picture = drive.Grab(area);
        for (std::uint32_t p : picture.pixels)
            if (p != picture.pixels.front())
                return true;
        return false;
    };
    // Waits for a window of that size shown with something drawn in the area (window
    // coordinates), and gives its place on the screen.
    auto shownDrawn = [&](int width, int height, const RECT& area) {
        RECT at{};
        WaitFor(
            [&] {
                return shown(width, height, at) &&
                       drawn(RECT{at.left + area.left, at.top + area.top, at.left + area.right, at.top + area.bottom});
            },
            60);
        return at;
    };
    auto click = [&](const RECT& window, int x, int y) { drive.Click(window.left + x, window.top + y); };
    double toLogin = 0, toMain = 0;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = Install(false);
        state.ResumeTiming();
        const auto start = Clock::now();
        const pid_t child = Launch(folder, {}, server.Display());
        // Shown, and "ServerIP:" drawn.
        const RECT login = shownDrawn(356, 233, RECT{12, 88, 80, 106});
        toLogin += Seconds(start, Clock::now());
        state.PauseTiming();
        // A person reads the dialog before typing; by then the start has gone on behind it.
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        click(login, 150, 125);
        drive.Key("End");
        for (int i = 0; i < 12; ++i)
            drive.Key("BackSpace");
        drive.Type("admin");
        click(login, 166, 152);
        drive.Type("admin");
        state.ResumeTiming();
        const auto enter = Clock::now();
        drive.Key("Return");
        // Shown, and its clock drawn.
        shownDrawn(1024, 768, RECT{870, 736, 1005, 756});
        toMain += Seconds(enter, Clock::now());
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        state.PauseTiming();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    state.counters["exec_to_login_shown_ms"] = toLogin * 1000 / static_cast<double>(state.iterations());
    state.counters["login_to_main_shown_ms"] = toMain * 1000 / static_cast<double>(state.iterations());
}
BENCHMARK(BM_StartOnXvfb)->Iterations(3)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
