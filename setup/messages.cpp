#include "setup/messages.h"

namespace setup {

namespace {

kelvra::MessageAnswer show(const std::string& text, kelvra::MessageIcon icon,
                           kelvra::MessageButtons buttons) {
    return kelvra::showMessage({kApplicationTitle, text, icon, buttons, nullptr});
}

} // namespace

std::string formatText(const std::string& format, const std::string& argument) {
    const auto at = format.find("%s");
    if (at == std::string::npos) {
        return format;
    }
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

bool askYesNo(const std::string& text) {
    return show(text, kelvra::MessageIcon::Question, kelvra::MessageButtons::YesNo) ==
           kelvra::MessageAnswer::Yes;
}

} // namespace setup
