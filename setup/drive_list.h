// SPDX-License-Identifier: MIT
#pragma once

#include <optional>
#include <string>
#include <vector>

namespace setup {

// Images of the path tree's image list.
enum DriveImage : int {
    FixedImage = 0,
    RemovableImage = 1,
    CdRomImage = 2,
    NetworkImage = 3,
    FolderImage = 4,
    OpenFolderImage = 5
};

struct DriveEntry {
    std::string path;
    int image = FixedImage;
};

// One line of a mount table: where and what.
struct MountEntry {
    std::string device;
    std::string mountPoint;
    std::string fileSystem;
};

// Lines of /proc/self/mounts, with the octal escapes of blanks undone.
std::vector<MountEntry> parseMounts(const std::string& text);

// The image a mounted volume shows, from its file system and whether its device is removable.
int driveImageFor(const std::string& fileSystem, bool removable);

// "/" and every volume mounted below /media, /run/media or /mnt, in table order. isRemovable
// answers for a device path.
std::vector<DriveEntry> drivesFromMounts(const std::vector<MountEntry>& mounts,
                                         bool (*isRemovable)(const std::string& device));

// The drives of this machine.
std::vector<DriveEntry> listDrives();

// Whether the block device behind a /dev path says it is removable.
bool isRemovableDevice(const std::string& device);

// The index of the drive whose path is the longest prefix (at a folder boundary) of folder, or
// -1 when none is.
int preselectedDrive(const std::vector<DriveEntry>& drives, const std::string& folder);

// Tree texts from the root down joined into a path, with a "/" between two texts unless the
// upper one already ends with one.
std::string joinTreePath(const std::vector<std::string>& texts);

// True when folder has a subfolder other than "." and "..".
bool hasSubfolder(const std::string& folder);

// The subfolders of folder in the order the file system lists them, hidden ones included; none
// when the folder cannot be read.
std::optional<std::vector<std::string>> listSubfolders(const std::string& folder);

} // namespace setup
