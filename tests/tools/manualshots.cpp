// Takes the pictures of the user manual: runs the program's own windows on the demonstration list
// of the program folder given with --home, opens each window the manual shows and saves it as a
// PNG file into the folder given with --out. Run by scripts/screenshots under a virtual display
// with a window manager, so the pictures show the windows as a user sees them, frames included.

#include "app/programfolder.h"
#include "app/session.h"
#include "application.h"
#include "mainform.h"
#include "namelistloadform.h"
#include "orgmaster.h"
#include "qtui.h"
#include "searchforms.h"
#include "startup.h"
#include "subdivisionform.h"
#include "carddialogs.h"

#include <QDateEdit>
#include <QDir>
#include <QEventLoop>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <functional>
#include <memory>

namespace {

QString gOut;
QStringList gFailures;
int gShots = 0;

void wait(int ms)
{
    QEventLoop loop;
    QTimer::singleShot(ms, &loop, &QEventLoop::quit);
    loop.exec();
}

// The window as the screen shows it, with the window manager's frame.
void shot(QWidget *w, const QString &name)
{
    w->raise();
    w->activateWindow();
    wait(700);
    const QRect r = w->frameGeometry();
    const QPixmap p = w->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    const QString file = QDir(gOut).filePath(name + QStringLiteral(".png"));
    if (p.isNull() || !p.save(file)) {
        gFailures << name;
        return;
    }
    ++gShots;
    std::printf("%s\n", qPrintable(file));
}

// Runs open, which shows a modal window and returns when it closes; use gets the window once it
// is on the screen and must close it. A window that does not come is reported, not waited for.
// When open only starts what shows the window later (later is true), the tour waits for it.
void withModal(const QString &what, const std::function<void()> &open, const std::function<void(QWidget *)> &use,
               bool later = false)
{
    QWidget *before = QApplication::activeModalWidget();
    auto *timer = new QTimer;
    auto caught = std::make_shared<bool>(false);
    int ticks = 0;
    QObject::connect(timer, &QTimer::timeout, [=]() mutable {
        QWidget *w = QApplication::activeModalWidget();
        if (!w || w == before) {
            if (++ticks > 150) { // 15 s
                timer->stop();
                timer->deleteLater();
                gFailures << what;
            }
            return;
        }
        *caught = true;
        timer->stop();
        timer->deleteLater();
        wait(500);
        // A message the window gives on opening ("the subdivision was found for N employees") is
        // read and closed: the picture is of the window under it.
        while (auto *box = qobject_cast<QMessageBox *>(w)) {
            std::printf("message: %s\n", qPrintable(box->text()));
            box->accept();
            wait(400);
            w = QApplication::activeModalWidget();
            if (!w || w == before) {
                gFailures << what;
                return;
            }
        }
        use(w);
    });
    timer->start(100);
    open();
    if (!later && !*caught) {
        timer->stop();
        timer->deleteLater();
        gFailures << what;
    }
}

// Answers the questions the tour's commands ask: the file to read, no folder to save into; every
// message box is shown and then closed by the tour.
class TourUi : public QtUi {
public:
    QStringList files;
    QString chooseOpenFile(const QString &, const QString &, const QString &) override
    {
        return files.isEmpty() ? QString() : files.takeFirst();
    }
    QString chooseFolder(const QString &, const QString &) override { return {}; }
    QString chooseSaveFile(const QString &, const QString &, const QString &) override { return {}; }
};

void closeModal(QWidget *w)
{
    if (auto *d = qobject_cast<QDialog *>(w))
        d->reject();
    else
        w->close();
}

void tour(TMainForm &main, TourUi &ui, const QString &textFile, const QString &isFile)
{
    main.resize(1060, 680);
    main.move(60, 30);
    main.PcMain->setCurrentIndex(0);
    shot(&main, QStringLiteral("main-card"));
    main.PcMain->setCurrentIndex(1);
    main.DgSubdiv->setCurrentCell(0, 1);
    shot(&main, QStringLiteral("main-subdivisions"));

    withModal(QStringLiteral("subdivision"), [&] { main.bEditSubdivClick(); }, [&](QWidget *w) {
        w->resize(1240, 700);
        w->move(20, 10);
        auto *editor = qobject_cast<TSubdivisionForm *>(w);
        if (editor)
            editor->pcMain->setCurrentIndex(0);
        shot(w, QStringLiteral("subdivision-card"));
        if (editor)
            editor->pcMain->setCurrentIndex(1);
        shot(w, QStringLiteral("subdivision-positions"));
        closeModal(w);
    });

    // The whole-list check; its protocol comes up when it has messages, then the folder choice is
    // cancelled.
    withModal(QStringLiteral("protocol"), [&] { main.miSaveClick(); }, [&](QWidget *w) {
        shot(w, QStringLiteral("check-protocol"));
        closeModal(w);
    });

    ui.files = {textFile};
    withModal(QStringLiteral("text file"), [&] { main.miLoadFromFileClick(); }, [&](QWidget *w) {
        w->resize(1000, 700);
        shot(w, QStringLiteral("namelist-textfile"));
        closeModal(w);
    });

    withModal(QStringLiteral("individual information"), [&] { main.loadNameListFromIS({isFile}); },
              [&](QWidget *w) {
                  w->resize(1000, 700);
                  shot(w, QStringLiteral("namelist-is"));
                  closeModal(w);
              });

    withModal(QStringLiteral("preview"), [&] { main.miPrintListClick(); }, [&](QWidget *w) {
        w->resize(1000, 720);
        w->move(60, 10);
        wait(800);
        shot(w, QStringLiteral("report-preview"));
        closeModal(w);
    });

    withModal(QStringLiteral("search"), [&] { main.miFindEmplClick(); }, [&](QWidget *w) {
        if (auto *f = qobject_cast<TFindEmplForm *>(w)) {
            f->fFam->setText(QStringLiteral("С*"));
            f->bFind->click();
            wait(1500);
        }
        shot(w, QStringLiteral("search"));
        closeModal(w);
    });

    withModal(QStringLiteral("to pension"), [&] { main.miToPensClick(); }, [&](QWidget *w) {
        if (auto *f = qobject_cast<TToPensForm *>(w)) {
            f->fFormDate->setDate(QDate(2025, 1, 1));
            f->fToDate->setDate(QDate(2030, 12, 31));
            f->bFind->click();
            wait(1500);
        }
        shot(w, QStringLiteral("to-pension"));
        closeModal(w);
    });

    withModal(QStringLiteral("settings"), [&] { main.miParamClick(); }, [&](QWidget *w) {
        shot(w, QStringLiteral("settings"));
        closeModal(w);
    });

    withModal(QStringLiteral("new period"), [&] { main.miNewYearClick(); }, [&](QWidget *w) {
        shot(w, QStringLiteral("new-period"));
        closeModal(w);
    });

    // The list to copy from, then the window that copies name lists between the two.
    withModal(QStringLiteral("other list"), [&] { main.miLoadFromOtherListClick(); }, [&](QWidget *w) {
        auto *select = qobject_cast<TOrgSelect *>(w);
        if (!select) {
            closeModal(w);
            return;
        }
        for (int row = 0; row < select->DBOrganization->rowCount(); ++row)
            if (select->DBOrganization->item(row, 1)->text() != QLatin1String("2024"))
                select->DBOrganization->selectRow(row);
        withModal(QStringLiteral("copy name lists"), [&] { select->accept(); }, [&](QWidget *copy) {
            copy->resize(1000, 620);
            shot(copy, QStringLiteral("namelist-other-list"));
            closeModal(copy);
        }, true);
    });

    withModal(QStringLiteral("wizard"), [&] { main.miMasterClick(); }, [&](QWidget *w) {
        w->move(40, 20);
        shot(w, QStringLiteral("wizard"));
        closeModal(w);
    });
}

} // namespace

int main(int argc, char *argv[])
{
    SomratApplication app(argc, argv);
    QStringList args = app.arguments();
    args.removeFirst();
    QString textFile, isFile;
    for (int i = 0; i + 1 < args.size(); ++i) {
        if (args[i] == QLatin1String("--out"))
            gOut = args[i + 1];
        else if (args[i] == QLatin1String("--text"))
            textFile = args[i + 1];
        else if (args[i] == QLatin1String("--is"))
            isFile = args[i + 1];
    }
    if (gOut.isEmpty() || textFile.isEmpty() || isFile.isEmpty()) {
        std::fprintf(stderr, "usage: somrat-manualshots --home DIR --out DIR --text FILE --is FILE\n");
        return 2;
    }
    TourUi ui;
    const QString folderError = initProgramFolder(args);
    if (!folderError.isEmpty()) {
        std::fprintf(stderr, "%s\n", qPrintable(folderError));
        return 2;
    }
    auto windows = startProgram(app, ui);
    if (!windows)
        return 1;
    ui.setParent(windows->mainForm.get());
    // The folder holds the demonstration list and its copy for the next period: the program asks
    // which to open. The first list stored, the demonstration list, is taken.
    bool shown = false;
    withModal(QStringLiteral("list choice"), [&] { shown = showMainWindow(app, *windows); }, [&](QWidget *w) {
        shot(w, QStringLiteral("list-choice"));
        if (auto *select = qobject_cast<TOrgSelect *>(w)) {
            for (int row = 0; row < select->DBOrganization->rowCount(); ++row)
                if (select->DBOrganization->item(row, 1)->text() == QLatin1String("2024"))
                    select->DBOrganization->selectRow(row);
            select->accept();
        } else {
            closeModal(w);
        }
    });
    if (!shown)
        return 1;
    QTimer::singleShot(1000, [&] {
        tour(*windows->mainForm, ui, textFile, isFile);
        app.quit();
    });
    app.exec();
    for (const QString &f : gFailures)
        std::fprintf(stderr, "no picture: %s\n", qPrintable(f));
    std::printf("%d pictures\n", gShots);
    return gFailures.isEmpty() ? 0 : 1;
}
