/*
 * Dialog for one worker's card and periods and for the early-pension result computed from them.
 * The card fields and the earlier-periods table feed fRecord through takeCard and takeEarlier, and
 * each such change calls recount. recount asks PersonService::compute and shows the result in the
 * labels and the Расчет tab. While code fills the widgets, fFilling is set so their change signals
 * neither mark the record changed nor recount. fChanged marks unsaved edits, which reject offers
 * to save; recorded periods are read-only, while earlier ones can be typed, removed or imported
 * from files.
 */
#include "gui/pension/personrightform.h"

#include "app/datetext.h"
#include "app/error.h"
#include "app/outputname.h"
#include "app/ui.h"
#include "formats/tables/tableworkbook.h"
#include "gui/common/datefield.h"
#include "gui/common/windowmemory.h"
#include "gui/reports/reportpreview.h"
#include "pension/pensionreport.h"
#include "pension/personledger.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTabWidget>
#include <QTableWidget>
#include <QVBoxLayout>

#include <algorithm>

namespace {

// Column captions of the recorded-period table; periodCells yields one cell per caption in this
// order, and the workbook export reuses them.
const QStringList kRecordedHeaders{QStringLiteral("С"),      QStringLiteral("По"),
                                   QStringLiteral("Код"),    QStringLiteral("Территория"),
                                   QStringLiteral("Ставка"), QStringLiteral("Откуда период")};
const QStringList kEarlierHeaders{QStringLiteral("С"),
                                  QStringLiteral("По"),
                                  QStringLiteral("Код"),
                                  QStringLiteral("Территория"),
                                  QStringLiteral("Ставка"),
                                  QStringLiteral("Примечание"),
                                  QStringLiteral("Откуда период")};
// Column indexes of the earlier-period table, in the order of kEarlierHeaders.
enum EarlierCol { kFrom, kTo, kCode, kTerritory, kRate, kNote, kSource };

QString dateText(const QDate &d)
{
    return d.isValid() ? DateText::format(d) : QString();
}

QStringList periodCells(const Pension::LedgerPeriod &p)
{
    // An invalid end date is shown as a forecast, and a rate of zero or less as an empty cell.
    return {dateText(p.from), p.to.isValid() ? dateText(p.to) : QStringLiteral("(прогноз)"), p.code,
            p.territory,      p.rate > 0 ? NumberText::format(p.rate) : QString(),           p.source};
}

QTableWidget *table(const QStringList &headers, const char *name, QWidget *parent)
{
    auto *t = new QTableWidget(0, int(headers.size()), parent);
    t->setObjectName(QLatin1String(name));
    t->setHorizontalHeaderLabels(headers);
    t->horizontalHeader()->setStretchLastSection(true);
    // Rows are sized to the font with 6 pixels of room.
    t->verticalHeader()->setDefaultSectionSize(t->fontMetrics().height() + 6);
    return t;
}

void setRow(QTableWidget *t, int row, const QStringList &cells, bool editable)
{
    // Sets only as many columns as the list holds; the rest of the row keeps what it had.
    for (int c = 0; c < cells.size(); ++c) {
        auto *item = new QTableWidgetItem(cells[c]);
        if (!editable)
            item->setFlags(item->flags() & ~Qt::ItemIsEditable);
        t->setItem(row, c, item);
    }
}

QString cell(const QTableWidget *t, int row, int col)
{
    const QTableWidgetItem *i = t->item(row, col);
    // A missing item reads as empty text, and surrounding spaces never count.
    return i ? i->text().trimmed() : QString();
}

} // namespace

TPersonRightForm::TPersonRightForm(Ui &ui, PersonRecord record, QWidget *parent)
    : QDialog(parent), fUi(ui), fRecord(std::move(record))
{
    setObjectName(QStringLiteral("TPersonRightForm"));
    setWindowTitle(QStringLiteral("Стаж и право на пенсию"));
    auto *layout = new QVBoxLayout(this);
    lPerson = new QLabel(this);
    lPerson->setObjectName(QStringLiteral("lPerson"));
    lPerson->setTextInteractionFlags(Qt::TextSelectableByMouse);
    layout->addWidget(lPerson);
    buildCard();
    buildTables();
    buildButtons();
    // fFilling is on while the card and tables are filled, so their change signals neither set
    // fChanged nor recount; the single recount afterwards computes the first result.
    fFilling = true;
    showCard();
    showRecorded();
    showEarlier();
    fFilling = false;
    recount();
    resize(1040, 640);
    // A size remembered under PersonRight, stored when showFor closes the dialog, may replace the
    // default size set just above.
    WindowMemory::restoreSize(this, QStringLiteral("PersonRight"));
}

void TPersonRightForm::showFor(Ui &ui, const QString &num, QWidget *parent)
{
    PersonRecord record;
    try {
        // On a failed load the error names the worker's number, and no dialog opens.
        record = PersonService::load(num);
    } catch (const SomratError &e) {
        ui.error(QStringLiteral("Не удалось собрать стаж работника ") + num + QStringLiteral(": ") + e.message());
        return;
    }
    TPersonRightForm form(ui, std::move(record), parent);
    form.exec();
    WindowMemory::rememberSize(&form, QStringLiteral("PersonRight"));
}

void TPersonRightForm::buildCard()
{
    auto *card = new QGroupBox(QStringLiteral("Карточка"), this);
    auto *form = new QFormLayout(card);
    cbSex = new QComboBox(card);
    cbSex->setObjectName(QStringLiteral("cbSex"));
    cbSex->addItems({QString(), QStringLiteral("М"), QStringLiteral("Ж")});
    lSexHint = new QLabel(card);
    auto *sexRow = new QHBoxLayout;
    sexRow->addWidget(cbSex);
    sexRow->addWidget(lSexHint, 1);
    form->addRow(QStringLiteral("Пол:"), sexRow);

    chInsurance = new QCheckBox(QStringLiteral("указан:"), card);
    chInsurance->setObjectName(QStringLiteral("chInsurance"));
    auto spin = [card](int max, const char *name, const QString &suffix) {
        auto *s = new QSpinBox(card);
        s->setObjectName(QLatin1String(name));
        s->setRange(0, max);
        s->setSuffix(suffix);
        return s;
    };
    sbInsY = spin(80, "sbInsY", QStringLiteral(" г."));
    sbInsM = spin(11, "sbInsM", QStringLiteral(" мес."));
    sbInsD = spin(29, "sbInsD", QStringLiteral(" дн."));
    fInsAsOf = new TDateField(card);
    fInsAsOf->setObjectName(QStringLiteral("fInsAsOf"));
    auto *insRow = new QHBoxLayout;
    for (QWidget *w : std::initializer_list<QWidget *>{chInsurance, sbInsY, sbInsM, sbInsD})
        insRow->addWidget(w);
    insRow->addWidget(new QLabel(QStringLiteral("на"), card));
    insRow->addWidget(fInsAsOf);
    insRow->addStretch();
    form->addRow(QStringLiteral("Страховой стаж:"), insRow);

    chChildren = new QCheckBox(QStringLiteral("имеет двух и более детей"), card);
    chChildren->setObjectName(QStringLiteral("chChildren"));
    form->addRow(QString(), chChildren);
    chForecast = new QCheckBox(QStringLiteral("прогноз при продолжении работы в тех же условиях"), card);
    chForecast->setObjectName(QStringLiteral("chForecast"));
    form->addRow(QString(), chForecast);

    auto *row = new QHBoxLayout;
    row->addWidget(card, 1);
    row->addWidget(buildResult(), 1);
    // The dialog's layout is the vertical one made in the constructor, so this must run after it
    // exists; the card and the result share one row at equal stretch.
    static_cast<QVBoxLayout *>(layout())->addLayout(row);

    connect(cbSex, &QComboBox::currentIndexChanged, this, [this] { takeCard(); });
    for (QSpinBox *s : {sbInsY, sbInsM, sbInsD})
        connect(s, &QSpinBox::valueChanged, this, [this] { takeCard(); });
    connect(fInsAsOf, &QLineEdit::textChanged, this, [this] { takeCard(); });
    for (QCheckBox *c : {chInsurance, chChildren})
        connect(c, &QCheckBox::toggled, this, [this] { takeCard(); });
    // The forecast changes only the count, not the card, so it skips takeCard and does not mark
    // the record changed.
    connect(chForecast, &QCheckBox::toggled, this, [this] { recount(); });
}

// The point, the date of the right and the date of the grant, in bold.
QGroupBox *TPersonRightForm::buildResult()
{
    auto *result = new QGroupBox(QStringLiteral("Право на досрочную пенсию"), this);
    auto *rform = new QFormLayout(result);
    auto bold = [result](const char *name) {
        auto *l = new QLabel(result);
        l->setObjectName(QLatin1String(name));
        l->setTextInteractionFlags(Qt::TextSelectableByMouse);
        l->setWordWrap(true);
        QFont f = l->font();
        f.setBold(true);
        l->setFont(f);
        return l;
    };
    lPoint = bold("lPoint");
    lRight = bold("lRight");
    lGrant = bold("lGrant");
    rform->addRow(QStringLiteral("Пункт:"), lPoint);
    rform->addRow(QStringLiteral("Дата права:"), lRight);
    rform->addRow(QStringLiteral("Дата назначения:"), lGrant);

    return result;
}

void TPersonRightForm::buildTables()
{
    tabs = new QTabWidget(this);
    tabs->setObjectName(QStringLiteral("tabs"));
    tRecorded = table(kRecordedHeaders, "tRecorded", tabs);
    // Periods taken from the lists are only shown; edits belong to the earlier-periods tab.
    tRecorded->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tabs->addTab(tRecorded, QStringLiteral("Периоды из перечней"));

    auto *earlier = new QWidget(tabs);
    auto *el = new QVBoxLayout(earlier);
    tEarlier = table(kEarlierHeaders, "tEarlier", earlier);
    el->addWidget(tEarlier);
    auto *buttons = new QHBoxLayout;
    auto button = [earlier, buttons](const QString &text, const char *name) {
        auto *b = new QPushButton(text, earlier);
        b->setObjectName(QLatin1String(name));
        // Not auto-default, so none of these buttons becomes the dialog's default for Enter.
        b->setAutoDefault(false);
        buttons->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("Добавить"), "bAddEarlier"), &QPushButton::clicked, this,
            &TPersonRightForm::addEarlier);
    connect(button(QStringLiteral("Удалить"), "bRemoveEarlier"), &QPushButton::clicked, this,
            &TPersonRightForm::removeEarlier);
    connect(button(QStringLiteral("Загрузить из файлов ПФР..."), "bImportEarlier"), &QPushButton::clicked, this,
            &TPersonRightForm::importEarlier);
    buttons->addStretch();
    el->addLayout(buttons);
    // This page is tab index 1, which importEarlier switches to.
    tabs->addTab(earlier, QStringLiteral("Периоды до начала учета"));

    mSteps = new QPlainTextEdit(tabs);
    mSteps->setObjectName(QStringLiteral("mSteps"));
    mSteps->setReadOnly(true);
    tabs->addTab(mSteps, QStringLiteral("Расчет"));
    static_cast<QVBoxLayout *>(layout())->addWidget(tabs, 1);
    // A cell edit by the user marks the record changed and recounts; fills done by code are
    // skipped through fFilling.
    connect(tEarlier, &QTableWidget::itemChanged, this, [this] {
        if (fFilling)
            return;
        fChanged = true;
        recount();
    });
}

void TPersonRightForm::buildButtons()
{
    auto *row = new QHBoxLayout;
    auto button = [this, row](const QString &text, const char *name) {
        auto *b = new QPushButton(text, this);
        b->setObjectName(QLatin1String(name));
        b->setAutoDefault(false);
        row->addWidget(b);
        return b;
    };
    connect(button(QStringLiteral("Печать..."), "bPrint"), &QPushButton::clicked, this, &TPersonRightForm::print);
    connect(button(QStringLiteral("В Excel..."), "bSaveXlsx"), &QPushButton::clicked, this,
            &TPersonRightForm::saveXlsx);
    row->addStretch();
    connect(button(QStringLiteral("Сохранить"), "bSave"), &QPushButton::clicked, this, &TPersonRightForm::save);
    // Закрыть goes through the overridden reject, so unsaved changes are asked about.
    connect(button(QStringLiteral("Закрыть"), "bClose"), &QPushButton::clicked, this, &TPersonRightForm::reject);
    static_cast<QVBoxLayout *>(layout())->addLayout(row);
}

void TPersonRightForm::showCard()
{
    const Pension::PersonCard &c = fRecord.card;
    // simplified removes the doubled or trailing space that an empty name part would leave.
    QString person = QStringList{c.fam, c.nam, c.ot}.join(QLatin1Char(' ')).simplified();
    person += QStringLiteral(", страховой номер ") + c.snils;
    person += QStringLiteral(", дата рождения ") +
              (c.birthDate.isValid() ? DateText::format(c.birthDate) : QStringLiteral("не указана в перечнях"));
    if (fRecord.dismissed)
        person += QStringLiteral(", уволен");
    lPerson->setText(person);
    // Index 0 is the blank entry, 1 male and 2 female, matching the items added in buildCard.
    cbSex->setCurrentIndex(c.sex == Pension::Sex::Male ? 1 : c.sex == Pension::Sex::Female ? 2 : 0);
    chInsurance->setChecked(c.insurance.has_value());
    sbInsY->setValue(c.insurance ? c.insurance->years : 0);
    sbInsM->setValue(c.insurance ? c.insurance->months : 0);
    sbInsD->setValue(c.insurance ? c.insurance->days : 0);
    fInsAsOf->setDate(c.insuranceAsOf);
    chChildren->setChecked(c.twoChildren);
    // The forecast starts on only for a worker still employed with continuing periods, and can be
    // switched at all only when such periods exist.
    chForecast->setChecked(!fRecord.dismissed && !fRecord.continuing.isEmpty());
    chForecast->setEnabled(!fRecord.continuing.isEmpty());
}

void TPersonRightForm::showRecorded()
{
    tRecorded->setRowCount(int(fRecord.recorded.size()));
    for (int r = 0; r < fRecord.recorded.size(); ++r)
        setRow(tRecorded, r, periodCells(fRecord.recorded[r]), false);
    tRecorded->resizeColumnsToContents();
}

void TPersonRightForm::showEarlier()
{
    tEarlier->setRowCount(int(fRecord.earlier.size()));
    for (int r = 0; r < fRecord.earlier.size(); ++r) {
        const PersonStore::EarlierPeriod &p = fRecord.earlier[r];
        setRow(tEarlier, r,
               {dateText(p.from), dateText(p.to), p.code, p.territory,
                p.rate > 0 ? NumberText::format(p.rate) : QString(), p.note, p.source},
               true);
        // Where a period came from is the program's to say.
        tEarlier->item(r, kSource)->setFlags(tEarlier->item(r, kSource)->flags() & ~Qt::ItemIsEditable);
    }
    tEarlier->resizeColumnsToContents();
}

void TPersonRightForm::takeCard()
{
    // Ignored while code fills the widgets, so showCard does not mark the record changed.
    if (fFilling)
        return;
    Pension::PersonCard &c = fRecord.card;
    const Pension::Sex sex = Pension::sexFromText(cbSex->currentText());
    // Once the chosen sex differs from the stored one it counts as typed, and nothing here sets it
    // back; showResult then drops the patronymic hint.
    if (sex != c.sex)
        c.sexTyped = true;
    c.sex = sex;
    // The length fields are usable only while the insurance box is checked, and the stored length
    // is cleared when it is not.
    for (QWidget *w : std::initializer_list<QWidget *>{sbInsY, sbInsM, sbInsD, fInsAsOf})
        w->setEnabled(chInsurance->isChecked());
    if (chInsurance->isChecked())
        c.insurance = Pension::Ymd{sbInsY->value(), sbInsM->value(), sbInsD->value()};
    else
        c.insurance.reset();
    c.insuranceAsOf = fInsAsOf->date();
    c.twoChildren = chChildren->isChecked();
    fChanged = true;
    recount();
}

// The earlier periods as typed; a row with a date that is no date stays out of the count, and
// problem names the first such row.
bool TPersonRightForm::takeEarlier(QString *problem)
{
    QList<PersonStore::EarlierPeriod> periods;
    for (int r = 0; r < tEarlier->rowCount(); ++r) {
        PersonStore::EarlierPeriod p;
        // A row added and left empty is no period.
        bool blank = true;
        // The source column is left out because addEarlier fills it in every new row, even one the
        // user leaves empty.
        for (int col = kFrom; col < kSource; ++col)
            blank = blank && cell(tEarlier, r, col).isEmpty();
        if (blank)
            continue;
        const auto from = DateText::parse(cell(tEarlier, r, kFrom));
        const auto to = DateText::parse(cell(tEarlier, r, kTo));
        // A row with an unreadable date is dropped from the count; only the first such row is
        // named, numbered from 1.
        if (!from || !to) {
            if (problem && problem->isEmpty())
                *problem = QStringLiteral("Периоды до начала учета, строка %1: дата должна быть указана в виде "
                                          "ДД.ММ.ГГГГ")
                               .arg(r + 1);
            continue;
        }
        p.from = *from;
        p.to = *to;
        p.code = cell(tEarlier, r, kCode).toUpper();
        p.territory = cell(tEarlier, r, kTerritory).toUpper();
        // An empty or unreadable rate becomes 0, which the tables show as an empty cell.
        p.rate = NumberText::parse(cell(tEarlier, r, kRate)).value_or(0);
        p.note = cell(tEarlier, r, kNote);
        p.source = cell(tEarlier, r, kSource);
        periods.append(p);
    }
    // The record is replaced even when rows were dropped, so the count sees only the readable
    // rows.
    fRecord.earlier = periods;
    // Without a problem pointer the result is always true.
    return !problem || problem->isEmpty();
}

void TPersonRightForm::recount()
{
    if (fFilling)
        return;
    // Rows with bad dates are left out silently here; save is where they are reported.
    takeEarlier(nullptr);
    try {
        fResult = PersonService::compute(fRecord, chForecast->isChecked());
    } catch (const SomratError &e) {
        // A computation error becomes an empty result whose flags hold the message, so the
        // right-date label shows it in brackets after нет.
        fResult = Pension::Result();
        fResult.flags << e.message();
    }
    showResult();
}

void TPersonRightForm::showResult()
{
    const Pension::Sex guessed = Pension::sexFromPatronymic(fRecord.card.ot);
    // The hint appears only when the sex was not typed and the patronymic gives a guess.
    lSexHint->setText(fRecord.card.sexTyped || guessed == Pension::Sex::Unknown ? QString()
                                                                                : QStringLiteral("по отчеству"));
    lPoint->setText(fResult.point.isEmpty() ? QStringLiteral("—") : PensionReport::pointCaption(fResult.point));
    lRight->setText(fResult.rightDate.isValid()
                        ? DateText::format(fResult.rightDate)
                        : QStringLiteral("нет (") + fResult.flags.join(QStringLiteral("; ")) + QLatin1Char(')'));
    lGrant->setText(fResult.grantDate.isValid() ? DateText::format(fResult.grantDate) : QStringLiteral("—"));
    QStringList lines;
    int n = 0;
    // Steps are numbered from 1; warnings follow without numbers.
    for (const QString &s : fResult.steps)
        lines << QString::number(++n) + QStringLiteral(". ") + s;
    for (const QString &w : fResult.warnings)
        lines << QStringLiteral("Внимание: ") + w;
    mSteps->setPlainText(lines.join(QLatin1Char('\n')));
}

void TPersonRightForm::addEarlier()
{
    const int r = tEarlier->rowCount();
    // fFilling keeps the new empty row from marking the record changed or recounting; the first
    // edit in it does both.
    fFilling = true;
    tEarlier->insertRow(r);
    // The source is fixed to the typed-in marker and made read-only, like the source of every
    // other row.
    setRow(tEarlier, r, {QString(), QString(), QString(), QString(), QString(), QString(), Pension::kTypedSource},
           true);
    tEarlier->item(r, kSource)->setFlags(tEarlier->item(r, kSource)->flags() & ~Qt::ItemIsEditable);
    fFilling = false;
    tEarlier->setCurrentCell(r, kFrom);
    tEarlier->editItem(tEarlier->item(r, kFrom));
}

void TPersonRightForm::removeEarlier()
{
    const int r = tEarlier->currentRow();
    // Nothing happens without a current row.
    if (r < 0)
        return;
    tEarlier->removeRow(r);
    fChanged = true;
    recount();
}

void TPersonRightForm::importEarlier()
{
    const QStringList files = fUi.chooseOpenFiles(QStringLiteral("Периоды из файлов индивидуальных сведений"),
                                                  QStringLiteral("Файлы ПФР (*.xml *.XML);;Все файлы (*)"), QString());
    if (files.isEmpty())
        return;
    try {
        const PersonService::Imported got = PersonService::importFiles(fRecord.card.snils, files);
        for (const QString &m : got.messages)
            fUi.warning(m);
        fFilling = true;
        // A file read twice adds its periods once.
        for (const PersonStore::EarlierPeriod &p : got.periods)
            if (std::none_of(fRecord.earlier.cbegin(), fRecord.earlier.cend(),
                             [&p](const PersonStore::EarlierPeriod &h) { return h.sameAs(p); }))
                fRecord.earlier << p;
        // The table is rebuilt from fRecord.earlier, which holds the rows the last count took,
        // with the new periods at its end.
        showEarlier();
        fFilling = false;
        fChanged = true;
        recount();
        // Shows the earlier-periods page where the imported rows are.
        tabs->setCurrentIndex(1);
    } catch (const SomratError &e) {
        // Cleared on failure too; otherwise later edits would stop being counted.
        fFilling = false;
        fUi.error(e.message());
    }
}

void TPersonRightForm::save()
{
    QString problem;
    // Rows with unreadable dates block the save, and the first of them is named.
    if (!takeEarlier(&problem)) {
        fUi.error(problem);
        return;
    }
    try {
        PersonService::save(fRecord);
        // fChanged is cleared only on success, which reject checks to know whether saving worked.
        fChanged = false;
    } catch (const SomratError &e) {
        fUi.error(QStringLiteral("Карточка не сохранена: ") + e.message());
    }
}

void TPersonRightForm::print()
{
    const bool forecast = chForecast->isChecked();
    // The same forecast choice drives both the periods listed and the count printed with them.
    const QList<Pension::LedgerPeriod> periods = PersonService::countedPeriods(fRecord, forecast);
    runReport(this, fUi, [&](TReportManager &r, Progress &) {
        PensionReport::preparePerson(r, fRecord.card, periods, fResult, forecast);
    });
}

void TPersonRightForm::saveXlsx()
{
    const QString file = OutputName::withExtension(
        fUi.chooseSaveFile(QStringLiteral("Сохранение в файл Excel"), QStringLiteral("Книга Excel (*.xlsx)"),
                           QStringLiteral("Стаж ") + fRecord.card.snils + QStringLiteral(".xlsx")),
        OutputName::kWorkbook);
    // An empty name ends the export.
    if (file.isEmpty())
        return;
    const QList<Pension::LedgerPeriod> periods = PersonService::countedPeriods(fRecord, chForecast->isChecked());
    QList<QStringList> rows;
    for (const Pension::LedgerPeriod &p : periods)
        rows << periodCells(p);
    // Sheet layout: one row per counted period under the recorded-period captions, an empty row,
    // then each step and warning in a row of its own.
    rows << QStringList();
    for (const QString &s : fResult.steps + fResult.warnings)
        rows << QStringList{s};
    try {
        writeTableWorkbook(file, QStringLiteral("Стаж"), kRecordedHeaders, int(rows.size()),
                           [&rows](int r) { return rows[r]; });
    } catch (const SomratError &e) {
        fUi.error(e.message());
    }
}

void TPersonRightForm::reject()
{
    if (fChanged) {
        const Ui::Answer a = fUi.askYesNoCancel(QStringLiteral("Карточка и периоды изменены. Сохранить изменения?"));
        // Cancel keeps the dialog open.
        if (a == Ui::Answer::Cancel)
            return;
        if (a == Ui::Answer::Yes) {
            save();
            // A failed save leaves fChanged set, so the dialog stays open with the error shown.
            if (fChanged)
                return;
        }
    }
    // Reached when nothing changed, after No, or after a successful save.
    QDialog::reject();
}
