// SPDX-License-Identifier: MIT
#include "setup/drive_list.h"

#include "tests/support/temp_dir.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

namespace setup {
namespace {

namespace fs = std::filesystem;
using kelvra::test::TempDir;
using kelvra::test::writeBytes;

// Only devices whose name starts with /dev/sdb count as removable here. rfind from position 0 is a
// prefix test.
bool removableWhenSdb(const std::string& device) {
    return device.rfind("/dev/sdb", 0) == 0;
}

TEST(DriveList, VolumesFromTheMountTable) {
    const std::string table = "/dev/sda1 / ext4 rw 0 0\n"
                              "proc /proc proc rw 0 0\n"
                              "/dev/sda2 /home ext4 rw 0 0\n"
                              "/dev/sdb1 /media/u/USB\\040STICK vfat rw 0 0\n"
                              "/dev/sr0 /media/u/CD iso9660 ro 0 0\n"
                              "/dev/sr1 /run/media/u/DVD udf ro 0 0\n"
                              "srv:/x /mnt/nfs nfs4 rw 0 0\n"
                              "//srv/share /mnt/smb cifs rw 0 0\n"
                              "u@h:/ /mnt/ssh fuse.sshfs rw 0 0\n"
                              "/dev/sdc1 /mnt/data ext4 rw 0 0\n"
                              "/dev/sdc1 /mnt/data ext4 rw 0 0\n"
                              "tmpfs /media tmpfs rw 0 0\n"
                              "/dev/sdd1 /mntx ext4 rw 0 0\n";
    // The expected list keeps the table's order and lists the repeated /mnt/data once. The "\040"
    // in a mount path becomes a blank. /home, /mntx, proc and the tmpfs on /media are left out.
    // The file system type chooses the image: iso9660 and udf give a CD image, nfs4, cifs and
    // fuse.sshfs a network image, and anything else depends on the removable check.
    const auto drives = drivesFromMounts(parseMounts(table), &removableWhenSdb);
    const std::vector<std::pair<std::string, int>> expected = {
        {"/", FixedImage},           {"/media/u/USB STICK", RemovableImage},
        {"/media/u/CD", CdRomImage}, {"/run/media/u/DVD", CdRomImage},
        {"/mnt/nfs", NetworkImage},  {"/mnt/smb", NetworkImage},
        {"/mnt/ssh", NetworkImage},  {"/mnt/data", FixedImage},
    };
    ASSERT_EQ(drives.size(), expected.size());
    for (std::size_t i = 0; i < drives.size(); ++i) {
        EXPECT_EQ(drives[i].path, expected[i].first);
        EXPECT_EQ(drives[i].image, expected[i].second) << drives[i].path;
    }
    // listDrives reads the running system, so only its first entry, /, is checked.
    EXPECT_FALSE(listDrives().empty());
    EXPECT_EQ(listDrives().front().path, "/");
}

TEST(DriveList, PreselectsTheLongestPrefix) {
    // The result is the index of the drive with the longest path that contains the folder by whole
    // components. "/media/u/CDX" therefore falls back to "/" at index 0. A relative folder, or one
    // with no matching drive, gives -1.
    const std::vector<DriveEntry> drives = {{"/", 0}, {"/media/u/CD", 2}, {"/media/u/CD2", 2}};
    struct Case {
        const char* folder;
        int index;
    };
    const Case cases[] = {
        {"/home/u", 0},        {"/media/u/CD", 1},  {"/media/u/CD/x", 1},
        {"/media/u/CD2/y", 2}, {"/media/u/CDX", 0}, {"relative", -1},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(preselectedDrive(drives, c.folder), c.index) << c.folder;
    }
    EXPECT_EQ(preselectedDrive({{"/media/u/CD", 2}}, "/home/u"), -1);
}

TEST(DriveList, JoinsTreeTexts) {
    // Parts are joined with '/', with none added after a root of "/", and no parts give an empty
    // text.
    EXPECT_EQ(joinTreePath({"/"}), "/");
    EXPECT_EQ(joinTreePath({"/", "home", "u"}), "/home/u");
    EXPECT_EQ(joinTreePath({"/media/u/CD", "docs"}), "/media/u/CD/docs");
    EXPECT_EQ(joinTreePath({}), "");
}

TEST(DriveList, ReadsSubfolders) {
    TempDir dir;
    fs::create_directories(dir.file("a/inner"));
    fs::create_directories(dir.file(".hidden"));
    fs::create_directories(dir.file("files"));
    writeBytes(dir.file("files/only.txt"), "x");
    writeBytes(dir.file("top.txt"), "x");

    // A folder holding only files has no subfolder, and a missing folder simply gives false.
    EXPECT_TRUE(hasSubfolder(dir.path().string()));
    EXPECT_TRUE(hasSubfolder(dir.file("a")));
    EXPECT_FALSE(hasSubfolder(dir.file("files")));
    EXPECT_FALSE(hasSubfolder(dir.file("missing")));

    // Hidden folders are listed and files are not. Since the order is not fixed, the names are
    // sorted before comparing.
    auto names = listSubfolders(dir.path().string());
    ASSERT_TRUE(names.has_value());
    std::sort(names->begin(), names->end());
    EXPECT_EQ(*names, (std::vector<std::string>{".hidden", "a", "files"}));
    EXPECT_EQ(listSubfolders(dir.file("files")), std::vector<std::string>{});
    // A folder holding only files gives an empty list, while a missing one gives no list at all.
    EXPECT_FALSE(listSubfolders(dir.file("missing")).has_value());
}

} // namespace
} // namespace setup
