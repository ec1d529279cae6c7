// SPDX-License-Identifier: MIT
#pragma once

#include <cstdint>
#include <span>
#include <string>

namespace kelvra {

// A help topic and its HTML page.
struct HelpTopic {
    int number;
    const char* page;
};

// Every topic with a page of its own, in the order of help_topic_table.inc.
std::span<const HelpTopic> HelpTopics();

// The page of the contents and of every topic without a page of its own.
inline constexpr const char* kHelpIndexPage = "index.htm";

// The HTML page of a help topic; "index.htm" for every number without a page of its own.
const char* HelpPage(int topic);

// The help folder below ProgramDir for the in-app viewer, which stands in for the help files:
// help_de.hlp for German and any unknown language, help_uk.hlp for English and Spanish.
std::string HelpViewerFolder(std::int32_t language);
// The page the in-app viewer shows for a topic (0 = the contents).
std::string HelpViewerPath(const std::string& programDir, std::int32_t language, int topic);

// The file behind the browser's address of a topic: ProgramDir/HTMLHelp/de/PAGE for German
// and .../uk/PAGE for every other language.
std::string HelpBrowserPath(const std::string& programDir, std::int32_t language, int topic);
// The browser's address of that file, file:///ProgramDir/HTMLHelp/de|uk/PAGE. A leading "/"
// of an absolute folder is not doubled.
std::string HelpBrowserAddress(const std::string& programDir, std::int32_t language, int topic);

} // namespace kelvra
