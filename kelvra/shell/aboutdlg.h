#pragma once

#include <QDialog>

namespace kelvra {

// The About box: program icon, name and version.
class AboutDlg : public QDialog {
    Q_OBJECT
public:
    explicit AboutDlg(QWidget* owner);

protected:
    void reject() override { done(2); } // Escape closes like OK
};

} // namespace kelvra
