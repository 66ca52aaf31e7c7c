#pragma once
// Writes the frames of a headless run as PNG files on a thread of its own, so that the next
// frame is drawn while the last one is compressed. At most `depth` frames wait to be written
// (8 MB each at 1920 × 1080): Add waits while they are all taken.

#include <condition_variable>
#include <cstddef>
#include <deque>
#include <mutex>
#include <string>
#include <thread>

#include "platform/render/Image.h"

namespace lumetra {

class FrameWriter {
public:
    explicit FrameWriter(size_t depth = 3);
    // Writes what is still waiting.
    ~FrameWriter();
    FrameWriter(const FrameWriter&) = delete;
    FrameWriter& operator=(const FrameWriter&) = delete;

    // Queues a frame. False, without queueing, once a frame could not be written (the writer
    // said which on stderr): the run should stop.
    bool Add(Image image, std::string path);
    // Waits until every queued frame is written; false when any could not be.
    bool Finish();

private:
    void Run();

    struct Job {
        Image image;
        std::string path;
    };
    const size_t depth_;
    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<Job> jobs_;
    bool writing_ = false;  // a job taken off the queue is being written
    bool failed_ = false;
    bool stopping_ = false;
    std::thread thread_;
};

}  // namespace lumetra
