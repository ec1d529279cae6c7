// SPDX-License-Identifier: MIT
#include "setup/drive_list.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <system_error>

namespace setup {

namespace fs = std::filesystem;

namespace {

// The mount table writes ' ', '\t', '\n' and '\\' as three octal digits behind a backslash.
std::string unescapeMountField(const std::string& field) {
    // Each byte is copied as it stands unless it starts an escape of three octal digits.
    std::string out;
    for (std::size_t i = 0; i < field.size(); ++i) {
        if (field[i] == '\\' && i + 3 < field.size()) {
            const std::string digits = field.substr(i + 1, 3);
            if (digits.size() == 3 && digits.find_first_not_of("01234567") == std::string::npos) {
                // The digits are read in base 8, so "040" gives 32, a space; i then moves past the
                // three digits so that they are not copied as well.
                out += static_cast<char>(std::stoi(digits, nullptr, 8));
                i += 3;
                continue;
            }
        }
        out += field[i];
    }
    return out;
}

// A '/' must follow the prefix, so "/mnt2" is not below "/mnt", and "/mnt" is not below itself.
bool isBelow(const std::string& path, const std::string& folder) {
    return path.size() > folder.size() && path.compare(0, folder.size(), folder) == 0 &&
           path[folder.size()] == '/';
}

bool isWithin(const std::string& path, const std::string& root) {
    // isBelow cannot handle "/" as the folder: for "/usr" it would test whether 'u' is a '/', so
    // every absolute path is taken as within the root.
    if (root == "/") {
        return !path.empty() && path[0] == '/';
    }
    return path == root || isBelow(path, root);
}

} // namespace

// A line with fewer than three blank-separated fields is skipped, and fields after the third are
// ignored.
std::vector<MountEntry> parseMounts(const std::string& text) {
    std::vector<MountEntry> mounts;
    std::istringstream lines(text);
    std::string line;
    while (std::getline(lines, line)) {
        std::istringstream fields(line);
        MountEntry entry;
        // Splitting comes before unescaping, since the escapes are what keep a mount point with
        // blanks in one field.
        if (fields >> entry.device >> entry.mountPoint >> entry.fileSystem) {
            entry.device = unescapeMountField(entry.device);
            entry.mountPoint = unescapeMountField(entry.mountPoint);
            mounts.push_back(entry);
        }
    }
    return mounts;
}

// The file system decides before removability: a udf volume on a USB stick still shows CdRomImage,
// and a removable volume is only chosen for file systems that are neither optical nor network.
int driveImageFor(const std::string& fileSystem, bool removable) {
    if (fileSystem == "iso9660" || fileSystem == "udf") {
        return CdRomImage;
    }
    if (fileSystem == "nfs" || fileSystem == "nfs4" || fileSystem == "cifs" ||
        fileSystem == "smb3" || fileSystem == "fuse.sshfs") {
        return NetworkImage;
    }
    return removable ? RemovableImage : FixedImage;
}

std::vector<DriveEntry> drivesFromMounts(const std::vector<MountEntry>& mounts,
                                         bool (*isRemovable)(const std::string& device)) {
    // "/" always comes first as a fixed drive, whatever the table holds.
    std::vector<DriveEntry> drives{{"/", FixedImage}};
    for (const MountEntry& mount : mounts) {
        const std::string& point = mount.mountPoint;
        // Only mounts strictly below these folders count; "/mnt" itself is skipped.
        if (!isBelow(point, "/media") && !isBelow(point, "/run/media") && !isBelow(point, "/mnt")) {
            continue;
        }
        // A mount point listed twice keeps only its first entry, and that entry's file system
        // decides its image.
        bool listed = false;
        for (const DriveEntry& drive : drives) {
            listed = listed || drive.path == point;
        }
        if (!listed) {
            // Without a callback every volume counts as not removable.
            const bool removable = isRemovable != nullptr && isRemovable(mount.device);
            drives.push_back({point, driveImageFor(mount.fileSystem, removable)});
        }
    }
    return drives;
}

bool isRemovableDevice(const std::string& device) {
    // Sources such as "tmpfs" have no block device, so they are never removable.
    if (device.rfind("/dev/", 0) != 0) {
        return false;
    }
    std::error_code error;
    // /sys/class/block/sdb1 leads to .../block/sdb/sdb1; the disk's own folder holds the flag.
    const fs::path node =
        fs::canonical(fs::path("/sys/class/block") / fs::path(device).filename(), error);
    if (error) {
        return false;
    }
    // The partition's own folder is read first, then its parent, the disk; the first flag that can
    // be read decides.
    for (const fs::path& folder : {node, node.parent_path()}) {
        std::ifstream flag(folder / "removable");
        char value = '0';
        if (flag >> value) {
            return value == '1';
        }
    }
    return false;
}

std::vector<DriveEntry> listDrives() {
    // If the table cannot be read, the text is empty and the list holds only "/".
    std::ifstream table("/proc/self/mounts");
    const std::string text{std::istreambuf_iterator<char>(table), std::istreambuf_iterator<char>()};
    return drivesFromMounts(parseMounts(text), &isRemovableDevice);
}

// With drives "/" and "/media/usb", the folder "/media/usb/app" lies within both, and the longer
// root wins, giving index 1; on equal lengths the strict comparison keeps the earlier drive.
int preselectedDrive(const std::vector<DriveEntry>& drives, const std::string& folder) {
    int best = -1;
    std::size_t bestLength = 0;
    for (std::size_t i = 0; i < drives.size(); ++i) {
        const std::string& root = drives[i].path;
        if (isWithin(folder, root) && (best < 0 || root.size() > bestLength)) {
            best = static_cast<int>(i);
            bestLength = root.size();
        }
    }
    return best;
}

// {"/", "usr", "lib"} gives "/usr/lib": no slash is added after "/" because it already ends with
// one.
std::string joinTreePath(const std::vector<std::string>& texts) {
    std::string path;
    for (const std::string& text : texts) {
        if (!path.empty() && path.back() != '/') {
            path += '/';
        }
        path += text;
    }
    return path;
}

// A folder that cannot be opened or read counts as having no subfolder; is_directory follows
// links, so a link to a folder counts.
bool hasSubfolder(const std::string& folder) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        return false;
    }
    // increment with an error code reports a read failure in error instead of throwing; the next
    // pass checks it.
    for (auto it = fs::begin(entries); it != fs::end(entries); it.increment(error)) {
        if (error) {
            return false;
        }
        std::error_code typeError;
        if (it->is_directory(typeError)) {
            return true;
        }
    }
    return false;
}

// Unlike hasSubfolder, a read error partway through keeps the names found so far; only a folder
// that cannot be opened gives nullopt.
std::optional<std::vector<std::string>> listSubfolders(const std::string& folder) {
    std::error_code error;
    fs::directory_iterator entries(folder, error);
    if (error) {
        return std::nullopt;
    }
    std::vector<std::string> names;
    for (auto it = fs::begin(entries); it != fs::end(entries); it.increment(error)) {
        if (error) {
            break;
        }
        std::error_code typeError;
        // An entry whose type cannot be determined is left out.
        if (it->is_directory(typeError)) {
            names.push_back(it->path().filename().string());
        }
    }
    return names;
}

} // namespace setup
