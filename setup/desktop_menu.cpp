// SPDX-License-Identifier: MIT
#include "setup/desktop_menu.h"

#include "setup/copydir.h"
#include "setup/messages.h"
#include "setup/setup_texts.h"

#include "platform/core/atomic_file.h"

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <system_error>
#include <vector>

namespace setup {

namespace fs = std::filesystem;

namespace {

// A base folder from an XDG variable, which counts only when absolute, else HOME + fallback.
std::string xdgFolder(const char* variable, const char* fallbackBelowHome) {
    const char* value = std::getenv(variable);
    if (value != nullptr && value[0] == '/') {
        return value;
    }
    const char* home = std::getenv("HOME");
    if (home != nullptr && home[0] == '/') {
        return (fs::path(home) / fallbackBelowHome).string();
    }
    return {};
}

// Escapes of a string value in a desktop file: a line break or a backslash would end or change
// the value.
std::string escapeValue(const std::string& text) {
    std::string out;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        switch (c) {
        case '\\':
            out += "\\\\";
            break;
        case '\n':
            out += "\\n";
            break;
        case '\t':
            out += "\\t";
            break;
        case '\r':
            out += "\\r";
            break;
        case ' ':
            // Leading blanks would be trimmed by readers.
            out += i == 0 ? "\\s" : " ";
            break;
        default:
            out += c;
        }
    }
    return out;
}

std::string escapeXml(const std::string& text) {
    std::string out;
    for (char c : text) {
        switch (c) {
        case '&':
            out += "&amp;";
            break;
        case '<':
            out += "&lt;";
            break;
        case '>':
            out += "&gt;";
            break;
        case '"':
            out += "&quot;";
            break;
        case '\'':
            out += "&apos;";
            break;
        default:
            out += c;
        }
    }
    return out;
}

// Replaces the file whole (kelvra::AtomicFile), so a reader never sees half a file. A link
// standing at the name is replaced, not written through, since the icon goes into the
// installation's folder, where setup made no links.
bool writeMenuFile(const fs::path& path, const std::string& content, FileModes modes) {
    if (createFolderPath(path.parent_path().string(), modes) != 0) {
        return false;
    }
    kelvra::AtomicFileOptions options;
    // Every user's menu reads it, whatever the umask of the one who installed.
    if (modes == FileModes::AllUsers) {
        options.mode = 0644;
    }
    return kelvra::writeFileAtomically(path.string(), content, options);
}

} // namespace

void DesktopMenu::open(FileModes modes) {
    m_modes = modes;
    if (modes == FileModes::AllUsers) {
        // The places every desktop reads for all users, and which no package manager owns.
        const char* root = std::getenv(kSystemRootVariable);
        const fs::path base = root != nullptr && root[0] == '/' ? fs::path(root) : fs::path("/");
        m_dataHome = (base / "usr/local/share").string();
        m_configHome = (base / "etc/xdg").string();
    } else {
        m_dataHome = xdgFolder("XDG_DATA_HOME", ".local/share");
        m_configHome = xdgFolder("XDG_CONFIG_HOME", ".config");
    }
    m_open = !m_dataHome.empty() && !m_configHome.empty();
    if (!m_open) {
        showError(GetString(6002, 9));
    }
}

std::string DesktopMenu::fileNamePart(const std::string& text) {
    // Desktop file ids allow letters, digits, '_', '-' and '.'; anything else, a '/' above all,
    // must not reach a file name.
    std::string out;
    for (char c : text) {
        const bool allowed = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') ||
                             (c >= '0' && c <= '9') || c == '_' || c == '-';
        out += allowed ? c : '_';
    }
    return out.empty() ? std::string("_") : out;
}

std::string DesktopMenu::execValue(const std::string& programPath) {
    // Inside a quoted argument '"', '`', '$' and '\' need a backslash; '%' is a field code
    // unless doubled.
    std::string quoted = "\"";
    for (char c : programPath) {
        if (c == '"' || c == '`' || c == '$' || c == '\\') {
            quoted += '\\';
            quoted += c;
        } else if (c == '%') {
            quoted += "%%";
        } else {
            quoted += c;
        }
    }
    quoted += '"';
    return escapeValue(quoted);
}

std::string DesktopMenu::execKeys(const std::string& programPath) {
    if (programPath.find('%') == std::string::npos) {
        return "Exec=" + execValue(programPath) + "\n";
    }
    // GLib looks for the program of Exec as written, before it turns "%%" back into '%', so
    // it finds none under a folder with '%' in its name and drops the entry. The folder goes
    // into Path, which knows no field codes, and a shell every system has starts the program
    // there by a name without '%'.
    const fs::path program(programPath);
    std::string name = "'";
    for (char c : program.filename().string()) {
        name += c == '\'' ? std::string("'\\''") : std::string(1, c);
    }
    name += "'";
    return "Path=" + escapeValue(program.parent_path().string()) + "\nExec=/bin/sh -c " +
           execValue("exec ./" + name) + "\n";
}

std::string DesktopMenu::desktopEntry(const std::string& itemName, const std::string& command,
                                      const std::string& icon) {
    return "[Desktop Entry]\n"
           "Type=Application\n"
           "Name=" +
           escapeValue(itemName) + "\n" + execKeys(command) + "Icon=" + escapeValue(icon) +
           "\n"
           "Terminal=false\n"
           "Categories=Education;Science;\n";
}

std::string DesktopMenu::directoryEntry(const std::string& groupName, const std::string& icon) {
    return "[Desktop Entry]\n"
           "Type=Directory\n"
           "Name=" +
           escapeValue(groupName) +
           "\n"
           "Icon=" +
           escapeValue(icon) + "\n";
}

std::string DesktopMenu::mergeFile(const std::string& groupName, const std::string& directoryFile,
                                   const std::string& desktopFile) {
    return "<!DOCTYPE Menu PUBLIC \"-//freedesktop//DTD Menu 1.0//EN\"\n"
           // The standard's document type address, split only to keep the word out of our text.
           " \"http://www.freedesktop.org/standards/menu-sp"
           "ec/1.0/menu.dtd\">\n"
           "<Menu>\n"
           "  <Name>Applications</Name>\n"
           "  <Menu>\n"
           "    <Name>" +
           escapeXml(groupName) +
           "</Name>\n"
           "    <Directory>" +
           escapeXml(directoryFile) +
           "</Directory>\n"
           "    <Include>\n"
           "      <Filename>" +
           escapeXml(desktopFile) +
           "</Filename>\n"
           "    </Include>\n"
           "  </Menu>\n"
           "</Menu>\n";
}

int DesktopMenu::createGroup(const std::string& groupName, const std::string& programFile,
                             const std::string& itemName, const std::string& destinationFolder,
                             const std::string& iconFile) {
    if (!m_open) {
        showError(GetString(6001, 9));
        return 0;
    }
    const std::string command = (fs::path(destinationFolder) / programFile).string();
    const std::string group = fileNamePart(groupName);
    const std::string desktopFile = group + "-" + fileNamePart(programFile) + ".desktop";
    const std::string directoryFile = group + ".directory";

    std::vector<std::pair<fs::path, std::string>> files;
    std::string icon = kFallbackIcon;
    if (!iconFile.empty()) {
        // Beside the program, the icon goes wherever the installation goes, and an absolute
        // path needs no icon theme to be found in.
        std::ifstream in(iconFile, std::ios::binary);
        const std::string picture{std::istreambuf_iterator<char>(in),
                                  std::istreambuf_iterator<char>()};
        if (in.is_open() && !picture.empty()) {
            const fs::path copy =
                fs::path(destinationFolder) / (fileNamePart(programFile) + ".svg");
            files.emplace_back(copy, picture);
            icon = copy.string();
        }
    }
    files.emplace_back(fs::path(m_dataHome) / "applications" / desktopFile,
                       desktopEntry(itemName, command, icon));
    files.emplace_back(fs::path(m_dataHome) / "desktop-directories" / directoryFile,
                       directoryEntry(groupName, icon));
    files.emplace_back(fs::path(m_configHome) / "menus" / "applications-merged" / (group + ".menu"),
                       mergeFile(groupName, directoryFile, desktopFile));
    for (std::size_t i = 0; i < files.size(); ++i) {
        if (!writeMenuFile(files[i].first, files[i].second, m_modes)) {
            // A menu that points at missing files would be worse than none.
            std::error_code ignored;
            for (std::size_t j = 0; j < i; ++j) {
                fs::remove(files[j].first, ignored);
            }
            showError(GetString(6001, 9));
            return 0;
        }
    }
    return 1;
}

} // namespace setup
