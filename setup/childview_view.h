// SPDX-License-Identifier: MIT
#pragma once

#include <QWidget>

namespace setup {

// The welcome view that fills the frame: a white band, a gradient from white to deep blue, the
// banner, three product pictures and the product's title with a shadow.
class CChildView : public QWidget {
    Q_OBJECT
public:
    explicit CChildView(int product, QWidget* parent = nullptr);

    // The title text of a product number.
    static QString titleFor(int product);

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    int m_product;
};

} // namespace setup
