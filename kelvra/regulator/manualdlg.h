#pragma once

#include <QDialog>

class QPushButton;

namespace kelvra {

class BitButton;

// The modeless manual-operation dialog of one regulator: "H" raises, "T" lowers, "Auto"
// returns to automatic mode. Its buttons' ids are posted to the regulator unchanged.
class ManualDlg : public QDialog {
    Q_OBJECT
public:
    static constexpr int kRaise = 201;
    static constexpr int kLower = 202;
    static constexpr int kAuto = 204;

    ManualDlg(int unit, QWidget* owner);

    int unit() const { return m_unit; }
    BitButton* raiseButton() { return m_raise; }
    BitButton* lowerButton() { return m_lower; }
    QPushButton* autoButton() { return m_auto; }
    QString captionText() const;

signals:
    void command(int code);

protected:
    void paintEvent(QPaintEvent* event) override;
    void closeEvent(QCloseEvent* event) override;
    void reject() override;

private:
    int m_unit;
    BitButton* m_raise;
    BitButton* m_lower;
    QPushButton* m_auto;
};

} // namespace kelvra
