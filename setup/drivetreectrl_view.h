// SPDX-License-Identifier: MIT
#pragma once

#include <QTreeWidget>

#include <string>

namespace setup {

// The tree of drives and folders of the path selection dialog. Folders are read only when an
// item is expanded; an empty placeholder child gives an item its expand button before that.
class CDriveTreeCtrl : public QTreeWidget {
    Q_OBJECT
public:
    explicit CDriveTreeCtrl(QWidget* parent = nullptr);

    // The top level: "/" and the mounted volumes of this machine.
    void fillDrives();
    // Adds one top-level item; removable and CD-ROM drives always get a placeholder, others
    // only when they have a subfolder.
    QTreeWidgetItem* addRoot(const std::string& path, int image);
    // The item's path: its text joined to its ancestors' from the root down.
    std::string fullPath(const QTreeWidgetItem* item) const;
    // Selects and expands the top-level item whose path is the longest prefix of folder.
    void selectDriveOf(const std::string& folder);

    static bool isPlaceholder(const QTreeWidgetItem* item);
    static int imageOf(const QTreeWidgetItem* item);

private:
    void onExpanded(QTreeWidgetItem* item);
    void onCollapsed(QTreeWidgetItem* item);
    void addPlaceholder(QTreeWidgetItem* item);
    void addPlaceholderIfSubfolder(QTreeWidgetItem* item);
    void cancelExpansion(QTreeWidgetItem* item);
    void setImage(QTreeWidgetItem* item, int image, int selectedImage);
};

} // namespace setup
