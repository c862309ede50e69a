/*
 * Lets the user view and change the program's stored settings and the database it opens, in a
 * three-page dialog above an explanation box. Each time the dialog is shown, loadControls fills
 * the controls from Settings::load and from the ini's database target. bApplayClick turns the
 * controls back into settings and a target, saves both and closes; Cancel closes without saving.
 * Explained check and radio buttons pass through eventFilter: focusing one, or clicking its text,
 * shows its explanation in lExplain, and clicking the text does not switch it. A new database
 * target is only written to the ini and is opened at the next start.
 */
#include "gui/settings/settingsform.h"

#include "app/inifile.h"
#include "app/ui.h"
#include "db/database.h"

#include <QAbstractButton>
#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDir>
#include <QEvent>
#include <QFocusEvent>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabWidget>
#include <QTimer>
#include <QVBoxLayout>

namespace {
const QString kByFio = QStringLiteral("по ФИО");
const QString kBySnils = QStringLiteral("по СНИЛСу");
const QString kExplainPrompt = QStringLiteral("Щелкните на параметр, чтобы увидеть объяснение");

// Radio buttons of one group box, each in a group of its own so the pages do not interfere.
QGroupBox *radioGroup(const QString &title, const QString &label, std::initializer_list<QRadioButton *> buttons,
                      QWidget *parent)
{
    // The buttons arrive without a parent and are reparented to the box, which then owns them.
    auto *box = new QGroupBox(title, parent);
    auto *v = new QVBoxLayout(box);
    if (!label.isEmpty())
        v->addWidget(new QLabel(label, box));
    // The QButtonGroup makes the buttons exclusive within this box. It also gives each button a
    // group() that eventFilter compares when it moves focus to the chosen button.
    auto *group = new QButtonGroup(box);
    for (QRadioButton *b : buttons) {
        b->setParent(box);
        group->addButton(b);
        v->addWidget(b);
    }
    return box;
}
} // namespace

// Builds the pages only; the controls get their values in loadControls when the dialog is shown.
TParamForm::TParamForm(Ui &ui, QWidget *parent) : QDialog(parent), fUi(ui)
{
    setObjectName(QStringLiteral("TParamForm"));
    setWindowTitle(QStringLiteral("Параметры работы программы"));
    resize(620, 520);
    auto *layout = new QVBoxLayout(this);
    pages = new QTabWidget(this);
    layout->addWidget(pages, 1);

    // Page "Общие"
    auto *common = new QWidget(pages);
    auto *cl = new QVBoxLayout(common);
    auto *gSubdiv = new QGroupBox(QStringLiteral("Подразделения"), common);
    auto *gsl = new QVBoxLayout(gSubdiv);
    cbCheckBeforeSave = new QCheckBox(
        QStringLiteral("перед сохранением проверять введенные значения на полноту и корректность"), gSubdiv);
    gsl->addWidget(cbCheckBeforeSave);
    cl->addWidget(gSubdiv);
    auto *gList = new QGroupBox(QStringLiteral("Перечень"), common);
    auto *gll = new QVBoxLayout(gList);
    cbAutoFact = new QCheckBox(QStringLiteral("рассчитывать фактическую численность по позиции автоматически"), gList);
    auto *sortRow = new QHBoxLayout;
    cbSortNameList = new QComboBox(gList);
    cbSortNameList->addItems({kBySnils, kByFio});
    sortRow->addWidget(new QLabel(QStringLiteral("сортировать поименный список по:"), gList));
    sortRow->addWidget(cbSortNameList);
    sortRow->addStretch();
    cbUseLastPosition = new QCheckBox(
        QStringLiteral("использовать при создании перечня за новый отчётный период последнюю позицию ЗЛ"), gList);
    ChkAutoDT = new QCheckBox(QStringLiteral("Автоматически проставлять ДТ и классы УТ"), gList);
    gll->addWidget(cbAutoFact);
    gll->addLayout(sortRow);
    gll->addWidget(cbUseLastPosition);
    gll->addWidget(ChkAutoDT);
    cl->addWidget(gList);
    cl->addStretch();
    // The module may be null. With no module, or with a module on a local file, the label shows
    // the database file path; a server target shows its description instead.
    const TListDBModule *module = TListDBModule::instance();
    lDBPath = new QLabel(module && module->target().isServer()
                             ? QStringLiteral("База данных: ") + module->target().describe()
                             : QStringLiteral("Путь к базе: ") + QDir::toNativeSeparators(databaseFilePath()),
                         common);
    lDBPath->setWordWrap(true);
    lDBPath->setTextInteractionFlags(Qt::TextSelectableByMouse);
    cl->addWidget(lDBPath);
    pages->addTab(common, QStringLiteral("Общие"));

    // Page "Печать"
    auto *print = new QWidget(pages);
    auto *pl = new QVBoxLayout(print);
    rbPrintListNum = new QRadioButton(QStringLiteral("номеру"));
    rbPrintListName = new QRadioButton(QStringLiteral("наименованию подразделения"));
    rbPrintListSection = new QRadioButton(QStringLiteral("наименованию участка"));
    pl->addWidget(radioGroup(QStringLiteral("Перечень и поименный список"),
                             QStringLiteral("При печати сортировать подразделения по"),
                             {rbPrintListNum, rbPrintListName, rbPrintListSection}, print));
    rbPrintNameFIO = new QRadioButton(QStringLiteral("ФИО"));
    rbPrintNameStaff = new QRadioButton(QStringLiteral("наименованию профессии"));
    rbPrintNameSNILS = new QRadioButton(QStringLiteral("страховому номеру"));
    pl->addWidget(radioGroup(QStringLiteral("Поименный список"), QStringLiteral("При печати сортировать работников по"),
                             {rbPrintNameFIO, rbPrintNameStaff, rbPrintNameSNILS}, print));
    // The formats the report preview writes.
    rbPDF = new QRadioButton(QStringLiteral("*.PDF"));
    rbODT = new QRadioButton(QStringLiteral("*.ODT"));
    rbHTML = new QRadioButton(QStringLiteral("*.HTML"));
    auto *gFormat = radioGroup(QStringLiteral("Формат отчетов"), QString(), {rbPDF, rbODT, rbHTML}, print);
    pl->addWidget(gFormat);
    pl->addStretch();
    pages->addTab(print, QStringLiteral("Печать"));

    // Page "База данных"
    auto *dbPage = new QWidget(pages);
    auto *dl = new QVBoxLayout(dbPage);
    auto *gDb = new QGroupBox(QStringLiteral("База данных"), dbPage);
    auto *gdl = new QVBoxLayout(gDb);
    rbDbFile = new QRadioButton(QStringLiteral("файл на этом компьютере (source.db в папке программы)"), gDb);
    rbDbServer = new QRadioButton(QStringLiteral("общая база данных на сервере PostgreSQL"), gDb);
    auto *dbGroup = new QButtonGroup(gDb);
    dbGroup->addButton(rbDbFile);
    dbGroup->addButton(rbDbServer);
    gdl->addWidget(rbDbFile);
    gdl->addWidget(rbDbServer);
    auto *form = new QFormLayout;
    eDbHost = new QLineEdit(gDb);
    eDbHost->setPlaceholderText(QStringLiteral("localhost"));
    sbDbPort = new QSpinBox(gDb);
    // Covers the whole TCP port range. 5432 is PostgreSQL's default port, which
    // dbTargetFromControls stores as 0.
    sbDbPort->setRange(1, 65535);
    sbDbPort->setValue(5432);
    eDbName = new QLineEdit(gDb);
    eDbUser = new QLineEdit(gDb);
    form->addRow(QStringLiteral("Сервер:"), eDbHost);
    form->addRow(QStringLiteral("Порт:"), sbDbPort);
    form->addRow(QStringLiteral("База данных:"), eDbName);
    form->addRow(QStringLiteral("Пользователь:"), eDbUser);
    gdl->addLayout(form);
    lDbPassword = new QLabel(
        QStringLiteral("Пароль берется из файла ~/.pgpass или переменной PGPASSWORD; программа его не хранит."), gDb);
    lDbPassword->setWordWrap(true);
    gdl->addWidget(lDbPassword);
    auto *testRow = new QHBoxLayout;
    bDbTest = new QPushButton(QStringLiteral("Проверить подключение"), gDb);
    bDbTest->setAutoDefault(false);
    testRow->addWidget(bDbTest);
    testRow->addStretch();
    gdl->addLayout(testRow);
    lDbTest = new QLabel(gDb);
    lDbTest->setWordWrap(true);
    lDbTest->setTextInteractionFlags(Qt::TextSelectableByMouse);
    gdl->addWidget(lDbTest);
    dl->addWidget(gDb);
    lDbNote = new QLabel(dbPage);
    lDbNote->setWordWrap(true);
    dl->addWidget(lDbNote);
    dl->addStretch();
    pages->addTab(dbPage, QStringLiteral("База данных"));
    // The two buttons are exclusive, so rbDbServer toggles on either choice and the server fields
    // follow it.
    connect(rbDbServer, &QRadioButton::toggled, this, [this] { updateDbControls(); });
    connect(bDbTest, &QPushButton::clicked, this, &TParamForm::bDbTestClick);

    auto *gExplain = new QGroupBox(QStringLiteral("Объяснение"), this);
    auto *el = new QVBoxLayout(gExplain);
    lExplain = new QLabel(kExplainPrompt, gExplain);
    lExplain->setWordWrap(true);
    // Reserves height for four lines of text, so the box is not sized to the one-line prompt.
    lExplain->setMinimumHeight(lExplain->fontMetrics().lineSpacing() * 4);
    lExplain->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    el->addWidget(lExplain);
    layout->addWidget(gExplain);

    auto *buttons = new QHBoxLayout;
    Button1 = new QPushButton(QStringLiteral("По умолчанию"), this);
    Button1->setToolTip(QStringLiteral("Установить настройки программы, предусмотренные по умолчанию"));
    // Tab never lands on this button, and with autoDefault off, Enter does not press it.
    Button1->setFocusPolicy(Qt::ClickFocus);
    Button1->setAutoDefault(false);
    bApplay = new QPushButton(QStringLiteral("Применить"), this);
    bCancel = new QPushButton(QStringLiteral("Отмена"), this);
    buttons->addWidget(Button1);
    buttons->addStretch();
    buttons->addWidget(bApplay);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);

    // Each explained widget gets its text in fExplanations and this dialog as its event filter, so
    // its focus and mouse events reach eventFilter.
    auto explain = [this](QWidget *w, const QString &text) {
        fExplanations.insert(w, text);
        w->installEventFilter(this);
    };
    explain(cbCheckBeforeSave,
            QStringLiteral("Если данный параметр отмечен галочкой, то при каждом нажатии в окне редактирования "
                           "информации о подразделении кнопки \"Сохранить\" или \"Сохранить и закрыть\", будет "
                           "проводиться проверка наличия данных во всех обязательных полях и все данные будут "
                           "проверяться на правильность заполнения"));
    explain(cbAutoFact,
            QStringLiteral("Если данный параметр отмечен галочкой, то значение в поле \"Фактическая численность "
                           "работников\" таблицы позиций штатного расписания будет рассчитываться автоматически при "
                           "внесении изменений в поименный список или позицию"));
    explain(ChkAutoDT,
            QStringLiteral("Если данный параметр отмечен галочкой, то в окне подразделения дополнительный тариф и "
                           "классы условий труда будут проставляться автоматически по основаниям льготы и позиции "
                           "списка, а при выборе профессии в поименном списке - по позиции штатного расписания"));
    explain(cbUseLastPosition,
            QStringLiteral("При создании перечня за новый отчётный период на основе существующего вновь созданные "
                           "периоды работы ЗЛ будут ассоциированы с позицией, на которой ЗЛ работал последней в "
                           "исходном отчётном периоде"));
    explain(rbPrintListNum,
            QStringLiteral("При печати Перечня льготных профессий и поименного списка подразделения c наименьшим "
                           "номером будут выводиться раньше подразделений с большим номером"));
    explain(rbPrintListName,
            QStringLiteral("При печати Перечня льготных профессий и поименного списка подразделения будут выводиться "
                           "в алфавитном порядке по наименованию подразделения"));
    explain(rbPrintListSection,
            QStringLiteral("При печати Перечня льготных профессий и поименного списка подразделения будут выводиться "
                           "в алфавитном порядке наименований участков"));
    explain(rbPrintNameFIO,
            QStringLiteral("При печати поименного списка работники будут выводится в алфавитном порядке фамилий, "
                           "имен, отчеств"));
    explain(rbPrintNameStaff,
            QStringLiteral("При печати поименного списка работники будут выводится в алфавитном порядке наименований "
                           "профессий, а при совпадении профессии в алфавитном порядке фамилий, имен, отчеств"));
    explain(rbPrintNameSNILS,
            QStringLiteral("При печати поименного списка работники будут выводится в соответствии с их страховым "
                           "номером, то есть работники со страховым номером,начинающимся с 1 будут выведены ранее "
                           "работников с номером, начинающимся на 2 и т.д."));

    explain(rbDbFile, QStringLiteral("Перечни хранятся в файле source.db папки программы; с ним работает один "
                                     "пользователь. Резервные копии файла программа делает сама при запуске"));
    explain(rbDbServer,
            QStringLiteral("Перечни хранятся в базе данных на сервере PostgreSQL, с которой работают несколько "
                           "пользователей. Пароль программа не хранит: он берется из файла ~/.pgpass или "
                           "переменной PGPASSWORD. Резервные копии делает администратор сервера (pg_dump)"));

    connect(bApplay, &QPushButton::clicked, this, &TParamForm::bApplayClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(Button1, &QPushButton::clicked, this, &TParamForm::Button1Click);
}

// Consumes a left-button press, release or double click on the text part of an explained button,
// so the button keeps its state; on release it focuses the button and shows its explanation. Other
// buttons, other events and clicks on the indicator return false and are handled normally.
bool TParamForm::clickOnText(QObject *watched, QEvent *event)
{
    auto *button = qobject_cast<QAbstractButton *>(watched);
    const auto type = event->type();
    if (!button || !fExplanations.contains(watched) ||
        (type != QEvent::MouseButtonPress && type != QEvent::MouseButtonRelease && type != QEvent::MouseButtonDblClick))
        return false;
    const auto *me = static_cast<QMouseEvent *>(event);
    if (me->button() != Qt::LeftButton)
        return false;
    // The indicator's rectangle comes from the button's own style, using an option filled from the
    // button, so the hit test uses the style's geometry.
    QStyleOptionButton opt;
    opt.initFrom(button);
    // Radio buttons and check boxes have different indicator sub-elements, so the one asked for
    // depends on the type.
    const bool radio = qobject_cast<QRadioButton *>(button);
    const QRect box = button->style()->subElementRect(
        radio ? QStyle::SE_RadioButtonIndicator : QStyle::SE_CheckBoxIndicator, &opt, button);
    // A click inside the indicator is left alone, so the box toggles the setting as usual.
    if (box.contains(me->position().toPoint()))
        return false;
    // A click on the text explains the setting and leaves it as it is; the box switches it.
    if (type == QEvent::MouseButtonRelease) {
        // The press was consumed too, so focus is set here by hand. MouseFocusReason keeps
        // eventFilter from moving focus on to the chosen button of the group.
        button->setFocus(Qt::MouseFocusReason);
        lExplain->setText(fExplanations.value(watched));
    }
    // Returning true for the press and the double click as well keeps the button from seeing any
    // part of the click.
    return true;
}

bool TParamForm::eventFilter(QObject *watched, QEvent *event)
{
    if (clickOnText(watched, event))
        return true;
    if (event->type() == QEvent::FocusIn) {
        // Switching pages puts the focus on the page's first button, which need not be the chosen
        // one of its group: the focus then goes to the chosen one, and so does the explanation. A
        // click (which chooses the button) and the arrow keys (which choose as they move) keep it.
        auto *rb = qobject_cast<QRadioButton *>(watched);
        const auto reason = static_cast<QFocusEvent *>(event)->reason();
        if (rb && !rb->isChecked() && reason != Qt::MouseFocusReason) {
            // Deferred to the event loop, with rb as the context, so the move is dropped if rb is
            // deleted. By then a move that chooses the button has finished, and the re-check
            // leaves alone a button that is now chosen or has lost focus.
            QTimer::singleShot(0, rb, [rb] {
                if (!rb->hasFocus() || rb->isChecked())
                    return;
                // Looks among the siblings for the checked button of the same QButtonGroup; if
                // none is checked, focus stays where it is.
                for (QRadioButton *other : rb->parentWidget()->findChildren<QRadioButton *>())
                    if (other->isChecked() && other->group() == rb->group()) {
                        // The chosen button is checked, so its own FocusIn shows its explanation
                        // and asks for no further move.
                        other->setFocus(Qt::TabFocusReason);
                        return;
                    }
            });
        }
        // Shown at once for the focused button, even if the deferred move then replaces it with
        // the chosen button's text.
        lExplain->setText(fExplanations.value(watched));
    }
    else if (event->type() == QEvent::FocusOut)
        lExplain->clear();
    return QDialog::eventFilter(watched, event);
}

void TParamForm::showEvent(QShowEvent *event)
{
    // Settings are reloaded before every show, so changes left unapplied by Cancel are gone the
    // next time the dialog opens.
    loadControls();
    QDialog::showEvent(event);
    bCancel->setFocus();
}

void TParamForm::loadControls()
{
    const Settings::UserSettings s = Settings::load();
    cbCheckBeforeSave->setChecked(s.checkBeforeSave);
    cbAutoFact->setChecked(s.autoFact);
    cbUseLastPosition->setChecked(s.useLastPosition);
    ChkAutoDT->setChecked(s.autoDT);
    // Unknown or empty stored values fall back to rbPrintListName, rbPrintNameStaff and rbPDF. The
    // strings compared here must be the ones settingsFromControls writes.
    if (s.sortListBy == QLatin1String("number"))
        rbPrintListNum->setChecked(true);
    else if (s.sortListBy == QLatin1String("sectionName"))
        rbPrintListSection->setChecked(true);
    else
        rbPrintListName->setChecked(true);
    if (s.sortNameListBy == QLatin1String("FIO"))
        rbPrintNameFIO->setChecked(true);
    else if (s.sortNameListBy == QLatin1String("SNILS"))
        rbPrintNameSNILS->setChecked(true);
    else
        rbPrintNameStaff->setChecked(true);
    if (s.format == QLatin1String("odt"))
        rbODT->setChecked(true);
    else if (s.format == QLatin1String("html"))
        rbHTML->setChecked(true);
    else
        rbPDF->setChecked(true);
    // Only "fam,nam,ot" selects the ФИО item; any other value, "num" included, selects СНИЛС.
    cbSortNameList->setCurrentText(s.sortSubNameListBy == QLatin1String("fam,nam,ot") ? kByFio : kBySnils);

    const DbTarget t = readIniTarget();
    (t.isServer() ? rbDbServer : rbDbFile)->setChecked(true);
    eDbHost->setText(t.host);
    // Port 0 or less means the default, shown as 5432. dbTargetFromControls turns 5432 back into
    // 0, so a target that is read and applied unchanged compares equal.
    sbDbPort->setValue(t.port > 0 ? t.port : 5432);
    eDbName->setText(t.dbname);
    eDbUser->setText(t.user);
    // Clears the last test result, as it may concern a target that is no longer in the fields.
    lDbTest->clear();
    QString note = QStringLiteral("Выбранная база данных откроется при следующем запуске программы.");
    // A target given by --db or SOMRAT_DB takes precedence over these settings, so the note names
    // it; otherwise the note names the open server, if there is one.
    if (dbTargetOverridden())
        note += QStringLiteral(" Сейчас программа запущена с базой данных, указанной параметром --db или "
                               "переменной SOMRAT_DB (") +
                configuredDbTarget().url() + QStringLiteral("): она важнее этих настроек.");
    else if (const TListDBModule *m = TListDBModule::instance(); m && m->target().isServer())
        note += QStringLiteral(" Сейчас открыта: ") + m->target().describe() + QLatin1Char('.');
    lDbNote->setText(note);
    // setChecked above emits toggled only when the state changes, so the server fields' enabled
    // state is also set here explicitly.
    updateDbControls();
}

void TParamForm::updateDbControls()
{
    const bool server = rbDbServer->isChecked();
    // The server fields and the test button can be used only while the server is chosen; their
    // texts stay when they are disabled.
    for (QWidget *w : std::initializer_list<QWidget *>{eDbHost, sbDbPort, eDbName, eDbUser, bDbTest})
        w->setEnabled(server);
}

DbTarget TParamForm::dbTargetFromControls() const
{
    DbTarget t;
    // With the file chosen, a default-constructed DbTarget comes back and the server fields are
    // ignored, however they are filled.
    if (!rbDbServer->isChecked())
        return t;
    t.driver = DbTarget::Driver::Postgres;
    // Host, name and user are trimmed, so stray spaces neither change the target nor reach the
    // driver.
    t.host = eDbHost->text().trimmed();
    // Example: 5432 is stored as 0 and 6543 as 6543, matching how loadControls shows port 0.
    t.port = sbDbPort->value() == 5432 ? 0 : sbDbPort->value();
    t.dbname = eDbName->text().trimmed();
    t.user = eDbUser->text().trimmed();
    return t;
}

void TParamForm::bDbTestClick()
{
    const DbTarget t = dbTargetFromControls();
    lDbTest->setText(QStringLiteral("Подключение к серверу..."));
    // testServerConnection is called on this thread and blocks until it returns, so the label is
    // painted now rather than after the wait.
    lDbTest->repaint();
    // The wait cursor is restored as soon as the call returns, whatever the outcome; an empty
    // error text means the connection succeeded.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const QString error = testServerConnection(t);
    QApplication::restoreOverrideCursor();
    // What went wrong in words of the program first, then the server's or driver's own text.
    lDbTest->setText(error.isEmpty()
                         ? QStringLiteral("Подключение установлено: ") + t.describe() + QLatin1Char('.')
                         : QStringLiteral("Подключиться к серверу не удалось. Проверьте сервер, порт, имя базы "
                                          "данных и пользователя, а также пароль в ~/.pgpass или PGPASSWORD.\n") +
                               error);
}

Settings::UserSettings TParamForm::settingsFromControls() const
{
    // The strings written here are the ones loadControls compares against; changing one means
    // changing both.
    Settings::UserSettings s;
    s.checkBeforeSave = cbCheckBeforeSave->isChecked();
    s.useLastPosition = cbUseLastPosition->isChecked();
    s.autoDT = ChkAutoDT->isChecked();
    s.autoFact = cbAutoFact->isChecked();
    s.sortListBy = rbPrintListNum->isChecked()       ? QStringLiteral("number")
                   : rbPrintListSection->isChecked() ? QStringLiteral("sectionName")
                                                     : QStringLiteral("name");
    s.sortNameListBy = rbPrintNameFIO->isChecked()     ? QStringLiteral("FIO")
                       : rbPrintNameSNILS->isChecked() ? QStringLiteral("SNILS")
                                                       : QStringLiteral("staff");
    s.format = rbODT->isChecked()    ? QStringLiteral("odt")
               : rbHTML->isChecked() ? QStringLiteral("html")
                                     : QStringLiteral("pdf");
    s.sortSubNameListBy =
        cbSortNameList->currentText() == kByFio ? QStringLiteral("fam,nam,ot") : QStringLiteral("num");
    return s;
}

void TParamForm::bApplayClick()
{
    const DbTarget target = dbTargetFromControls();
    // Targets are compared in the normalized form from dbTargetFromControls, so applying an
    // unchanged choice again writes nothing to the ini and shows no message.
    const bool dbChanged = !(target == readIniTarget());
    // Settings are saved first. If that fails, the short circuit skips the target; otherwise the
    // target is written only when it has changed.
    if (!Settings::save(settingsFromControls()) || (dbChanged && !writeIniTarget(target))) {
        // The window stays open, so nothing the user chose is lost.
        fUi.error(QStringLiteral("Не удалось сохранить настройки в файл ") +
                  QDir::toNativeSeparators(programIni().path()) +
                  QStringLiteral(". Проверьте, что файл доступен для записи."));
        return;
    }
    if (dbChanged)
        fUi.information(QStringLiteral("Программа откроет базу данных (") + target.describe() +
                        QStringLiteral(") при следующем запуске."));
    // Closes as accepted only when everything was written.
    accept();
}

// Resets only the on-screen common and print controls; nothing is saved until Apply. ChkAutoDT,
// the report format and the database choice keep their current state.
void TParamForm::Button1Click()
{
    cbCheckBeforeSave->setChecked(true);
    cbAutoFact->setChecked(false);
    cbUseLastPosition->setChecked(false);
    rbPrintListName->setChecked(true);
    rbPrintNameStaff->setChecked(true);
    cbSortNameList->setCurrentText(kByFio);
    fUi.information(QStringLiteral("Установлены настройки программы по умолчанию"));
}
