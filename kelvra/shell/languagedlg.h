#pragma once

#include <QDialog>

class QButtonGroup;

namespace kelvra {

// The language of the texts: German, English or Spanish.
class LanguageDlg : public QDialog {
    Q_OBJECT
public:
    explicit LanguageDlg(QWidget* owner);
    ~LanguageDlg() override;

    bool available() const { return m_available; }
    QButtonGroup* choices() { return m_group; }
    void button(int id);

protected:
    void done(int result) override;
    void keyPressEvent(QKeyEvent* event) override;

private:
    QButtonGroup* m_group;
    bool m_available;
};

} // namespace kelvra
