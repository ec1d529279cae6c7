#include "kelvra/shell/help_topics.h"

#include <array>
#include <string_view>

namespace kelvra {

std::string ProgramDir;
std::string IniPath;

void SetProgramDir(const std::string& dir) {
    ProgramDir = dir;
    // Trailing slashes are dropped, but a lone "/" is kept: "/opt/k//" becomes "/opt/k", and
    // IniPath becomes "/opt/k/KELVRA.INI".
    while (ProgramDir.size() > 1 && ProgramDir.back() == '/') {
        ProgramDir.pop_back();
    }
    IniPath = ProgramDir + "/KELVRA.INI";
}

namespace {

struct Topic {
    int number;
    const char* page;
};

constexpr std::array<Topic, 24> kTopics{{
    {1, "HLP_VANTOR_MAIN.htm"},   {2, "HLP_TIME_PRG.htm"},    {3, "HLP_DIA_DUT.htm"},
    {4, "HLP_DIA_LINTOR.htm"},    {5, "HLP_DIA_LIN.htm"},     {6, "HLP_CURR_PRG.htm"},
    {30, "HLP_PARA_PRG.htm"},     {31, "HLP_PARA_PARAM.htm"}, {32, "HLP_SIN_IKR.htm"},
    {33, "HLP_I_IKR.htm"},        {34, "HLP_COS_IKR.htm"},    {35, "HLP_PARA_LIM.htm"},
    {36, "HLP_PARA_PN.htm"},      {37, "HLP_VANTOR_KNI.htm"}, {1001, "HLP_VANTOR.htm"},
    {1003, "HLP_VANTOR_MAN.htm"}, {1004, "HLP_KELVRA.htm"},   {1005, "HLP_SCREEN.htm"},
    {1006, "HLP_TRAFO.htm"},      {1007, "HLP_LINE.htm"},     {1008, "HLP_SINK.htm"},
    {1009, "HLP_DISPLAY.htm"},    {2001, "HLP_NET_UNOM.htm"}, {3001, "HLP_OPT_LANGUAGE.htm"},
}};

} // namespace

// A linear search of the table. An unknown topic, 0 included, gets the contents page index.htm.
const char* HelpPage(int topic) {
    for (const Topic& t : kTopics) {
        if (t.number == topic) {
            return t.page;
        }
    }
    return "index.htm";
}

std::string HelpViewerFolder(std::int32_t language) {
    // Languages 1 and 2 read the uk pages; every other index reads the de ones.
    return (language == 1 || language == 2) ? "uk" : "de";
}

std::string HelpViewerPath(const std::string& programDir, std::int32_t language, int topic) {
    return programDir + "/HTMLHelp/" + HelpViewerFolder(language) + "/" + HelpPage(topic);
}

std::string HelpBrowserAddress(const std::string& programDir, std::int32_t language, int topic) {
    std::string_view dir = programDir;
    if (!dir.empty() && dir.front() == '/') {
        dir.remove_prefix(1); // "file:///" already carries the root
    }
    return "file:///" + std::string(dir) + "/HTMLHelp/" + (language == 0 ? "de" : "uk") + "/" +
           HelpPage(topic);
}

} // namespace kelvra
