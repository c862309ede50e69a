/*
 * Main window with two tab pages, a Программа menu and a status bar label; the log and About
 * actions call the slots below, and Выход closes the window.
 */
#include "mainform.h"

#include "aboutbox.h"
#include "app/logger.h"
#include "app/ui.h"

#include <QLabel>
#include <QMenuBar>
#include <QStatusBar>
#include <QTabWidget>

TMainForm::TMainForm(Ui &ui, QWidget *parent) : QMainWindow(parent), fUi(ui)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(QStringLiteral("Программа для подготовки перечня"));
    resize(1024, 700);

    PcMain = new QTabWidget(this);
    PcMain->addTab(new QWidget(PcMain), QStringLiteral("Общие данные"));
    PcMain->addTab(new QWidget(PcMain), QStringLiteral("Подразделения (цеха)"));
    setCentralWidget(PcMain);

    QMenu *mProgram = menuBar()->addMenu(QStringLiteral("Программа"));
    miAbout = mProgram->addAction(QStringLiteral("О программе..."), this, &TMainForm::miAboutClick);
    miSaveCurrentLog =
        mProgram->addAction(QStringLiteral("Сохранить текущий лог"), this, &TMainForm::MnISaveCurrentLogClick);
    mProgram->addSeparator();
    miExit = mProgram->addAction(QStringLiteral("Выход"), this, &QWidget::close);

    StStatusBar = new QLabel(this);
    // Stretch factor 1 lets the label take the free width of the status bar.
    statusBar()->addWidget(StStatusBar, 1);
}

void TMainForm::MnISaveCurrentLogClick()
{
    const QString file = fUi.chooseSaveFile(QStringLiteral("Сохранить текущий лог"),
                                            QStringLiteral("Лог файл Перечня (lgot.log)"), QStringLiteral("lgot.log"));
    // An empty name means the user cancelled the file choice, so nothing is saved.
    if (file.isEmpty())
        return;
    if (!TLogger::instance().Save(file))
        fUi.error(QStringLiteral("Не удалось сохранить лог в файл ") + file);
}

void TMainForm::miAboutClick()
{
    // Modal and on the stack: the box lives only while exec runs.
    TAboutBox box(this);
    box.exec();
}
