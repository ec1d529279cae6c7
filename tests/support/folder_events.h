// SPDX-License-Identifier: MIT
#pragma once

#include <map>
#include <string>

#include <sys/inotify.h>
#include <unistd.h>

namespace kelvra::test {

// Watches one folder (Linux inotify) and counts, per file name, how often a file there was
// created, opened or renamed into place: how many times a file was read or written shows in
// these counts, whatever the code under test does in between.
class FolderEvents {
public:
    struct Counts {
        int created = 0;
        int opened = 0;
        int movedIn = 0;
    };

    explicit FolderEvents(const std::string& folder) {
        m_fd = ::inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
        if (m_fd >= 0) {
            m_watch = ::inotify_add_watch(m_fd, folder.c_str(), IN_CREATE | IN_OPEN | IN_MOVED_TO);
        }
    }
    ~FolderEvents() {
        if (m_fd >= 0) {
            ::close(m_fd);
        }
    }
    FolderEvents(const FolderEvents&) = delete;
    FolderEvents& operator=(const FolderEvents&) = delete;

    bool watching() const { return m_fd >= 0 && m_watch >= 0; }

    // Everything seen so far; the files of the folder by name ("" stands for the folder).
    const std::map<std::string, Counts>& counts() {
        drain();
        return m_counts;
    }
    Counts of(const std::string& name) {
        drain();
        const auto found = m_counts.find(name);
        return found == m_counts.end() ? Counts{} : found->second;
    }
    // Files created in the folder, whatever their names.
    int created() {
        drain();
        int total = 0;
        for (const auto& [name, counts] : m_counts) {
            total += counts.created;
        }
        return total;
    }
    bool overflowed() {
        drain();
        return m_overflow;
    }

private:
    void drain() {
        if (!watching()) {
            return;
        }
        alignas(inotify_event) char buffer[1 << 16];
        for (;;) {
            const ssize_t got = ::read(m_fd, buffer, sizeof buffer);
            if (got <= 0) {
                return; // EAGAIN: nothing more
            }
            for (ssize_t at = 0; at < got;) {
                const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
                const std::string name = event->len > 0 ? std::string(event->name) : std::string();
                if ((event->mask & IN_Q_OVERFLOW) != 0) {
                    m_overflow = true;
                }
                Counts& counts = m_counts[name];
                if ((event->mask & IN_CREATE) != 0) {
                    ++counts.created;
                }
                if ((event->mask & IN_OPEN) != 0) {
                    ++counts.opened;
                }
                if ((event->mask & IN_MOVED_TO) != 0) {
                    ++counts.movedIn;
                }
                at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
            }
        }
    }

    int m_fd = -1;
    int m_watch = -1;
    bool m_overflow = false;
    std::map<std::string, Counts> m_counts;
};

} // namespace kelvra::test
