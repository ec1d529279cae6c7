// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/help/help_topics.h"
#include "tests/support/temp_dir.h"

#include <filesystem>
#include <set>
#include <string>

namespace kelvra::test {

// A program folder with help pages, HTMLHelp/de and HTMLHelp/uk: index.htm and the page of
// every topic, each titled "<language folder>: <page>", long enough to scroll, with links to
// the index and to the next topic's page. Pages named in `left out` are not written.
class HelpFixture {
public:
    explicit HelpFixture(const std::set<std::string>& leftOut = {}) {
        for (const char* language : {"de", "uk"}) {
            const auto folder = m_dir.path() / "HTMLHelp" / language;
            std::filesystem::create_directories(folder);
            const auto topics = HelpTopics();
            for (std::size_t i = 0; i <= topics.size(); ++i) {
                // The index leads to the first topic, each topic to the next, the last back.
                const std::string page = i < topics.size() ? topics[i].page : kHelpIndexPage;
                const std::string next = i == topics.size()      ? topics[0].page
                                         : i + 1 < topics.size() ? topics[i + 1].page
                                                                 : kHelpIndexPage;
                if (leftOut.count(page) == 0) {
                    writeBytes((folder / page).string(), html(language, page, next));
                }
            }
        }
    }

    std::string programDir() const { return m_dir.path().string(); }
    std::string page(const std::string& language, const std::string& page) const {
        return (m_dir.path() / "HTMLHelp" / language / page).string();
    }
    static std::string title(const std::string& language, const std::string& page) {
        return language + ": " + page;
    }

private:
    static std::string html(const std::string& language, const std::string& page,
                            const std::string& next) {
        std::string body;
        for (int i = 1; i <= 120; ++i) {
            body += "<p>" + page + " paragraph " + std::to_string(i) + "</p>\n";
        }
        return "<!DOCTYPE html>\n<html><head><meta charset=\"utf-8\"><title>" +
               title(language, page) + "</title></head>\n<body><h1>" + title(language, page) +
               "</h1>\n<p><a href=\"" + std::string(kHelpIndexPage) + "\">Index</a> <a href=\"" +
               next + "\">" + next + "</a></p>\n" + body + "</body></html>\n";
    }

    TempDir m_dir;
};

} // namespace kelvra::test
