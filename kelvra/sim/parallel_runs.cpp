// SPDX-License-Identifier: MIT
#include "kelvra/sim/parallel_runs.h"

#include <algorithm>
#include <cerrno>
#include <cstdio>

#include <poll.h>
#include <sys/wait.h>
#include <unistd.h>

namespace kelvra::sim {

namespace {

struct Child {
    int index = 0;
    pid_t pid = -1;
    int fd = -1;
    std::string received;
};

bool writeAll(int fd, const std::string& data) {
    std::size_t done = 0;
    while (done < data.size()) {
        const ssize_t written = ::write(fd, data.data() + done, data.size() - done);
        if (written < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        done += static_cast<std::size_t>(written);
    }
    return true;
}

// Starts work(index) in a child that writes its result to a pipe and leaves without running
// the parent's exit handlers or flushing its copies of the parent's stdio buffers.
bool start(int index, const std::function<std::string(int)>& work, Child& child) {
    int fds[2];
    if (::pipe(fds) != 0) {
        return false;
    }
    // What the parent has buffered must not be written twice, once by each process.
    std::fflush(nullptr);
    const pid_t pid = ::fork();
    if (pid < 0) {
        ::close(fds[0]);
        ::close(fds[1]);
        return false;
    }
    if (pid == 0) {
        ::close(fds[0]);
        const std::string result = work(index);
        const bool sent = writeAll(fds[1], result);
        ::close(fds[1]);
        ::_exit(sent ? 0 : 1);
    }
    ::close(fds[1]);
    child.index = index;
    child.pid = pid;
    child.fd = fds[0];
    child.received.clear();
    return true;
}

} // namespace

int ProcessorCount() {
    const long count = ::sysconf(_SC_NPROCESSORS_ONLN);
    return count > 0 ? static_cast<int>(count) : 1;
}

std::vector<std::optional<std::string>>
RunInProcesses(int count, int jobs, const std::function<std::string(int)>& work) {
    std::vector<std::optional<std::string>> results(static_cast<std::size_t>(std::max(count, 0)));
    if (jobs <= 1) {
        for (int index = 0; index < count; ++index) {
            results[static_cast<std::size_t>(index)] = work(index);
        }
        return results;
    }
    std::vector<Child> running;
    int next = 0;
    while (next < count || !running.empty()) {
        while (next < count && static_cast<int>(running.size()) < jobs) {
            Child child;
            if (!start(next, work, child)) {
                // No process to be had: do it here rather than not at all.
                results[static_cast<std::size_t>(next)] = work(next);
            } else {
                running.push_back(std::move(child));
            }
            ++next;
        }
        if (running.empty()) {
            continue;
        }
        std::vector<pollfd> watched;
        for (const Child& child : running) {
            watched.push_back({child.fd, POLLIN, 0});
        }
        if (::poll(watched.data(), watched.size(), -1) < 0) {
            if (errno == EINTR) {
                continue;
            }
            break;
        }
        for (std::size_t i = running.size(); i-- > 0;) {
            if ((watched[i].revents & (POLLIN | POLLHUP | POLLERR)) == 0) {
                continue;
            }
            Child& child = running[i];
            char buffer[1 << 14];
            const ssize_t got = ::read(child.fd, buffer, sizeof buffer);
            if (got > 0) {
                child.received.append(buffer, static_cast<std::size_t>(got));
                continue;
            }
            if (got < 0 && errno == EINTR) {
                continue;
            }
            // End of the pipe: the child has finished, one way or the other.
            ::close(child.fd);
            int status = 0;
            while (::waitpid(child.pid, &status, 0) < 0 && errno == EINTR) {
            }
            if (WIFEXITED(status) && WEXITSTATUS(status) == 0) {
                results[static_cast<std::size_t>(child.index)] = std::move(child.received);
            }
            running.erase(running.begin() + static_cast<std::ptrdiff_t>(i));
        }
    }
    // Poll failed for good: no child is left behind as a zombie.
    for (Child& child : running) {
        ::close(child.fd);
        int status = 0;
        ::waitpid(child.pid, &status, 0);
    }
    return results;
}

} // namespace kelvra::sim
