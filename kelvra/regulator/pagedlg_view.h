// SPDX-License-Identifier: MIT
#pragma once

#include "kelvra/regulator/regulatordlg_view.h"

class QButtonGroup;
class QComboBox;

namespace kelvra {

// A parameter page of the current influence (701, 704) or of the parallel programs (801 to
// 804). Its selector ends the page with the id of the sibling page chosen, which the opener
// then opens for the same target.
class PageDlg : public RegulatorDlg {
    Q_OBJECT
public:
    PageDlg(int page, std::uint16_t parameter, QWidget* owner, RegulatorModalRunner runner = {});

    QComboBox* selector() const { return m_selector; }
    // The "ind"/"cap" buttons of page 804 (ids 2045, 2046); null on the other pages.
    QButtonGroup* powerFactorKind() const { return m_kind; }

protected:
    RegulatorChoices choices() const override;
    void fieldLeft(std::uint32_t id) override;

private:
    void buildInfluencePage();
    void buildProgramPage();
    void pageChosen(int index);

    QComboBox* m_selector;
    QButtonGroup* m_kind = nullptr;
};

} // namespace kelvra
