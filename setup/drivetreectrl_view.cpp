// SPDX-License-Identifier: MIT
#include "setup/drivetreectrl_view.h"

#include "setup/drive_list.h"
#include "setup/images_view.h"

#include <QSignalBlocker>

#include <vector>

namespace setup {

namespace {

// Per-item state is kept in the item's data under these roles, so the static helpers can read it
// from any item.
constexpr int kImageRole = Qt::UserRole;
constexpr int kSelectedImageRole = Qt::UserRole + 1;
constexpr int kPlaceholderRole = Qt::UserRole + 2;
constexpr int kRootRole = Qt::UserRole + 3;

} // namespace

CDriveTreeCtrl::CDriveTreeCtrl(QWidget* parent) : QTreeWidget(parent) {
    setHeaderHidden(true);
    setColumnCount(1);
    setRootIsDecorated(true);
    setIconSize(QSize(16, 16));
    connect(this, &QTreeWidget::itemExpanded, this, &CDriveTreeCtrl::onExpanded);
    connect(this, &QTreeWidget::itemCollapsed, this, &CDriveTreeCtrl::onCollapsed);
    // The icon follows the current item: the previous one goes back to its normal image and the
    // new one shows its selected image, so a folder is drawn open (OpenFolderImage) while it is
    // current.
    connect(this, &QTreeWidget::currentItemChanged, this,
            [this](QTreeWidgetItem* current, QTreeWidgetItem* previous) {
                if (previous != nullptr) {
                    previous->setIcon(0, driveImage(imageOf(previous)));
                }
                if (current != nullptr) {
                    current->setIcon(0, driveImage(current->data(0, kSelectedImageRole).toInt()));
                }
            });
}

void CDriveTreeCtrl::setImage(QTreeWidgetItem* item, int image, int selectedImage) {
    item->setData(0, kImageRole, image);
    item->setData(0, kSelectedImageRole, selectedImage);
    item->setIcon(0, driveImage(image));
}

bool CDriveTreeCtrl::isPlaceholder(const QTreeWidgetItem* item) {
    return item->data(0, kPlaceholderRole).toBool();
}

int CDriveTreeCtrl::imageOf(const QTreeWidgetItem* item) {
    return item->data(0, kImageRole).toInt();
}

void CDriveTreeCtrl::fillDrives() {
    for (const DriveEntry& drive : listDrives()) {
        addRoot(drive.path, drive.image);
    }
}

QTreeWidgetItem* CDriveTreeCtrl::addRoot(const std::string& path, int image) {
    auto* item = new QTreeWidgetItem(this, QStringList(QString::fromStdString(path)));
    // The root mark makes onExpanded and onCollapsed always give a drive its placeholder again.
    item->setData(0, kRootRole, true);
    setImage(item, image, image);
    // A drive whose medium may be missing is read only when the user opens it.
    if (image == RemovableImage || image == CdRomImage) {
        addPlaceholder(item);
    } else {
        addPlaceholderIfSubfolder(item);
    }
    return item;
}

void CDriveTreeCtrl::addPlaceholder(QTreeWidgetItem* item) {
    auto* placeholder = new QTreeWidgetItem(item, QStringList(QString()));
    placeholder->setData(0, kPlaceholderRole, true);
    setImage(placeholder, FolderImage, FolderImage);
}

void CDriveTreeCtrl::addPlaceholderIfSubfolder(QTreeWidgetItem* item) {
    if (hasSubfolder(fullPath(item))) {
        addPlaceholder(item);
    }
}

// Walks up through the parents and prepends each text: a drive "/media/usb" with a child "data"
// gives "/media/usb/data".
std::string CDriveTreeCtrl::fullPath(const QTreeWidgetItem* item) const {
    std::vector<std::string> texts;
    for (const QTreeWidgetItem* at = item; at != nullptr; at = at->parent()) {
        texts.insert(texts.begin(), at->text(0).toStdString());
    }
    return joinTreePath(texts);
}

// The top-level texts are the drive paths, and the list keeps their order, so the returned index
// is also the top-level index; the image value plays no part in the match.
void CDriveTreeCtrl::selectDriveOf(const std::string& folder) {
    std::vector<DriveEntry> drives;
    for (int i = 0; i < topLevelItemCount(); ++i) {
        drives.push_back({topLevelItem(i)->text(0).toStdString(), 0});
    }
    const int index = preselectedDrive(drives, folder);
    if (index >= 0) {
        QTreeWidgetItem* item = topLevelItem(index);
        item->setExpanded(true);
        setCurrentItem(item);
    }
}

void CDriveTreeCtrl::cancelExpansion(QTreeWidgetItem* item) {
    // Signals are blocked so that this collapse does not reach onCollapsed, which would clear the
    // children and add a placeholder again.
    const QSignalBlocker blocker(this);
    item->setExpanded(false);
}

void CDriveTreeCtrl::onExpanded(QTreeWidgetItem* item) {
    const std::string path = fullPath(item);
    // Because collapsing drops all children, an item being expanded holds at most its placeholder,
    // and that is removed before the real folders are added.
    if (item->childCount() > 0) {
        delete item->takeChild(0);
    }
    const auto folders = listSubfolders(path);
    if (!folders) {
        // No medium or no access: a drive keeps its button so that the user can try again.
        if (item->data(0, kRootRole).toBool()) {
            addPlaceholder(item);
        }
        cancelExpansion(item);
        return;
    }
    for (const std::string& name : *folders) {
        auto* child = new QTreeWidgetItem(item, QStringList(QString::fromStdString(name)));
        setImage(child, FolderImage, OpenFolderImage);
        // Each subfolder is probed once for its own subfolders to decide whether it shows an
        // expand button.
        addPlaceholderIfSubfolder(child);
    }
    // An empty folder folds up again and, with no placeholder left, loses its button.
    if (folders->empty()) {
        cancelExpansion(item);
    }
}

void CDriveTreeCtrl::onCollapsed(QTreeWidgetItem* item) {
    // A collapsed item forgets its children, so that opening it again reads the folder anew.
    bool currentWasInside = false;
    // Walks up from the current item; if any item on the way is a direct child of item, the
    // current item lies below item and is about to be deleted, so the selection first moves up to
    // item.
    for (QTreeWidgetItem* at = currentItem(); at != nullptr; at = at->parent()) {
        currentWasInside = currentWasInside || (at->parent() == item);
    }
    if (currentWasInside) {
        setCurrentItem(item);
    }
    // takeChildren detaches the children first, and qDeleteAll then deletes them.
    qDeleteAll(item->takeChildren());
    if (item->data(0, kRootRole).toBool()) {
        addPlaceholder(item);
    } else {
        addPlaceholderIfSubfolder(item);
    }
}

} // namespace setup
