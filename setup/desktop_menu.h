// SPDX-License-Identifier: MIT
#pragma once

#include "setup/execute.h"

#include <string>

namespace setup {

// Puts a program group with one item into the desktop's application menu, the freedesktop way:
// a desktop entry, a directory entry naming the group, and a merge file that makes the group a
// submenu holding the entry.
class DesktopMenu {
public:
    // Resolves the folders the group's files go to: for the user, the data and configuration
    // folders from XDG_DATA_HOME, XDG_CONFIG_HOME and HOME; for all users, the system's
    // /usr/local/share and /etc/xdg, whose files and new folders get the modes 0644 and 0755.
    // Shows text 6002 when they cannot be resolved; later groups then fail.
    void open(FileModes modes = FileModes::User);
    bool isOpen() const { return m_open; }

    // Tests put the system's folders below a folder of their own with this variable.
    static constexpr const char* kSystemRootVariable = "SETUP_SYSTEM_ROOT";

    // Writes the group's files for the program file in destinationFolder. A program's own icon,
    // iconFile (an SVG picture), is copied beside the program as <programFile>.svg and shown by
    // the group; without one the group shows the desktop's science icon. 1 when they are all
    // written; otherwise shows text 6001 and returns 0, leaving no file of the group behind.
    int createGroup(const std::string& groupName, const std::string& programFile,
                    const std::string& itemName, const std::string& destinationFolder,
                    const std::string& iconFile = {});

    const std::string& dataHome() const { return m_dataHome; }
    const std::string& configHome() const { return m_configHome; }

    // File names and contents; public so that their escaping can be checked on its own.
    static std::string fileNamePart(const std::string& text);
    // icon is an icon name or the absolute path of a picture.
    static std::string desktopEntry(const std::string& itemName, const std::string& command,
                                    const std::string& icon = kFallbackIcon);
    static std::string directoryEntry(const std::string& groupName,
                                      const std::string& icon = kFallbackIcon);
    static constexpr const char* kFallbackIcon = "applications-science";
    static std::string mergeFile(const std::string& groupName, const std::string& directoryFile,
                                 const std::string& desktopFile);
    // Exec value of a program path: quoted as one argument by the Desktop Entry rules, then
    // escaped as a string value.
    static std::string execValue(const std::string& programPath);
    // The lines that start the program: Exec with its path, or, for a path with '%' in it,
    // Path with its folder and an Exec that starts it there.
    static std::string execKeys(const std::string& programPath);

private:
    bool m_open = false;
    FileModes m_modes = FileModes::User;
    std::string m_dataHome;
    std::string m_configHome;
};

} // namespace setup
