#pragma once

// gui/common: what every window uses: the Ui of the windows, the grid model and its cell editors,
// icons, dialogs and helpers shared by several rooms.

#include "app/ui.h"

#include <QWidget>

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
