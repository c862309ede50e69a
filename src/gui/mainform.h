#pragma once

#include <QMainWindow>

class Ui;
class QAction;
class QLabel;
class QTabWidget;

// The main window: the list card, the subdivision table and every command of the program.
class TMainForm : public QMainWindow {
    Q_OBJECT
public:
    explicit TMainForm(Ui &ui, QWidget *parent = nullptr);

    QAction *miSaveCurrentLog;
    QAction *miAbout;
    QAction *miExit;
    QLabel *StStatusBar;

public slots:
    void MnISaveCurrentLogClick();
    void miAboutClick();

private:
    Ui &fUi;
    QTabWidget *PcMain;
};
