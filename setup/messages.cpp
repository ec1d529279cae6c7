// SPDX-License-Identifier: MIT
#include "setup/messages.h"

#include "setup/setup_texts.h"

#include <cerrno>
#include <cstring>

namespace setup {

namespace {

// Wraps kelvra::showMessage so every box carries kApplicationTitle as its caption, and callers
// choose only the text, icon and buttons.
kelvra::MessageAnswer show(const std::string& text, kelvra::MessageIcon icon,
                           kelvra::MessageButtons buttons) {
    return kelvra::showMessage({kApplicationTitle, text, icon, buttons, nullptr});
}

} // namespace

// Only the first "%s" is replaced. With format "Copy %s to %s" and argument "a" the result is
// "Copy a to %s". Without any "%s" the format comes back unchanged and the argument is dropped.
std::string formatText(const std::string& format, const std::string& argument) {
    const auto at = format.find("%s");
    if (at == std::string::npos) {
        return format;
    }
    // The + 2 skips both characters of "%s".
    return format.substr(0, at) + argument + format.substr(at + 2);
}

void showInfo(const std::string& text) {
    show(text, kelvra::MessageIcon::Information, kelvra::MessageButtons::Ok);
}

void showWarning(const std::string& text) {
    show(text, kelvra::MessageIcon::Exclamation, kelvra::MessageButtons::Ok);
}

void showError(const std::string& text) {
    show(text, kelvra::MessageIcon::Stop, kelvra::MessageButtons::Ok);
}

// Any answer other than Yes counts as No.
bool askYesNo(const std::string& text) {
    return show(text, kelvra::MessageIcon::Question, kelvra::MessageButtons::YesNo) ==
           kelvra::MessageAnswer::Yes;
}

// Maps the errno values the installer knows to its own string ids. EACCES and EPERM share one
// text.
std::string reasonText(int error) {
    std::uint32_t id = 0;
    switch (error) {
    case ENOSPC:
        id = 8003;
        break;
    case EDQUOT:
        id = 8004;
        break;
    case EACCES:
    case EPERM:
        id = 8005;
        break;
    case EROFS:
        id = 8006;
        break;
    case ETXTBSY:
        id = 8007;
        break;
    case ENOENT:
        id = 8008;
        break;
    case EISDIR:
        id = 8009;
        break;
    case ENOTDIR:
        id = 8010;
        break;
    case EFBIG:
        id = 8011;
        break;
    case EIO:
        id = 8012;
        break;
    case ENAMETOOLONG:
        id = 8013;
        break;
    case ELOOP:
        id = 8014;
        break;
    default:
        // Any other errno falls back to std::strerror, so an unlisted value still yields some
        // text.
        return std::strerror(error);
    }
    return GetString(id, 11);
}

} // namespace setup
