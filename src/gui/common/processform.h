#pragma once

#include "app/ui.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// The progress window: a borderless bar with a line of text, kept on top of its owner.
class TProcessForm : public QWidget, public Progress {
    Q_OBJECT
public:
    explicit TProcessForm(QWidget *owner = nullptr);

    void setText(const QString &text) override;
    QString text() const override;
    void setPosition(int position) override;
    int position() const override;
    void setMaximum(int maximum) override;
    void show() override;
    void hide() override;

private:
    void repaintNow();
    QLabel *lInfo;
    QProgressBar *progressBar;
};
