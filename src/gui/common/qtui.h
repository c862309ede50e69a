#pragma once

#include "app/ui.h"

#include <QWidget>

class QLabel;
class QProgressBar;

// Message boxes and file dialogs.
class QtUi : public Ui {
public:
    explicit QtUi(QWidget *parent = nullptr) : fParent(parent) {}
    void setParent(QWidget *parent) { fParent = parent; }

    void error(const QString &text) override;
    void information(const QString &text) override;
    void warning(const QString &text) override;
    bool confirmOkCancel(const QString &text) override;
    bool confirmYesNo(const QString &text) override;
    bool informOkCancel(const QString &text) override;
    Answer askYesNoCancel(const QString &text) override;
    bool askReopen(const QString &text) override;
    QString chooseOpenFile(const QString &caption, const QString &filter, const QString &dir) override;
    QStringList chooseOpenFiles(const QString &caption, const QString &filter, const QString &dir) override;
    QString chooseFolder(const QString &caption, const QString &dir) override;
    QString chooseSaveFile(const QString &caption, const QString &filter, const QString &fileName) override;

private:
    QWidget *fParent;
};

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
