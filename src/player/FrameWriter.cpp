/*
 * Runs a bounded queue of frames between the caller and a thread started by the constructor. Add
 * blocks while the queue is full, Run writes jobs in order, and one mutex and condition variable
 * guard the queue and the writing, failure and stopping flags. The destructor sets stopping and
 * joins once the thread has drained the queue.
 */
#include "player/FrameWriter.h"

#include <algorithm>
#include <utility>

namespace lumetra {

// Zero slots would leave Add waiting forever, so the depth is at least one.
FrameWriter::FrameWriter(size_t depth) : depth_(std::max<size_t>(depth, 1)) {
    thread_ = std::thread([this] { Run(); });
}

FrameWriter::~FrameWriter() {
    {
        std::lock_guard lock(mutex_);
        stopping_ = true;
    }
    changed_.notify_all();
    thread_.join();
}

bool FrameWriter::Add(Image image, std::string path) {
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [&] { return failed_ || jobs_.size() < depth_; });
    if (failed_) return false;
    jobs_.push_back({std::move(image), std::move(path)});
    lock.unlock();
    changed_.notify_all();
    return true;
}

bool FrameWriter::Finish() {
    std::unique_lock lock(mutex_);
    // Waiting on writing_ too is needed because the queue empties as soon as the last job is
    // taken, before its file is written.
    changed_.wait(lock, [&] { return jobs_.empty() && !writing_; });
    return !failed_;
}

void FrameWriter::Run() {
    std::unique_lock lock(mutex_);
    for (;;) {
        changed_.wait(lock, [&] { return stopping_ || !jobs_.empty(); });
        if (jobs_.empty()) return;  // stopping, and everything is written
        Job job = std::move(jobs_.front());
        jobs_.pop_front();
        writing_ = true;
        lock.unlock();
        changed_.notify_all();
        const bool written = WritePng(job.path, job.image);
        lock.lock();
        writing_ = false;
        // After a failure the rest is dropped: the run ends with the first unwritable frame.
        if (!written) {
            failed_ = true;
            jobs_.clear();
        }
        changed_.notify_all();
    }
}

}  // namespace lumetra
