// Takes the pictures of the user manual: runs the program's own windows on the demonstration list
// of the program folder given with --home, opens each window the manual shows and saves it as a
// PNG file into the folder given with --out. Run by scripts/screenshots under a virtual display
// with a window manager, so the pictures show the windows as a user sees them, frames included.

#include "app/platform.h"
#include "app/programfolder.h"
#include "app/session.h"
#include "gui/common/datefield.h"
#include "gui/common/qtui.h"
#include "gui/editor/subdivisionform.h"
#include "gui/imports/namelistloadform.h"
#include "gui/main/application.h"
#include "gui/main/mainform.h"
#include "gui/main/orgselectform.h"
#include "gui/main/periodselectform.h"
#include "gui/main/startup.h"
#include "gui/search/findemplform.h"
#include "gui/search/topensform.h"
#include "gui/wizard/masterframe.h"
#include "gui/wizard/orgmaster.h"
#include "windowcontrols.h"

#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QEventLoop>
#include <QComboBox>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QScreen>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTableView>
#include <QTableWidget>
#include <QTimer>
#include <QWindow>

#include <cstdio>
#include <algorithm>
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
    // A window larger than the screen (the sizes below are for 1366x768 at 100 %) is made to fit,
    // as a user would make it.
    const QRect avail = w->screen()->availableGeometry();
    const QSize frame = w->frameGeometry().size() - w->size();
    const QSize fitting = w->size().boundedTo(avail.size() - frame);
    if (fitting != w->size()) {
        w->resize(fitting);
        w->move(avail.topLeft());
        wait(300);
    }
    // A window placed with its title bar off the screen is moved into view.
    if (w->frameGeometry().top() < 0 || w->frameGeometry().left() < 0) {
        w->move(60, 40);
        wait(300);
    }
    w->raise();
    w->activateWindow();
    wait(700);
    // A window not painted yet grabs as one colour: it is given time and grabbed again.
    auto blank = [](const QImage &img) {
        if (img.isNull())
            return true;
        const QRgb first = img.pixel(img.width() / 2, img.height() / 2);
        for (int y = 0; y < img.height(); y += std::max(1, img.height() / 40))
            for (int x = 0; x < img.width(); x += std::max(1, img.width() / 40))
                if (img.pixel(x, y) != first)
                    return false;
        return true;
    };
    QPixmap p;
    for (int attempt = 0; attempt < 5 && blank(p.toImage()); ++attempt) {
        if (attempt > 0) {
            w->repaint();
            wait(1000);
        }
        // The frame as the window manager draws it around the window's present geometry.
        const QRect r = w->windowHandle() ? w->geometry().marginsAdded(w->windowHandle()->frameMargins())
                                          : w->frameGeometry();
        p = w->screen()->grabWindow(0, r.x(), r.y(), r.width(), r.height());
    }
    // Under Wine with a scale factor the screen's copy of a large window can come out black: the
    // window as Qt paints it then stands in, without the frame of the window manager.
    if (blank(p.toImage())) {
        p = w->grab();
        std::printf("%s: drawn by the window itself, without its frame\n", qPrintable(name));
    }
    const QString file = QDir(gOut).filePath(name + QStringLiteral(".png"));
    if (blank(p.toImage()) || !p.save(file)) {
        gFailures << name;
        return;
    }
    ++gShots;
    std::printf("%s\n", qPrintable(file));
    std::fflush(stdout);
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
            std::fflush(stdout);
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
    // The questions on the way get the answer that goes on ("are the list's data right?" - yes)
    // or that changes nothing; messages are printed instead of shown.
    void error(const QString &text) override { say("error", text); }
    void information(const QString &text) override { say("information", text); }
    void warning(const QString &text) override { say("warning", text); }
    bool confirmYesNo(const QString &text) override
    {
        say("yes", text);
        return true;
    }
    bool confirmOkCancel(const QString &text) override
    {
        say("cancel", text);
        return false;
    }
    bool informOkCancel(const QString &text) override { return confirmOkCancel(text); }
    Answer askYesNoCancel(const QString &text) override
    {
        say("no", text);
        return Answer::No;
    }

private:
    static void say(const char *kind, const QString &text)
    {
        std::printf("%s: %s\n", kind, qPrintable(QString(text).replace(QLatin1Char('\n'), QLatin1Char(' '))));
        std::fflush(stdout);
    }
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
    control<QTabWidget>(main, "PcMain")->setCurrentIndex(0);
    shot(&main, QStringLiteral("main-card"));
    control<QTabWidget>(main, "PcMain")->setCurrentIndex(1);
    control<QTableWidget>(main, "DgSubdiv")->setCurrentCell(0, 1);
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
        w->resize(1000, 420);
        shot(w, QStringLiteral("check-protocol"));
        closeModal(w);
    });

    ui.files = {textFile};
    withModal(QStringLiteral("text file"), [&] { main.miLoadFromFileClick(); }, [&](QWidget *w) {
        w->resize(1000, 700);
        shot(w, QStringLiteral("namelist-textfile"));
        closeModal(w);
    });

    // A staff table as an HR program exports it: the column window proposes the fields by the
    // headers ("Профессия" is the staff schedule's profession).
    QTemporaryDir tableDir;
    const QString table = tableDir.filePath(QStringLiteral("штат.csv"));
    {
        QFile f(table);
        if (f.open(QIODevice::WriteOnly))
            f.write(QStringLiteral("Подразделение;Участок;СНИЛС;Фамилия;Имя;Отчество;Период с;Период по;Профессия\n"
                                   "1;Участок подготовки и загрузки шихтовых материалов;123-456-781 56;Зайцев;Павел;"
                                   "Игоревич;01.01.2024;31.12.2024;Горновой доменной печи\n"
                                   "2;;123-456-782 57;Белова;Анна;Сергеевна;01.03.2024;31.12.2024;Сталевар\n"
                                   "2;;123-456-783 58;Ершов;Олег;Петрович;01.01.2024;30.06.2024;Машинист вагон-весов\n")
                        .toUtf8());
    }
    ui.files = {table};
    withModal(QStringLiteral("table"), [&] { main.miLoadFromTableClick(); }, [&](QWidget *w) {
        w->move(20, 40);
        shot(w, QStringLiteral("namelist-table"));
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
        // The service of the person in the first row, with the explanation of the date.
        if (auto *f = qobject_cast<TToPensForm *>(w)) {
            f->tResult->selectRow(0);
            withModal(QStringLiteral("person right"), [f] { f->bPersonRight->click(); }, [&](QWidget *p) {
                if (auto *tabs = p->findChild<QTabWidget *>(QStringLiteral("tabs")))
                    tabs->setCurrentIndex(2);
                wait(500);
                shot(p, QStringLiteral("person-right"));
                closeModal(p);
            });
        }
        closeModal(w);
    });

    withModal(QStringLiteral("settings"), [&] { main.miParamClick(); }, [&](QWidget *w) {
        w->move(200, 60);
        shot(w, QStringLiteral("settings"));
        closeModal(w);
    });

    withModal(QStringLiteral("new period"), [&] { main.miNewYearClick(); }, [&](QWidget *w) {
        if (auto *f = qobject_cast<TPeriodSelectForm *>(w)) {
            f->fYear->setText(QStringLiteral("2025"));
            f->cbPeriod->setCurrentIndex(0);
        }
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

int runTour(int argc, char *argv[])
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

int main(int argc, char *argv[])
{
    // The tour searches in a thread of its own: it ends the way the program does.
    return endProcess(runTour(argc, argv));
}
