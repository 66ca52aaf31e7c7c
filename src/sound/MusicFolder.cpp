#include "sound/MusicFolder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace lumetra {

namespace {

// Tries of numbered names ("2-name", "3-name", ...) when several files share a name.
constexpr int kNameTries = 100;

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

std::optional<std::string> SafeFileName(std::u16string_view storedPath) {
    const size_t separator = storedPath.find_last_of(u"/\\");
    const std::u16string_view name =
        separator == std::u16string_view::npos ? storedPath : storedPath.substr(separator + 1);
    if (name.empty() || name == u"." || name == u".." || name.find(u'\0') != name.npos) {
        return std::nullopt;
    }
    return Utf16ToUtf8(name);
}

MusicFolder::~MusicFolder() {
    if (dir_ < 0) return;
    for (const auto& name : files_) ::unlinkat(dir_, name.c_str(), 0);
    ::close(dir_);
    ::rmdir(path_.c_str());
}

bool MusicFolder::Open(std::string& error) {
    if (dir_ >= 0) return true;
    std::error_code ec;
    std::filesystem::path base = std::filesystem::temp_directory_path(ec);
    if (ec || !base.is_absolute()) base = "/tmp";
    std::string pattern = (base / "lumetra-music-XXXXXX").string();
    if (!::mkdtemp(pattern.data())) {  // mode 0700
        error = "cannot make a private folder under " + base.string() + ": " + std::strerror(errno);
        return false;
    }
    dir_ = ::open(pattern.c_str(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
    if (dir_ < 0) {
        error = std::string("cannot open the private folder: ") + std::strerror(errno);
        ::rmdir(pattern.c_str());
        return false;
    }
    path_ = pattern;
    return true;
}

int MusicFolder::CreateExclusive(const std::string& name, std::string& created,
                                 std::string& error) {
    for (int n = 1; n <= kNameTries; ++n) {
        created = n == 1 ? name : std::to_string(n) + "-" + name;
        const int fd = ::openat(dir_, created.c_str(),
                                O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd >= 0) return fd;
        if (errno != EEXIST) break;
    }
    error = "cannot create " + name + ": " + std::strerror(errno);
    return -1;
}

std::optional<std::filesystem::path> MusicFolder::Write(std::u16string_view storedPath,
                                                        std::span<const uint8_t> bytes,
                                                        std::string& error) {
    const auto name = SafeFileName(storedPath);
    if (!name) {
        error = "no usable file name in \"" + Utf16ToUtf8(storedPath) + "\"";
        return std::nullopt;
    }
    if (!Open(error)) return std::nullopt;
    std::string created;
    const int fd = CreateExclusive(*name, created, error);
    if (fd < 0) return std::nullopt;
    files_.push_back(created);
    const bool written = WriteAll(fd, bytes);
    if (::close(fd) != 0 || !written) {
        error = "cannot write " + created + ": " + std::strerror(errno);
        return std::nullopt;  // the part written is removed with the folder
    }
    return path_ / created;
}

}  // namespace lumetra
