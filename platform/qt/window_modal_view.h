// SPDX-License-Identifier: MIT
#pragma once

class QDialog;
class QWidget;

namespace kelvra {

// Makes a dialog or message box modal to the windows it belongs to: its owner's window, that
// window's owners and their other owned windows. An application-modal dialog would also block
// the top-level windows of their own, the help window above all, which must stay usable while
// a dialog waits for the user (F1 in a dialog opens it). A box without an owner has no windows
// of its own to block, so it stays modal to the whole application.
void MakeWindowModal(QWidget& dialog);

// exec() of a dialog made window-modal first.
int ExecWindowModal(QDialog& dialog);

} // namespace kelvra
