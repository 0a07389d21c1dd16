#include "app/LoadSteps.h"

#include <QAbstractEventDispatcher>
#include <QCoreApplication>

#include <sys/stat.h>

#include <optional>

#include "mp3/Mp3Analyzer.h"

namespace {

// How long a file on the worker may take before the event loop turns while the worker
// reads on.
constexpr std::chrono::milliseconds kQuickFile{10};

}  // namespace

LoadSteps::LoadSteps(std::function<void()> showProgress)
    : showProgress_(std::move(showProgress)), worker_([this](std::stop_token stop) { Work(stop); }) {}

LoadSteps::~LoadSteps() {
    worker_.request_stop();
    changed_.notify_all();
}

void LoadSteps::Work(std::stop_token stop) {
    // The worker's batch follows the loading thread's: it stays open from one file to the
    // next of the same load, so the journals are replayed once per load and a file's close
    // may ride along with the next file's reads; it ends when the loads pause.
    std::optional<AnalysisBatch> batch;
    uint64_t batchFor = 0;
    std::unique_lock lock(mutex_);
    while (!stop.stop_requested()) {
        const bool got = changed_.wait_for(lock, stop, std::chrono::milliseconds(200),
                                           [this] { return job_ && !job_->done; });
        if (!got) {
            if (!stop.stop_requested()) batch.reset(), batchFor = 0;
            continue;
        }
        Job& job = *job_;
        lock.unlock();
        if (job.batch != batchFor) {
            batch.reset();
            if (job.batch != 0) batch.emplace(job.batch);
            batchFor = job.batch;
        }
        const AnalyzeResult result = AnalyzeFile(*job.record, *job.path, job.level, LegacyPreference());
        lock.lock();
        job.result = result;
        job.done = true;
        // The loading thread waits on the condition or in its event loop: wake it there.
        if (waiting_ && job.wake) job.wake->wakeUp();
        changed_.notify_all();
    }
}

void LoadSteps::Turn() {
    ++yielding_;
    const auto now = std::chrono::steady_clock::now();
    if (showProgress_ && now - lastShown_ >= kStepTime) {
        showProgress_();
        lastShown_ = now;
    }
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    --yielding_;
    filesSinceTurn_ = 0;
    lastTurn_ = std::chrono::steady_clock::now();
}

AnalyzeResult LoadSteps::Analyze(CMp3Info& record, const std::string& path, TagReadLevel level) {
    if (cancelled && cancelled()) return AnalyzeResult::OpenFailed;
    // A load from inside a turn of the loop (nothing starts one there today) or without an
    // event loop analyses in place.
    if (yielding_ > 0 || !QAbstractEventDispatcher::instance()) return AnalyzeFile(record, path, level, LegacyPreference());

    auto now = std::chrono::steady_clock::now();
    if (now - lastFile_ > std::chrono::milliseconds(500)) slowLoad_ = false;  // another load
    if (++filesSinceTurn_ > kFilesPerStep || now - lastTurn_ >= kStepTime) Turn();

    struct stat st {};
    const bool large = ::stat(path.c_str(), &st) == 0 && uint64_t(st.st_size) > kLargeFileBytes;
    AnalyzeResult result;
    if (large || slowLoad_) {
        result = AnalyzeOnWorker(record, path, level);
    } else {
        const auto start = std::chrono::steady_clock::now();
        result = AnalyzeFile(record, path, level, LegacyPreference());
        if (std::chrono::steady_clock::now() - start >= kSlowFile) slowLoad_ = true;
    }
    lastFile_ = std::chrono::steady_clock::now();
    return result;
}

AnalyzeResult LoadSteps::AnalyzeOnWorker(CMp3Info& record, const std::string& path, TagReadLevel level) {
    Job job;
    job.record = &record;
    job.path = &path;
    job.level = level;
    job.batch = AnalysisBatch::Current();
    job.wake = QAbstractEventDispatcher::instance();
    std::unique_lock lock(mutex_);
    job_ = &job;
    changed_.notify_all();
    if (!changed_.wait_for(lock, kQuickFile, [&job] { return job.done; })) {
        // A slow file: the loop turns until the worker is done with it.
        waiting_ = true;
        ++yielding_;
        while (!job.done) {
            lock.unlock();
            if (showProgress_ && std::chrono::steady_clock::now() - lastShown_ >= kStepTime) {
                showProgress_();
                lastShown_ = std::chrono::steady_clock::now();
            }
            QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents | QEventLoop::WaitForMoreEvents);
            lock.lock();
        }
        --yielding_;
        waiting_ = false;
        filesSinceTurn_ = 0;
        lastTurn_ = std::chrono::steady_clock::now();
    }
    job_ = nullptr;
    return job.result;
}
