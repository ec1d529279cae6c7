// SPDX-License-Identifier: MIT
#pragma once

#include <QDialog>

class QLabel;
class QPushButton;

namespace setup {

// The bar of the progress dialog: dark blue up to the percentage, white after it.
class CProgressBar : public QWidget {
    Q_OBJECT
public:
    explicit CProgressBar(QWidget* parent = nullptr);
    void setPercent(int percent);
    int percent() const { return m_percent; }
    // Where the blue part ends for a width, in pixels.
    static int splitFor(int percent, int width) { return percent * width / 100; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_percent = 0;
};

// The modeless progress dialog (dialog 6000) with its message, bar and Cancel.
class CProgressDlg : public QDialog {
    Q_OBJECT
public:
    explicit CProgressDlg(QWidget* parent);

    virtual void setMessageText(const QString& text);
    // Limited to 100; the bar repaints.
    virtual void setProgress(int percent);

    int percent() const;
    CProgressBar* bar() const { return m_bar; }
    QPushButton* cancelButton() const { return m_cancel; }
    QString messageText() const;

signals:
    // Command 1003 to the frame: the user wants to stop the installation.
    void cancelInstallation();

protected:
    void keyPressEvent(QKeyEvent* event) override;
    void reject() override;

private:
    QLabel* m_message;
    CProgressBar* m_bar;
    QPushButton* m_cancel;
};

} // namespace setup
