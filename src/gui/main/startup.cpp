#include "gui/main/startup.h"

#include "app/error.h"
#include "app/logger.h"
#include "app/ui.h"
#include "app/version.h"
#include "db/database.h"
#include "gui/common/busywaitview.h"
#include "gui/common/errordialog.h"
#include "gui/common/toolicons.h"
#include "gui/main/application.h"
#include "gui/main/gateform.h"
#include "gui/main/mainform.h"
#include "model/basisrules.h"

#include <QLabel>
#include <QLibraryInfo>
#include <QLocale>
#include <QTimer>
#include <QTranslator>

ProgramWindows::~ProgramWindows() = default;

namespace {
void startupFailure(Ui &ui, const QString &message)
{
    TLogger &log = TLogger::instance();
    log.AddEntry(QStringLiteral("Ошибка при инициализации!!!"));
    log.AddEntry(message);
    ui.error(QStringLiteral("Возникла ошибка при инициализации программы.") + QStringLiteral("\n\r") + message +
             QStringLiteral("\n\r") + QStringLiteral("Укажите, пожалуйста, путь для сохранения лога."));
    const QString file = ui.chooseSaveFile(QStringLiteral("Сохранить лог"),
                                           QStringLiteral("Лог файл Перечня (lgot.log)"), QStringLiteral("lgot.log"));
    if (!file.isEmpty())
        log.Save(file);
}
} // namespace

std::unique_ptr<ProgramWindows> startProgram(SomratApplication &app, Ui &ui)
{
    TLogger &log = TLogger::instance();
    log.AddEntry(QStringLiteral("Логгер успешно создан"));
    const QString versionLine = VersionLine();
    log.AddEntry(QStringLiteral("Запуск программы (") + versionLine + QLatin1Char(')'));

    auto windows = std::make_unique<ProgramWindows>();
    std::unique_ptr<TGateForm> gate;
    try {
        log.AddEntry(QStringLiteral("Инициализация"));
        app.setApplicationName(QStringLiteral("somrat"));
        // Each window's caption is its own: an empty display name keeps the platform from appending
        // the program's name to every caption (which cuts the captions of small dialogs short).
        QApplication::setApplicationDisplayName(QStringLiteral(""));
        ToolIcons::useProgramTheme();

        // Russian regional standards for the windows; dates and numbers in texts keep their fixed
        // formats (DD.MM.YYYY, decimal point) through the date and number modules. The standard
        // dialogs speak Russian where Qt's translations are installed.
        log.AddEntry(QStringLiteral("Установка региональных стандартов"));
        QLocale::setDefault(QLocale(QLocale::Russian, QLocale::Russia));
        auto *qtRussian = new QTranslator(&app);
        if (qtRussian->load(QLocale(), QStringLiteral("qtbase"), QStringLiteral("_"),
                            QLibraryInfo::path(QLibraryInfo::TranslationsPath)))
            app.installTranslator(qtRussian);
        else
            delete qtRussian;

        gate = std::make_unique<TGateForm>();
        gate->lVersion->setText(versionLine);
        gate->show();
        log.AddEntry(QStringLiteral("Отображение окна запуска программы"));

        gate->setStatus(QStringLiteral("Идет загрузка: Установка соединения с БД"));
        log.AddEntry(QStringLiteral("Установка соединения с БД"));
        windows->busyWait = std::make_unique<TBusyWaitView>();
        windows->dbModule = std::make_unique<TListDBModule>();

        gate->setStatus(QStringLiteral("Идет загрузка: Создание форм"));
        log.AddEntry(QStringLiteral("Создание форм"));
        // The rules come before the windows that check bases; without the file the program runs
        // with empty rules (logged there).
        loadBasisRules();
        windows->mainForm = std::make_unique<TMainForm>(ui, gate.get());
        windows->errorForm = std::make_unique<TErrorWithStackTraceForm>(windows->mainForm.get());
        app.setErrorDialog(windows->errorForm.get());

        gate->hide();
        gate.reset();
        // A new empty database replaced a missing one while backups exist: the user must know
        // where the old data is before typing anything into the empty one.
        if (!windows->dbModule->notice().isEmpty()) {
            log.AddEntry(windows->dbModule->notice());
            ui.warning(windows->dbModule->notice());
        }
    } catch (const SomratError &e) {
        gate.reset();
        startupFailure(ui, e.message());
        return nullptr;
    } catch (const std::exception &e) {
        gate.reset();
        startupFailure(ui, QString::fromUtf8(e.what()));
        return nullptr;
    }
    log.AddEntry(QStringLiteral("Инициализация завершена"));
    return windows;
}

bool showMainWindow(SomratApplication &app, ProgramWindows &windows)
{
    bool goOn = true;
    app.guarded([&] { goOn = windows.mainForm->firstShow(); });
    if (goOn) {
        windows.mainForm->show();
        // An empty database: the wizard leads the new user from the list header to the file. It
        // opens over the shown window, once the program's event loop runs.
        if (windows.mainForm->noListAtStart())
            QTimer::singleShot(0, windows.mainForm.get(), &TMainForm::miMasterClick);
    }
    return goOn;
}
