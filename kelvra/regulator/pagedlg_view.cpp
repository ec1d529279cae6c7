// SPDX-License-Identifier: MIT
#include "kelvra/regulator/pagedlg_view.h"

#include "kelvra/controls/dialogunits_view.h"
#include "kelvra/params/strings.h"
#include "kelvra/params/ui_texts.h"
#include "kelvra/regulator/vantor.h"
#include "platform/qt/focus_line_edit_view.h"

#include <QButtonGroup>
#include <QComboBox>
#include <QRadioButton>

#include <array>

namespace kelvra {

namespace {
// All sizes are in dialog units. The width and the button column are the same on every page; only
// the height differs from page to page.
constexpr int kPageWidth = 154; // dialog units
constexpr int kButtonX = 122;
constexpr int kPageComboHeight = 12; // the closed drop-down list

// The current page is 71 units high, the LDC page 77, and every program page 98. The lower frame
// takes height - 28, so it is 43 units on the current page and 70 on a program page.
int pageHeight(int page) {
    switch (page) {
    case RegDlg::PageCurrent:
        return 71;
    case RegDlg::PageLdc:
        return 77;
    default:
        return 98;
    }
}
} // namespace

// The parts are built in order: the page selector, the page's own fields, then the standard
// buttons, whose last argument is height - 16 (82 on a program page).
PageDlg::PageDlg(int page, std::uint16_t parameter, QWidget* owner, RegulatorModalRunner runner)
    : RegulatorDlg(page, parameter, owner, std::move(runner)), m_selector(new QComboBox(this)) {
    const int height = pageHeight(page);
    setUp(kPageWidth, height);
    addFrame(QRect(3, 4, 103, 18));
    addFrame(QRect(3, 24, 116, height - 28));

    // The name "700" matches the selector id that the ComboList texts describe.
    m_selector->setObjectName(QStringLiteral("700"));
    m_selector->setGeometry(dluRect(6, 7, 97, kPageComboHeight));
    const ComboList entries = model().family() == PageFamily::CurrentInfluence
                                  ? ComboList::CurrentInfluencePages
                                  : ComboList::ParallelProgramPages;
    for (const char* text : comboTexts(entries)) {
        m_selector->addItem(QString::fromUtf8(text));
    }
    // selectorIndex is this page's position in its family's list, so the closed selector shows the
    // page that is open.
    m_selector->setCurrentIndex(model().selectorIndex());
    // activated is emitted only when the user chooses an entry, not by the setCurrentIndex above,
    // so building the page does not end it.
    connect(m_selector, &QComboBox::activated, this, &PageDlg::pageChosen);

    if (model().family() == PageFamily::CurrentInfluence) {
        buildInfluencePage();
    } else {
        buildProgramPage();
    }
    addStandardButtons(kButtonX, 5, 19, height - 16);
    const std::uint32_t ikr = model().circulatingCurrentField();
    // Program pages put the focus on their circulating-current field. Influence pages have none
    // and report 0, so the first field of their store order gets the focus instead.
    setInitialFocus(field(ikr != 0 ? ikr : model().storeOrder().front()));
}

void PageDlg::buildInfluencePage() {
    if (model().dialogId() == RegDlg::PageCurrent) {
        addLabel(3014, QRect(7, 35, 66, 10));
        addField(kVarRegISteilheit, QRect(75, 34, 16, 11));
        addText(QStringLiteral("%"), QRect(94, 35, 10, 10));
        addLabel(3015, QRect(7, 49, 66, 10));
        addField(kVarRegILimit, QRect(75, 48, 16, 11));
        addText(QStringLiteral("%"), QRect(94, 49, 10, 10));
        return;
    }
    addLabel(3016, QRect(7, 31, 60, 10));
    addField(kVarRegLDC_R, QRect(71, 30, 22, 11));
    addText(QStringLiteral("Ohm"), QRect(96, 31, 20, 10));
    addLabel(3017, QRect(7, 44, 60, 10));
    addField(kVarRegLDC_X, QRect(71, 43, 22, 11));
    addText(QStringLiteral("Ohm"), QRect(96, 44, 20, 10));
    addLabel(3015, QRect(7, 58, 60, 10));
    addField(kVarRegILimit, QRect(71, 57, 22, 11), false); // edited on page 701
    addText(QStringLiteral("%"), QRect(96, 58, 10, 10));
}

void PageDlg::buildProgramPage() {
    const int page = model().dialogId();
    // Each page has its own three label ids: 3018.. for 801, 3021.. for 802, and so on.
    const int firstLabel = 3018 + 3 * (page - RegDlg::PageDI);
    const std::uint32_t ikr = model().circulatingCurrentField();
    // The limit field's id is taken as two above the circulating-current field's id.
    const std::uint32_t limit = ikr + 2;

    addLabel(firstLabel, QRect(6, 28, 70, 10));
    addField(ikr, QRect(77, 27, 26, 11));
    addText(QStringLiteral("A"), QRect(106, 28, 10, 10));
    addLabel(firstLabel + 1, QRect(6, 42, 70, 10));
    // The steepness is shown but not typed; fieldLeft refills it whenever the circulating-current
    // field is left.
    addField(RegCtl::SteepnessDisplay, QRect(77, 41, 26, 11), false);
    addText(QStringLiteral("%"), QRect(106, 42, 10, 10));
    addLabel(firstLabel + 2, QRect(6, 56, 70, 10));
    addField(limit, QRect(77, 55, 26, 11));
    addText(QStringLiteral("%"), QRect(106, 56, 10, 10));

    // Only "d I" and "d Isin(p) [S]" also ask for the rated power, in kVA. The "d cos(p)" page
    // adds the power factor and its ind/cap kind, and "d Isin(p)" adds nothing.
    if (page == RegDlg::PageDI || page == RegDlg::PageDISinS) {
        addLabel(3007, QRect(6, 76, 64, 10));
        addField(kVarRegPNenn, QRect(72, 75, 31, 11));
        addText(QStringLiteral("kVA"), QRect(106, 76, 13, 10));
    } else if (page == RegDlg::PageDCos) {
        addLabel(3030, QRect(6, 78, 54, 10));
        addField(kVarRegNetzCos, QRect(61, 77, 21, 11));
        m_kind = new QButtonGroup(this);
        const std::array<std::pair<int, int>, 2> radios{
            {{RegCtl::Inductive, 74}, {RegCtl::Capacitive, 83}}};
        for (const auto& [id, y] : radios) {
            auto* radio = new QRadioButton(
                QString::fromUtf8(GetString(static_cast<std::uint32_t>(3031 + id - 2045), 6)),
                this);
            radio->setGeometry(dluRect(84, y, 21, 10));
            m_kind->addButton(radio, id);
        }
        // initialCapacitive reads the sign of the stored angle that acceptChoices writes, so
        // reopening the page shows the last accepted kind.
        const bool capacitive = model().initialCapacitive();
        m_kind->button(capacitive ? RegCtl::Capacitive : RegCtl::Inductive)->setChecked(true);
    }
}

RegulatorChoices PageDlg::choices() const {
    RegulatorChoices c;
    // m_kind exists only on the "d cos(p)" page, so every other page reports not capacitive.
    c.capacitive = m_kind != nullptr && m_kind->checkedId() == RegCtl::Capacitive;
    return c;
}

void PageDlg::fieldLeft(std::uint32_t id) {
    // Leaving the circulating-current field recomputes the steepness from the text as typed,
    // before anything is stored. Id 0 is excluded because influence pages report 0 as their
    // circulating-current field.
    if (id != 0 && id == model().circulatingCurrentField()) {
        field(RegCtl::SteepnessDisplay)
            ->setText(
                QString::fromStdString(model().steepnessText(field(id)->text().toStdString())));
    }
}

// An index outside the family's list, or the page already shown, does nothing. Otherwise the model
// gives up its hold on the dialog kind, and done returns the chosen page's id for the opener to
// open next.
void PageDlg::pageChosen(int index) {
    const std::span<const int> pages = FamilyPages(model().family());
    if (index < 0 || static_cast<std::size_t>(index) >= pages.size() ||
        index == model().selectorIndex()) {
        return;
    }
    const int page = pages[static_cast<std::size_t>(index)];
    model().finish();
    done(page);
}

} // namespace kelvra
