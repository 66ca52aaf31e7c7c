#include "platform/posix/PrivateFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumetra {
namespace {

bool WriteAll(int fd, std::span<const uint8_t> bytes) {
    while (!bytes.empty()) {
        const ssize_t done = ::write(fd, bytes.data(), bytes.size());
        if (done < 0 && errno == EINTR) continue;
        if (done <= 0) return false;
        bytes = bytes.subspan(static_cast<size_t>(done));
    }
    return true;
}

}  // namespace

PrivateFolder::~PrivateFolder() {
    if (handle_ < 0) return;
    for (const auto& name : files_) ::unlinkat(handle_, name.c_str(), 0);
    ::close(handle_);
    ::rmdir(path_.c_str());
}

bool PrivateFolder::Create(std::string_view prefix, std::string& error) {
    if (handle_ >= 0) return true;
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec || !base.is_absolute()) base = "/tmp";
    std::string pattern = (base / (std::string(prefix) + "-XXXXXX")).string();
    if (!::mkdtemp(pattern.data())) {  // mode 0700
        error = "cannot make a private folder under " + base.string() + ": " + std::strerror(errno);
        return false;
    }
    handle_ = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (handle_ < 0) {
        error = std::string("cannot open the private folder: ") + std::strerror(errno);
        ::rmdir(pattern.c_str());
        return false;
    }
    path_ = pattern;
    return true;
}

PrivateFolder::Write PrivateFolder::WriteNewFile(const std::string& name,
                                                 std::span<const uint8_t> bytes,
                                                 std::string& error) {
    if (handle_ < 0) {
        error = "cannot create " + name + ": the private folder is not made";
        return Write::Failed;
    }
    const int fd = ::openat(handle_, name.c_str(),
                            O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
    if (fd < 0) {
        error = "cannot create " + name + ": " + std::strerror(errno);
        return errno == EEXIST ? Write::NameTaken : Write::Failed;
    }
    files_.push_back(name);
    const bool written = WriteAll(fd, bytes);
    if (::close(fd) != 0 || !written) {
        error = "cannot write " + name + ": " + std::strerror(errno);
        return Write::Failed;
    }
    return Write::Done;
}

}  // namespace lumetra
