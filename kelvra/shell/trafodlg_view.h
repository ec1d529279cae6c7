// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/engine/global_dialogs.h"
#include "kelvra/shell/globaldlg_view.h"

#include <array>

namespace kelvra {

class FocusLineEdit;

// Transformer parameters of one unit or of all units (tap step, rated power, short-circuit
// resistance and reactance).
class TrafoDlg : public GlobalDlg {
    Q_OBJECT
public:
    TrafoDlg(std::uint16_t parameter, QWidget* owner);
    ~TrafoDlg() override;

    // A field by its variable id: 11..14, and 15, 16 for the end positions.
    FocusLineEdit* field(std::uint32_t id);

protected:
    bool store() override;

private:
    TrafoDialogModel m_model;
    std::array<FocusLineEdit*, 4> m_fields{};
    std::array<FocusLineEdit*, 2> m_limitFields{};
};

} // namespace kelvra
