#pragma once

#include <QDialog>

class QComboBox;

namespace kelvra {

// The nominal voltage: one of nine voltages from the list, or typed ("15 kV", "15000").
class NominalVoltageDlg : public QDialog {
    Q_OBJECT
public:
    explicit NominalVoltageDlg(QWidget* owner);
    ~NominalVoltageDlg() override;

    bool available() const { return m_available; }
    QComboBox* combo() { return m_combo; }
    void button(int id);

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QComboBox* m_combo;
    bool m_available;
};

} // namespace kelvra
