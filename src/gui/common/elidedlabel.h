#pragma once

#include <QLabel>

// A one-line label for text that comes from the user's data (an organisation name can run to
// hundreds of characters). It never asks for more width than a few characters, so the window's
// size does not depend on the data; what does not fit ends in "…" and the tool tip then shows the
// whole text. text() is always the whole text.
class TElidedLabel : public QLabel {
    Q_OBJECT
public:
    explicit TElidedLabel(QWidget *parent = nullptr);

    QSize minimumSizeHint() const override;
    QSize sizeHint() const override;

    // The text as painted: the whole text or its shortened form.
    QString shownText() const;
    bool isElided() const { return shownText() != text(); }

protected:
    void paintEvent(QPaintEvent *event) override;
    bool event(QEvent *event) override;
};
