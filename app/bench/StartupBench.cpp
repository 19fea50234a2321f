// The program's start-up as its user meets it: the built OVS200 started as a process in a fresh
// program folder, timed to a painted login dialog and, after the login, to a painted main window;
// headless (the pictures --screenshots writes mark the paints) and, when Xvfb is there, on an X
// server (the windows as the server shows them). The reference, in the same run: the platform's
// sample dialog (SampleDialog of the program folder) started the same way, to its first paint.
// Also the large site of tools/sitegen (10,000 devices, 100,000 channels) against the demonstration
// site: the start, the peak memory per channel, and the share of a core the idle main window takes.

#include "automation/XServer.h"
#ifdef VELA_HAVE_XDRIVE
#include "automation/XDrive.h"
#endif

#include "SiteGenerator.h"
#include "SkinBitmaps.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <chrono>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <functional>
#include <string>
#include <sys/prctl.h>
#include <sys/resource.h>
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
fs::path Install(bool siteLatency = true, int devices = 0)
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
    if (devices > 0) {
        GeneratedSite large;
        large.devices = devices;
        large.channels = devices * 10;
        WriteGeneratedSite((root / "admin").string(), large);
    }
    return root;
}

pid_t Launch(const fs::path& folder, const std::vector<std::string>& arguments, const std::string& display,
             const char* program = "OVS200")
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
        std::vector<std::string> all{(folder / program).string()};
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

double Median(std::vector<double> values)
{
    if (values.empty())
        return 0;
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

// The median of the runs under the name, and their least and greatest beside it: one run of a
// start on a shared machine can take several times another.
void Spread(benchmark::State& state, const std::string& name, const std::vector<double>& values, double scale = 1)
{
    state.counters[name] = Median(values) * scale;
    if (values.empty())
        return;
    state.counters[name + "_min"] = *std::min_element(values.begin(), values.end()) * scale;
    state.counters[name + "_max"] = *std::max_element(values.begin(), values.end()) * scale;
}

// Each run's figure over the median of the reference's runs.
std::vector<double> Over(const std::vector<double>& values, double reference)
{
    std::vector<double> ratios;
    for (double value : values)
        ratios.push_back(reference > 0 ? value / reference : 0);
    return ratios;
}

// The reference: the sample dialog, started headless from the program folder, to the picture its
// first paint writes.
double SampleFirstPaintHeadless()
{
    const fs::path shot = fs::temp_directory_path() / ("ovs200-sample-" + std::to_string(::getpid()) + ".png");
    fs::remove(shot);
    const auto start = Clock::now();
    const pid_t child = Launch(kProgram, {"--screenshot", shot.string()}, "", "SampleDialog");
    WaitFor([&] { return fs::exists(shot) && fs::file_size(shot) > 0; }, 60);
    const double seconds = Seconds(start, Clock::now());
    ::waitpid(child, nullptr, 0);
    fs::remove(shot);
    return seconds;
}

// Peak resident memory in MB and CPU seconds of a child that has ended.
struct ChildUse {
    double peakMb = 0;
    double cpuSeconds = 0;
};
ChildUse Reap(pid_t child)
{
    int status = 0;
    rusage use{};
    ::wait4(child, &status, 0, &use);
    return {static_cast<double>(use.ru_maxrss) / 1024.0,
            use.ru_utime.tv_sec + use.ru_stime.tv_sec + (use.ru_utime.tv_usec + use.ru_stime.tv_usec) / 1e6};
}

// CPU seconds a running process has used so far, to the nanosecond: the scheduler's own count of
// its threads' time on a core, those that have ended included (a sum over the threads listed now
// loses an ended thread's whole time, and an idle window in which one ends came out negative).
// The clock ticks of /proc/<pid>/stat are 10 ms, a tenth of a percent over ten seconds, as coarse
// as the difference an idle window makes.
double ProcessCpu(pid_t child)
{
    clockid_t clock{};
    timespec used{};
    if (::clock_getcpuclockid(child, &clock) != 0 || ::clock_gettime(clock, &used) != 0)
        return 0;
    return static_cast<double>(used.tv_sec) + static_cast<double>(used.tv_nsec) / 1e9;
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

// A first start's look over the skin folder (no pack yet), which the splash waits for: the walk
// and the headers of its bitmaps, against the walk alone in the same run.
void BM_SkinFolderFirstLoad(benchmark::State& state)
{
    const fs::path root = fs::temp_directory_path() / ("ovs200-skin-" + std::to_string(::getpid()));
    fs::remove_all(root);
    fs::create_directories(root);
    fs::create_directory_symlink(fs::absolute(kProgram / "bmp"), root / "bmp");
    const CString folder((root.wstring() + L"/").c_str());
    std::vector<double> load, walk;
    for (auto _ : state) {
        auto start = Clock::now();
        {
            SkinBitmapStore store;
            FindBitmapFiles(store, folder + L"bmp");
        }
        walk.push_back(Seconds(start, Clock::now()));
        start = Clock::now();
        {
            SkinBitmapStore store;
            LoadSkinBitmaps(folder, store);
            benchmark::DoNotOptimize(store.bitmaps.size());
        }
        load.push_back(Seconds(start, Clock::now()));
    }
    fs::remove_all(root);
    Spread(state, "walk_ms", walk, 1000);
    Spread(state, "load_ms", load, 1000);
    Spread(state, "load_over_walk", Over(load, Median(walk)));
}
BENCHMARK(BM_SkinFolderFirstLoad)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// range(0): 1 = the site's login latency as shipped, 0 = none; range(1): devices of a generated
// site, 0 for the demonstration site. Each iteration also starts the sample dialog.
// The login is timed two ways: from the painted dialog, which --login answers as soon as the
// start's work behind it is done (that work a person's reading hides, so it is counted here), and
// from the press of OK itself, as a person meets it.
void BM_StartHeadless(benchmark::State& state)
{
    if (!fs::exists(kProgram / "OVS200") || !fs::exists(kProgram / "SampleDialog")) {
        state.SkipWithError("OVS200 or SampleDialog is not built");
        return;
    }
    std::vector<double> toLogin, toMain, pressToMain, sample, peak;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = Install(state.range(0) != 0, static_cast<int>(state.range(1)));
        const fs::path shots = folder / "shots";
        fs::create_directories(shots);
        sample.push_back(SampleFirstPaintHeadless());
        state.ResumeTiming();
        const auto start = Clock::now();
        const pid_t child =
            Launch(folder, {"--screenshots", shots.string(), "--login", "admin:admin", "--exit-after-login"}, "");
        WaitFor([&] { return fs::exists(shots / "login.png"); }, 120);
        const auto login = Clock::now();
        WaitFor([&] { return fs::exists(shots / "login-pressed"); }, 300);
        const auto pressed = Clock::now();
        WaitFor([&] { return fs::exists(shots / "mainframe.png"); }, 300);
        const auto main = Clock::now();
        const ChildUse use = Reap(child);
        state.PauseTiming();
        toLogin.push_back(Seconds(start, login));
        toMain.push_back(Seconds(login, main));
        pressToMain.push_back(Seconds(pressed, main));
        peak.push_back(use.peakMb);
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    const double reference = Median(sample);
    Spread(state, "sample_paint_ms", sample, 1000);
    Spread(state, "exec_to_login_ms", toLogin, 1000);
    Spread(state, "login_to_main_ms", toMain, 1000);
    Spread(state, "login_ratio", Over(toLogin, reference));
    Spread(state, "main_ratio", Over(toMain, reference));
    Spread(state, "pressed_to_main_ms", pressToMain, 1000);
    Spread(state, "pressed_main_ratio", Over(pressToMain, reference));
    Spread(state, "peak_mb", peak);
}
BENCHMARK(BM_StartHeadless)
    ->Args({1, 0})
    ->Args({0, 0})
    ->Args({0, 10000})
    ->Iterations(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The large site against the demonstration site, started alternately in one run: the start to the
// painted main window (the site answering at once), the peak memory beyond the demonstration
// site's per channel of the large site, and the share of a core each idle main window takes over
// ten seconds, a few seconds after it was painted.
void BM_LargeSiteAgainstDemonstration(benchmark::State& state)
{
    if (!fs::exists(kProgram / "OVS200")) {
        state.SkipWithError("OVS200 is not built");
        return;
    }
    constexpr int kDevices = 10000;
    std::vector<double> start[2], peak[2], idle[2];
    for (auto _ : state) {
        for (int large = 0; large < 2; ++large) {
            const fs::path folder = Install(false, large ? kDevices : 0);
            const fs::path shots = folder / "shots";
            fs::create_directories(shots);
            const auto from = Clock::now();
            const pid_t child = Launch(folder, {"--screenshots", shots.string(), "--login", "admin:admin"}, "");
            WaitFor([&] { return fs::exists(shots / "mainframe.png"); }, 300);
            start[large].push_back(Seconds(from, Clock::now()));
            std::this_thread::sleep_for(std::chrono::seconds(3));
            const double cpuFrom = ProcessCpu(child);
            const auto idleFrom = Clock::now();
            std::this_thread::sleep_for(std::chrono::seconds(10));
            idle[large].push_back((ProcessCpu(child) - cpuFrom) / Seconds(idleFrom, Clock::now()));
            ::kill(child, SIGKILL);
            peak[large].push_back(Reap(child).peakMb);
            fs::remove_all(folder);
        }
    }
    state.counters["demo_start_ms"] = Median(start[0]) * 1000;
    state.counters["large_start_ms"] = Median(start[1]) * 1000;
    state.counters["start_ratio"] = Median(start[0]) > 0 ? Median(start[1]) / Median(start[0]) : 0;
    state.counters["demo_peak_mb"] = Median(peak[0]);
    state.counters["large_peak_mb"] = Median(peak[1]);
    state.counters["bytes_per_channel"] = (Median(peak[1]) - Median(peak[0])) * 1024 * 1024 / (kDevices * 10.0);
    state.counters["demo_idle_pct"] = Median(idle[0]) * 100;
    state.counters["large_idle_pct"] = Median(idle[1]) * 100;
}
BENCHMARK(BM_LargeSiteAgainstDemonstration)
    ->Iterations(1)
    ->Repetitions(5)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

#ifdef VELA_HAVE_XDRIVE
// The program's windows on an Xvfb server, looked at and clicked as a person does.
class OnXvfb {
public:
    bool Start()
    {
        return vela::automation::XvfbServer::Available() && server.Start(1920, 1080) && drive.Open(server.Display());
    }
    const std::string& Display() const { return server.Display(); }

    // A window of the program of that size is shown; rect: its place on the screen.
    bool Shown(int width, int height, RECT& rect)
    {
        for (const auto& w : drive.Windows("OVS200"))
            if (w.viewable && w.rect.right - w.rect.left == width && w.rect.bottom - w.rect.top == height) {
                rect = w.rect;
                return true;
            }
        return false;
    }
    // The area holds more than one colour: something is drawn in it.
    bool Drawn(const RECT& area)
    {
        const auto picture = drive.Grab(area);
        for (std::uint32_t p : picture.pixels)
            if (p != picture.pixels.front())
                return true;
        return false;
    }
    // Waits for a window of that size shown with something drawn in the area (window
    // coordinates), and gives its place on the screen.
    RECT ShownDrawn(int width, int height, const RECT& area)
    {
        RECT at{};
        WaitFor(
            [&] {
                return Shown(width, height, at) &&
                       Drawn(RECT{at.left + area.left, at.top + area.top, at.left + area.right, at.top + area.bottom});
            },
            60);
        return at;
    }
    void Click(const RECT& window, int x, int y) { drive.Click(window.left + x, window.top + y); }

    // The reference: the sample dialog shown with its text drawn.
    double SampleShown()
    {
        const auto start = Clock::now();
        const pid_t child = Launch(kProgram, {}, server.Display(), "SampleDialog");
        WaitFor(
            [&] {
                for (const auto& w : drive.Windows("SampleDialog"))
                    if (w.viewable &&
                        Drawn(RECT{w.rect.left + 16, w.rect.top + 16, w.rect.left + 200, w.rect.top + 40}))
                        return true;
                return false;
            },
            60);
        const double seconds = Seconds(start, Clock::now());
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        return seconds;
    }

    // The login dialog shown with "ServerIP:" drawn.
    RECT LoginShown() { return ShownDrawn(356, 233, RECT{12, 88, 80, 106}); }
    // A person's user name and password typed into the dialog, a moment after it showed; the
    // Enter that logs in is the caller's.
    void TypeLogin(const RECT& login)
    {
        std::this_thread::sleep_for(std::chrono::milliseconds(1500));
        Click(login, 150, 125);
        drive.Key("End");
        for (int i = 0; i < 12; ++i)
            drive.Key("BackSpace");
        drive.Type("admin");
        Click(login, 166, 152);
        drive.Type("admin");
    }
    void Key(const char* key) { drive.Key(key); }
    // The main window shown with its clock drawn.
    RECT MainShown() { return ShownDrawn(1024, 768, RECT{870, 736, 1005, 756}); }

private:
    vela::automation::XvfbServer server;
    vela::automation::XDrive drive;
};

// On Xvfb, as a person meets it: from the start to the login dialog shown with its labels drawn;
// then, the site answering at once, a person's user name and password typed a moment after the
// dialog shows, and from their Enter to the main window shown with its clock drawn.
void BM_StartOnXvfb(benchmark::State& state)
{
    OnXvfb x;
    if (!fs::exists(kProgram / "OVS200") || !x.Start()) {
        state.SkipWithError("OVS200 is not built, or Xvfb is not installed or did not start");
        return;
    }
    std::vector<double> toLogin, toMain, sample;
    for (auto _ : state) {
        state.PauseTiming();
        const fs::path folder = Install(false, static_cast<int>(state.range(0)));
        sample.push_back(x.SampleShown());
        state.ResumeTiming();
        const auto start = Clock::now();
        const pid_t child = Launch(folder, {}, x.Display());
        const RECT login = x.LoginShown();
        toLogin.push_back(Seconds(start, Clock::now()));
        state.PauseTiming();
        // A person reads the dialog before typing; by then the start has gone on behind it.
        x.TypeLogin(login);
        state.ResumeTiming();
        const auto enter = Clock::now();
        x.Key("Return");
        x.MainShown();
        toMain.push_back(Seconds(enter, Clock::now()));
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
        state.PauseTiming();
        fs::remove_all(folder);
        state.ResumeTiming();
    }
    const double reference = Median(sample);
    Spread(state, "sample_shown_ms", sample, 1000);
    Spread(state, "exec_to_login_shown_ms", toLogin, 1000);
    Spread(state, "login_to_main_shown_ms", toMain, 1000);
    Spread(state, "login_ratio", Over(toLogin, reference));
    Spread(state, "main_ratio", Over(toMain, reference));
}
// range(0): devices of a generated site, 0 for the demonstration site.
BENCHMARK(BM_StartOnXvfb)->Arg(0)->Arg(10000)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();

// The exit on Xvfb at 10,000 devices against the demonstration site's, the two started one after
// the other in each iteration: logged in as a person does, a few seconds left for the main window
// to settle, its close button clicked, and from the quit dialog's Exit to the end of the process.
void BM_ExitOnXvfb(benchmark::State& state)
{
    OnXvfb x;
    if (!fs::exists(kProgram / "OVS200") || !x.Start()) {
        state.SkipWithError("OVS200 is not built, or Xvfb is not installed or did not start");
        return;
    }
    constexpr int kDevices = 10000;
    std::vector<double> exit[2];
    std::vector<double> ratios;
    for (auto _ : state) {
        for (int large = 0; large < 2; ++large) {
            const fs::path folder = Install(false, large ? kDevices : 0);
            const pid_t child = Launch(folder, {}, x.Display());
            x.TypeLogin(x.LoginShown());
            x.Key("Return");
            const RECT main = x.MainShown();
            std::this_thread::sleep_for(std::chrono::seconds(3));
            x.Click(main, 980, 13);  // the main window's close button
            RECT quit{};
            WaitFor(
                [&] {
                    return x.Shown(320, 280, quit) &&
                           x.Drawn(RECT{quit.left + 34, quit.top + 190, quit.left + 64, quit.top + 220});
                },
                60);
            const auto from = Clock::now();
            x.Click(quit, 49, 205);  // its Exit
            int status = 0;
            WaitFor([&] { return ::waitpid(child, &status, WNOHANG) == child; }, 120);
            exit[large].push_back(Seconds(from, Clock::now()));
            ::kill(child, SIGKILL);
            ::waitpid(child, nullptr, 0);
            fs::remove_all(folder);
        }
        ratios.push_back(exit[0].back() > 0 ? exit[1].back() / exit[0].back() : 0);
    }
    Spread(state, "demo_exit_ms", exit[0], 1000);
    Spread(state, "large_exit_ms", exit[1], 1000);
    Spread(state, "exit_ratio", Over(exit[1], Median(exit[0])));
    Spread(state, "pair_ratio", ratios);
}
BENCHMARK(BM_ExitOnXvfb)->Iterations(5)->Unit(benchmark::kMillisecond)->UseRealTime();
#endif

}  // namespace
