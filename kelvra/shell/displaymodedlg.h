#pragma once

#include <QDialog>

class QButtonGroup;

namespace kelvra {

class clDisplay;

// How a value display writes its value: regular form, polar form or magnitude.
class DisplayModeDlg : public QDialog {
    Q_OBJECT
public:
    DisplayModeDlg(clDisplay& display, QWidget* owner);
    ~DisplayModeDlg() override;

    bool available() const { return m_available; }
    QButtonGroup* choices() { return m_group; }
    void button(int id);

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    clDisplay& m_display;
    QButtonGroup* m_group;
    bool m_available;
};

} // namespace kelvra
