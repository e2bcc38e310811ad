// Atomic whole-file replacement, as the settings store saves: exclusive temporary file, fsync, rename.
#include "engine/safe_write.h"

#include <cerrno>
#include <charconv>
#include <csignal>
#include <cstring>

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {
constexpr const char* kTempMarker = ".tmp-";
// Other names to try when something already sits at "<path>.tmp-<pid>".
constexpr int kTempNameTries = 100;

std::string folderOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

std::string baseOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// Something other than a regular file at the final name is someone else's: never replaced.
bool finalNameTaken(const std::string& path, std::string& error) {
    struct stat st;
    if (::lstat(path.c_str(), &st) != 0) return false;
    if (S_ISREG(st.st_mode)) return false;
    error = S_ISLNK(st.st_mode) ? "a link is in its place" : "it is not a regular file";
    return true;
}
} // namespace

// A killed writer leaves its temporary file; it is removed once its process is gone.
void removeStaleTemps(const std::string& path) {
    const std::string folder = folderOf(path);
    DIR* dir = ::opendir(folder.c_str());
    if (!dir) return;
    const std::string prefix = baseOf(path) + kTempMarker;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name.rfind(prefix, 0) != 0) continue;
        // "<pid>", or "<pid>-<n>" when the first name was taken.
        const std::string tail = name.substr(prefix.size());
        const char* end = tail.data() + tail.size();
        int pid = 0;
        auto res = std::from_chars(tail.data(), end, pid);
        if (res.ec != std::errc() || pid <= 0 || pid == ::getpid()) continue;
        if (res.ptr != end) {
            int n = 0;
            if (*res.ptr != '-') continue;
            auto more = std::from_chars(res.ptr + 1, end, n);
            if (more.ec != std::errc() || more.ptr != end) continue;
        }
        if (::kill(pid, 0) != 0 && errno == ESRCH) ::unlink((folder + "/" + name).c_str());
    }
    ::closedir(dir);
}

int createTempBeside(const std::string& path, std::string& temp) {
    const std::string base = path + kTempMarker + std::to_string(::getpid());
    for (int n = 0; n < kTempNameTries; ++n) {
        temp = n == 0 ? base : base + "-" + std::to_string(n);
        int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0644);
        if (fd >= 0 || errno != EEXIST) return fd;
    }
    return -1;
}

bool writeAll(int fd, std::string_view bytes) {
    const char* p = bytes.data();
    size_t left = bytes.size();
    while (left > 0) {
        ssize_t n = ::write(fd, p, left);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        p += n;
        left -= size_t(n);
    }
    return true;
}

void syncFolderOf(const std::string& path) {
    int dirFd = ::open(folderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dirFd >= 0) {
        ::fsync(dirFd);
        ::close(dirFd);
    }
}

bool writeFileReplacing(const std::string& path, std::string_view bytes, std::string& error) {
    if (path.empty() || path.back() == '/') {
        error = "not a file name";
        return false;
    }
    if (finalNameTaken(path, error)) return false;
    removeStaleTemps(path);
    std::string temp;
    int fd = createTempBeside(path, temp);
    if (fd < 0) {
        error = std::string("cannot create a temporary file: ") + std::strerror(errno);
        return false;
    }
    auto fail = [&](const char* step, int err) {
        error = std::string(step) + ": " + std::strerror(err);
        ::unlink(temp.c_str());
        return false;
    };
    if (!writeAll(fd, bytes) || ::fsync(fd) != 0) {
        const int err = errno;
        ::close(fd);
        return fail("write", err);
    }
    if (::close(fd) != 0) return fail("close", errno);
    // Checked again just before the rename: a link or FIFO planted meanwhile is not replaced either.
    if (finalNameTaken(path, error)) {
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename", errno);
    syncFolderOf(path);
    return true;
}

} // namespace engine
