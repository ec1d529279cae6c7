// SPDX-License-Identifier: MIT
#include "kelvra/help/help_topics.h"

#include <string_view>

namespace kelvra {

namespace {

// Each HELP_TOPIC(number, page) line of the included table becomes one entry, in table order.
constexpr HelpTopic kTopics[] = {
#define HELP_TOPIC(number, page) {number, page},
#include "kelvra/help/help_topic_table.inc"
#undef HELP_TOPIC
};

} // namespace

std::span<const HelpTopic> HelpTopics() {
    return kTopics;
}

const char* HelpPage(int topic) {
    // A linear search in which the first entry with the number wins.
    for (const HelpTopic& t : kTopics) {
        if (t.number == topic) {
            return t.page;
        }
    }
    return kHelpIndexPage;
}

std::string HelpViewerFolder(std::int32_t language) {
    // Languages 1 and 2 map to uk, and every other value maps to de.
    return (language == 1 || language == 2) ? "uk" : "de";
}

std::string HelpViewerPath(const std::string& programDir, std::int32_t language, int topic) {
    return programDir + "/HTMLHelp/" + HelpViewerFolder(language) + "/" + HelpPage(topic);
}

std::string HelpBrowserPath(const std::string& programDir, std::int32_t language, int topic) {
    // Unlike the viewer, only language 0 maps to de here, so language 3 uses de in the viewer but
    // uk in the browser.
    return programDir + "/HTMLHelp/" + (language == 0 ? "de" : "uk") + "/" + HelpPage(topic);
}

std::string HelpBrowserAddress(const std::string& programDir, std::int32_t language, int topic) {
    const std::string path = HelpBrowserPath(programDir, language, topic);
    std::string_view rest = path;
    if (!rest.empty() && rest.front() == '/') {
        rest.remove_prefix(1); // "file:///" already carries the root
    }
    return "file:///" + std::string(rest);
}

} // namespace kelvra
