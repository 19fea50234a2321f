/*
 * Turns a sequence of frames into a motion JPEG file with two worker threads. AddFrame numbers
 * each frame and queues it, a worker draws it if needed and encodes it, and WriteReady passes the
 * results to the writer in the order of their numbers. One semaphore counts queued work, a second
 * limits how many frames are under way, and an event tells when none are. Finish waits for that
 * event before it stops the workers, whereas Abort drops what is still queued. Where both mutexes
 * are held, writeLock is taken before lock.
 */
#include "AviConverter.h"

#include "JpegEncode.h"
#include "win/Files.h"
#include "win/Sync.h"
#include "win/Threads.h"

namespace velamplayer {
namespace {
constexpr int kQuality = 85;
}

std::shared_ptr<AviConverter> AviConverter::Create(const std::string& path, int width, int height, int frameRate)
{
    std::shared_ptr<AviConverter> converter(new AviConverter());
    converter->width = width;
    converter->height = height;
    if (!converter->writer.Open(path, width, height, frameRate))
        return nullptr;
    converter->jobsQueued = CreateSemaphoreW(nullptr, 0, 1 << 20, nullptr);
    converter->freePlaces = CreateSemaphoreW(nullptr, kMaxPending, kMaxPending, nullptr);
    // Manual reset and set from the start, so Finish does not block when no frame was ever added.
    converter->allDone = CreateEventW(nullptr, TRUE, TRUE, nullptr);
    // The workers get a plain pointer: a shared one would let the threads keep the object alive,
    // and the destructor that stops them would never run.
    AviConverter* self = converter.get();
    for (HANDLE& worker : converter->workers)
        worker = PlatformCreateThread([self] { return self->Work(); }, 0, 0, nullptr);
    return converter;
}

AviConverter::~AviConverter()
{
    // Joins the workers before the handles they wait on are closed.
    Abort();
    for (HANDLE handle : {jobsQueued, freePlaces, allDone})
        if (handle != nullptr)
            CloseHandle(handle);
}

std::vector<std::uint32_t> AviConverter::TakeBuffer()
{
    std::lock_guard<std::mutex> guard(lock);
    if (spare.empty())
        return std::vector<std::uint32_t>(static_cast<std::size_t>(width) * height);
    // A reused buffer has the right size, since AddFrame keeps no other, but still holds an
    // earlier picture.
    std::vector<std::uint32_t> buffer = std::move(spare.back());
    spare.pop_back();
    return buffer;
}

bool AviConverter::AddFrame(std::vector<std::uint32_t> pixels, const recording::PatternLabel& label,
                            std::int64_t timeMs)
{
    Job job;
    if (pixels.size() == static_cast<std::size_t>(width) * height)
        job.pixels = std::move(pixels);
    job.label = label;
    job.timeMs = timeMs;
    // Waits outside the lock, because the workers need the lock to finish a frame and free a
    // place.
    WaitForSingleObject(freePlaces, INFINITE);
    {
        std::lock_guard<std::mutex> guard(lock);
        if (failed || finished) {
            ReleaseSemaphore(freePlaces, 1, nullptr);
            return false;
        }
        job.sequence = nextSequence++;
        jobs.push_back(std::move(job));
        ++inFlight;
        ResetEvent(allDone);
    }
    // Signalled only once the job is in the queue; a worker that wakes to an empty queue takes it
    // for a stop token and exits.
    ReleaseSemaphore(jobsQueued, 1, nullptr);
    return true;
}

DWORD AviConverter::Work()
{
    std::vector<std::uint32_t> canvas;
    std::vector<std::uint8_t> jpeg;
    for (;;) {
        WaitForSingleObject(jobsQueued, INFINITE);
        Job job;
        {
            std::lock_guard<std::mutex> guard(lock);
            if (jobs.empty())
                return 0;  // a stop token
            job = std::move(jobs.front());
            jobs.pop_front();
        }
        const std::uint32_t* pixels = job.pixels.data();
        if (job.pixels.empty()) {
            canvas.resize(static_cast<std::size_t>(width) * height);
            VideoFrame frame{canvas.data(), width, height, width, 1, width, height};
            recording::RenderTestPattern(frame, job.label, job.timeMs);
            pixels = canvas.data();
        }
        bool encoded = EncodeJpeg(pixels, width, height, width, kQuality, jpeg);
        {
            std::lock_guard<std::mutex> guard(lock);
            // Copied rather than moved, so the worker's own buffer keeps its memory for the next
            // frame. A failed frame leaves a gap in the numbers, and nothing after it is written.
            if (encoded)
                done[job.sequence] = jpeg;
            else
                failed = true;
            if (!job.pixels.empty() && spare.size() < static_cast<std::size_t>(kMaxPending))
                spare.push_back(std::move(job.pixels));
        }
        // Comes before the count goes down, so that allDone also means every encoded frame has
        // been offered to the writer.
        WriteReady();
        ReleaseSemaphore(freePlaces, 1, nullptr);
        std::lock_guard<std::mutex> guard(lock);
        if (--inFlight == 0)
            SetEvent(allDone);
    }
}

// Writes the encoded frames that are next in order. The write lock is held from taking a frame to
// writing it, so two workers never write out of order.
void AviConverter::WriteReady()
{
    std::lock_guard<std::mutex> writing(writeLock);
    for (;;) {
        std::vector<std::uint8_t> frame;
        {
            std::lock_guard<std::mutex> guard(lock);
            // If frame 1 is encoded before frame 0, its worker finds no 0 and returns; the worker
            // that brings 0 then writes both.
            auto it = done.find(nextToWrite);
            if (it == done.end())
                return;
            frame = std::move(it->second);
            done.erase(it);
            ++nextToWrite;
        }
        if (!writer.AddFrame(frame)) {
            std::lock_guard<std::mutex> guard(lock);
            failed = true;
        }
    }
}

void AviConverter::StopWorkers()
{
    // The workers are null when the file could not be opened or when they have been stopped
    // before.
    if (workers[0] == nullptr)
        return;
    // One token for each worker, which returns after taking it.
    ReleaseSemaphore(jobsQueued, kWorkers, nullptr);
    for (HANDLE& worker : workers) {
        WaitForSingleObject(worker, INFINITE);
        CloseHandle(worker);
        worker = nullptr;
    }
}

bool AviConverter::Finish()
{
    WaitForSingleObject(allDone, INFINITE);
    bool ok;
    {
        std::lock_guard<std::mutex> guard(lock);
        ok = !failed && !finished && jobs.empty();
        finished = true;
    }
    StopWorkers();
    std::lock_guard<std::mutex> writing(writeLock);
    if (!ok) {
        writer.Abort();
        return false;
    }
    return writer.Finish();
}

void AviConverter::Abort()
{
    {
        std::lock_guard<std::mutex> guard(lock);
        // Set under the lock together with emptying the queue, so no later AddFrame can queue
        // another job. Counts left in jobsQueued for the dropped jobs then act as stop tokens.
        finished = true;
        // Frames not yet taken are dropped; the one being encoded ends its turn.
        for (std::size_t i = 0; i < jobs.size(); ++i)
            ReleaseSemaphore(freePlaces, 1, nullptr);
        inFlight -= static_cast<int>(jobs.size());
        jobs.clear();
    }
    StopWorkers();
    std::lock_guard<std::mutex> writing(writeLock);
    writer.Abort();
}

}  // namespace velamplayer
