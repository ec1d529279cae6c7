#pragma once

#include "kelvra/shell/global_dialogs.h"

#include <QDialog>
#include <array>

namespace kelvra {

class FocusLineEdit;

// Transformer parameters of one unit or of all units (tap step, rated power, short-circuit
// resistance and reactance).
class TrafoDlg : public QDialog {
    Q_OBJECT
public:
    TrafoDlg(std::uint16_t parameter, QWidget* owner);
    ~TrafoDlg() override;

    // False when a dialog of this kind is already open: this one then closes at once.
    bool available() const { return m_available; }
    FocusLineEdit* field(std::uint32_t id);
    // OK (1), Cancel (2), Help (3).
    void button(int id);

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    TrafoDialogModel m_model;
    std::array<FocusLineEdit*, 4> m_fields{};
    bool m_available;
};

} // namespace kelvra
