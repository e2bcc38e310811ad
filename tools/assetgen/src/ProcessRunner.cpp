// ProcessRunner: posix_spawnp with three pipes, pumped with poll() so that a child writing a lot
// of output while we still feed it input can never deadlock.
#include "ProcessRunner.h"

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <tuple>
#include <unistd.h>

extern char** environ;

namespace assetgen {

namespace {

void closeFd(int& fd) {
    if (fd >= 0) {
        ::close(fd);
        fd = -1;
    }
}

} // namespace

ProcessResult ProcessRunner::run(const std::vector<std::string>& argv, const std::string& input) {
    ProcessResult result;
    if (argv.empty()) return result;
    int inPipe[2], outPipe[2], errPipe[2];
    if (::pipe2(inPipe, O_CLOEXEC) != 0) return result;
    if (::pipe2(outPipe, O_CLOEXEC) != 0) {
        ::close(inPipe[0]);
        ::close(inPipe[1]);
        return result;
    }
    if (::pipe2(errPipe, O_CLOEXEC) != 0) {
        for (int fd : {inPipe[0], inPipe[1], outPipe[0], outPipe[1]})
            ::close(fd);
        return result;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, inPipe[0], 0);
    posix_spawn_file_actions_adddup2(&actions, outPipe[1], 1);
    posix_spawn_file_actions_adddup2(&actions, errPipe[1], 2);

    std::vector<char*> args;
    for (const auto& a : argv)
        args.push_back(const_cast<char*>(a.c_str()));
    args.push_back(nullptr);
    pid_t pid = -1;
    const int rc = ::posix_spawnp(&pid, args[0], &actions, nullptr, args.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(inPipe[0]);
    ::close(outPipe[1]);
    ::close(errPipe[1]);
    int inFd = inPipe[1], outFd = outPipe[0], errFd = errPipe[0];
    if (rc != 0) {
        closeFd(inFd);
        closeFd(outFd);
        closeFd(errFd);
        return result;
    }
    result.started = true;
    ::fcntl(inFd, F_SETFL, O_NONBLOCK);
    size_t written = 0;
    if (input.empty()) closeFd(inFd);
    char buffer[65536];
    while (outFd >= 0 || errFd >= 0) {
        pollfd fds[3];
        int n = 0;
        int idxIn = -1, idxOut = -1, idxErr = -1;
        if (inFd >= 0) {
            fds[n] = {inFd, POLLOUT, 0};
            idxIn = n++;
        }
        if (outFd >= 0) {
            fds[n] = {outFd, POLLIN, 0};
            idxOut = n++;
        }
        if (errFd >= 0) {
            fds[n] = {errFd, POLLIN, 0};
            idxErr = n++;
        }
        if (::poll(fds, static_cast<nfds_t>(n), -1) < 0) {
            if (errno == EINTR) continue;
            break;
        }
        if (idxIn >= 0 && (fds[idxIn].revents & (POLLOUT | POLLERR | POLLHUP))) {
            const ssize_t w = ::write(inFd, input.data() + written, input.size() - written);
            if (w > 0) written += static_cast<size_t>(w);
            if (w < 0 && errno != EAGAIN && errno != EINTR)
                closeFd(inFd);
            else if (written == input.size())
                closeFd(inFd);
        }
        struct Stream {
            int idx;
            int* fd;
            std::string* sink;
        };
        for (const Stream& st :
             {Stream{idxOut, &outFd, &result.output}, Stream{idxErr, &errFd, &result.errors}}) {
            if (st.idx >= 0 && (fds[st.idx].revents & (POLLIN | POLLERR | POLLHUP))) {
                const ssize_t r = ::read(*st.fd, buffer, sizeof buffer);
                if (r > 0)
                    st.sink->append(buffer, static_cast<size_t>(r));
                else if (r == 0 || (errno != EAGAIN && errno != EINTR))
                    closeFd(*st.fd);
            }
        }
    }
    closeFd(inFd);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    // posix_spawnp reports a missing program as exit 127 from the child on glibc.
    if (WIFEXITED(status)) result.exitCode = WEXITSTATUS(status);
    if (result.exitCode == 127 && result.output.empty()) result.started = onPath(argv[0]);
    return result;
}

bool ProcessRunner::onPath(const std::string& program) {
    if (program.find('/') != std::string::npos) return ::access(program.c_str(), X_OK) == 0;
    const char* path = std::getenv("PATH");
    std::string dirs = path ? path : "/usr/bin:/bin";
    size_t start = 0;
    while (start <= dirs.size()) {
        const size_t end = dirs.find(':', start);
        const std::string dir =
            dirs.substr(start, end == std::string::npos ? std::string::npos : end - start);
        const std::string candidate = (dir.empty() ? "." : dir) + "/" + program;
        struct stat st {};
        if (::stat(candidate.c_str(), &st) == 0 && S_ISREG(st.st_mode) &&
            ::access(candidate.c_str(), X_OK) == 0)
            return true;
        if (end == std::string::npos) break;
        start = end + 1;
    }
    return false;
}

} // namespace assetgen
