/*
 * Wizard page for one staff position of a subdivision: the profession, its counts and dates, the
 * bases of the benefit, the list position, the extra tariff, the working-conditions class and the
 * supporting documents. load copies the page's pos record into the controls with fLoading set, so
 * the change signals it fires do not write back. Plain fields return through store, which copies
 * all of them into the record and calls changed(). The bases, list12 and the tariff go through the
 * model's positionPage setters and then reload, because load takes list codes, tariff state and
 * class state from the model. mark colours the captions from the problems found.
 */
#include "gui/wizard/masterframe.h"
#include "gui/wizard/orgmaster.h"
#include "gui/wizard/wizardwidgets.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace WizardWidgets;

namespace {

class PositionFrame : public TMasterFrame {
public:
    PositionFrame(TOrgMaster *m, TMPage *p) : TMasterFrame(m, p)
    {
        // The title names the subdivision this position page belongs to.
        addTitle(kStage4, QStringLiteral("Подразделение (цех) ") + p->parent->subdivRec.getName());
        auto *box = new QGroupBox(QStringLiteral("Позиции штатного расписания"), this);
        auto *g = new QGridLayout(box);
        fProff = lineEdit(box, "fProff");
        fOkpdtr = lineEdit(box, "fOkpdtr");
        fDiscr = lineEdit(box, "fDiscr");
        fTotal = lineEdit(box, "fTotal");
        fTotal->setMaximumWidth(110);
        fFact = lineEdit(box, "fFact");
        fFact->setMaximumWidth(110);
        fBeg = lineEdit(box, "fBegDate", kDateMask);
        fBeg->setMaximumWidth(110);
        fEnd = lineEdit(box, "fEndDate", kDateMask);
        fEnd->setMaximumWidth(110);
        cbStatus = choiceBox(box, "cbChangeType", false);
        // The change types come from the options; the row is shown only for corrective lists, in
        // load.
        cbStatus->addItems(fModel.options().choices.position.changeTypes);
        // Names take the whole width; counts and dates stand in pairs, each caption whole.
        lProff = row(g, 0, QStringLiteral("Профессия"), fProff, 3);
        row(g, 1, QStringLiteral("Наименование по ОКПДТР"), fOkpdtr, 3);
        row(g, 2, QStringLiteral("Характер работы"), fDiscr, 3);
        lTotal = row(g, 3, QStringLiteral("Численность по штатному расписанию"), fTotal);
        // Fact stands beside total on row 3, end date beside begin date on row 4.
        lFact = pairedRow(g, 3, QStringLiteral("Фактическая численность"), fFact);
        lBeg = row(g, 4, QStringLiteral("Дата ввода в штатное расписание"), fBeg);
        lEnd = pairedRow(g, 4, QStringLiteral("Дата вывода из штатного расписания"), fEnd);
        lStatus = row(g, 5, QStringLiteral("Тип изменения позиции перечня"), cbStatus, 3);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        fLayout->addWidget(box);

        auto *lower = new QHBoxLayout;
        // Bases take three parts of the width, documents two.
        lower->addWidget(basisBox(), 3);
        auto *gDocs = new QGroupBox(QStringLiteral("Подтверждающие документы"), this);
        auto *gd = new QVBoxLayout(gDocs);
        fDocs = memo(gDocs, "fDocs", 4);
        lDocs = new QLabel(QStringLiteral("Перечислите документы, подтверждающие льготный характер работы"), gDocs);
        lDocs->setWordWrap(true);
        lDocs->setBuddy(fDocs);
        gd->addWidget(lDocs);
        gd->addWidget(fDocs);
        gd->addStretch();
        lower->addWidget(gDocs, 2);
        fLayout->addLayout(lower);

        auto *buttons = new QHBoxLayout;
        bAdd = new QPushButton(QStringLiteral("Добавить еще профессию"), this);
        bAdd->setObjectName(QStringLiteral("bAddProff"));
        bDel = new QPushButton(QStringLiteral("Удалить эту профессию"), this);
        bDel->setObjectName(QStringLiteral("bDelProff"));
        buttons->addWidget(bAdd);
        buttons->addWidget(bDel);
        buttons->addStretch();
        fLayout->addLayout(buttons);
        fLayout->addStretch();
        // The connections need every control made, so they come after the layout is built.
        connectFields();
        finishControls();
    }
    void load() override
    {
        fLoading = true;
        const auto &f = fPage->pos;
        setLine(fProff, f.proff);
        setLine(fOkpdtr, f.okpdtr);
        setLine(fDiscr, f.discr);
        setLine(fTotal, f.total);
        setLine(fFact, f.fact);
        setLine(fBeg, f.period.fBeg);
        setLine(fEnd, f.period.fEnd);
        setBoxText(cbStatus, f.posType);
        // When the model does not show change types, both the caption and the box's parent widget
        // are hidden.
        const bool corrective = fModel.changeTypeVisible();
        lStatus->setVisible(corrective);
        cbStatus->parentWidget()->setVisible(corrective);
        // Only boxes whose text differs from the record are rewritten.
        for (int i = 0; i < 3; ++i)
            if (cbBasis[i]->currentText() != f.basis[size_t(i)])
                setBoxText(cbBasis[i], f.basis[size_t(i)]);
        // The list codes offered depend on this page and come from the model each load.
        setBoxItems(cbList12, fModel.positionPage().listCodes(*fPage));
        if (cbList12->currentText() != f.list12)
            setBoxText(cbList12, f.list12);
        chDopTariff->setChecked(TPositionPage::tariffOn(*fPage));
        chDopTariff->setEnabled(fModel.positionPage().tariffEnabled(*fPage));
        const bool withClass = fModel.positionPage().classEnabled(*fPage);
        // An empty first item lets the class stay unset.
        setBoxItems(cbClass, QStringList{QString()} + fModel.positionPage().classes(*fPage));
        setBoxText(cbClass, f.utClass);
        setLine(fSpecDate, f.specDate);
        // Class, assessment date and their captions are enabled or disabled together.
        for (QWidget *w : {static_cast<QWidget *>(cbClass), static_cast<QWidget *>(fSpecDate),
                           static_cast<QWidget *>(lClass), static_cast<QWidget *>(lSpecDate)})
            w->setEnabled(withClass);
        setMemo(fDocs, f.docs);
        fLoading = false;
    }
    void mark(const Problems &p) override
    {
        markField(p, lProff, "proff");
        markField(p, lTotal, "total");
        markField(p, lFact, "fact");
        markField(p, lBeg, "begDate");
        markField(p, lEnd, "endDate");
        markField(p, lBasis, "basis");
        markField(p, lList12, "list12");
        markField(p, lClass, "utClass");
        markField(p, lSpecDate, "specDate");
        markField(p, lDocs, "docs");
        // Add follows the model's addEnabled, checked on every marking.
        bAdd->setEnabled(fModel.addEnabled());
    }
    QWidget *firstField() const override { return fProff; }

private:
    // A second caption and field on a row of the grid, in its third and fourth columns.
    QLabel *pairedRow(QGridLayout *g, int r, const QString &text, QWidget *field)
    {
        QLabel *l = fieldCaption(text, field);
        g->addWidget(l, r, 2, Qt::AlignLeft | Qt::AlignTop);
        g->addWidget(withHint(field), r, 3);
        return l;
    }
    QGroupBox *basisBox()
    {
        auto *gBasis = new QGroupBox(QStringLiteral("Основания льготы"), this);
        auto *gb = new QGridLayout(gBasis);
        lBasis = new QLabel(QStringLiteral("Укажите хотя бы одно основание льготы"), gBasis);
        gb->addWidget(lBasis, 0, 0, 1, 4);
        auto *bases = new QHBoxLayout;
        for (int i = 0; i < 3; ++i) {
            cbBasis[i] = choiceBox(gBasis, i == 0 ? "cbBasis1" : i == 1 ? "cbBasis2" : "cbBasis3", true, true);
            cbBasis[i]->addItems(fModel.options().choices.position.bases);
            // Adding items to an empty box selects the first one; -1 leaves no basis preset.
            cbBasis[i]->setCurrentIndex(-1);
            bases->addWidget(cbBasis[i]);
        }
        lBasis->setBuddy(cbBasis[0]);
        // The three boxes sit in one row widget, so one hint from withHint covers them all.
        auto *basesRow = new QWidget(gBasis);
        basesRow->setLayout(bases);
        bases->setContentsMargins(0, 0, 0, 0);
        gb->addWidget(withHint(basesRow), 1, 0, 1, 4);
        // The first basis box gets the same somratHint property as the row widget holding all
        // three.
        cbBasis[0]->setProperty("somratHint", basesRow->property("somratHint"));
        cbList12 = choiceBox(gBasis, "cbList12", true);
        lList12 = fieldCaption(QStringLiteral("Позиция по спискам № 1,2"), cbList12);
        gb->addWidget(lList12, 2, 0, Qt::AlignTop);
        gb->addWidget(withHint(cbList12), 2, 1, 1, 3);
        chDopTariff = new QCheckBox(QStringLiteral("Дополнительный тариф"), gBasis);
        chDopTariff->setObjectName(QStringLiteral("chDopTariff"));
        gb->addWidget(chDopTariff, 3, 0, 1, 4);
        cbClass = choiceBox(gBasis, "cbUtClass", false);
        fSpecDate = lineEdit(gBasis, "fSpecDate", kDateMask);
        fSpecDate->setMaximumWidth(110);
        lClass = fieldCaption(QStringLiteral("Класс условий труда"), cbClass);
        lSpecDate = fieldCaption(QStringLiteral("Дата спецоценки"), fSpecDate);
        gb->addWidget(lClass, 4, 0, Qt::AlignTop);
        gb->addWidget(withHint(cbClass), 4, 1);
        gb->addWidget(lSpecDate, 4, 2, Qt::AlignTop);
        gb->addWidget(withHint(fSpecDate), 4, 3);
        gb->setColumnStretch(1, 1);
        gb->setColumnStretch(3, 1);
        return gBasis;
    }
    void connectFields()
    {
        new NumberKeys(fTotal, false);
        new NumberKeys(fFact, true);
        // textChanged also fires on setLine in load, so store returns early while fLoading is set.
        for (QLineEdit *e : {fProff, fOkpdtr, fDiscr, fTotal, fFact, fBeg, fEnd, fSpecDate})
            connect(e, &QLineEdit::textChanged, this, [this] { store(); });
        for (QComboBox *cb : {cbStatus, cbClass})
            connect(cb, &QComboBox::currentIndexChanged, this, [this] { store(); });
        for (int i = 0; i < 3; ++i)
            connect(cbBasis[i], &QComboBox::currentTextChanged, this, [this, i](const QString &t) {
                if (fLoading)
                    return;
                fModel.positionPage().setBasis(*fPage, i, t);
                reload();
            });
        connect(cbList12, &QComboBox::currentTextChanged, this, [this](const QString &t) {
            if (fLoading)
                return;
            fModel.positionPage().setList12(*fPage, t);
            reload();
        });
        connect(chDopTariff, &QCheckBox::toggled, this, [this](bool on) {
            if (fLoading)
                return;
            fModel.positionPage().setTariff(*fPage, on);
            reload();
        });
        connect(fDocs, &QPlainTextEdit::textChanged, this, [this] { store(); });
        connect(bAdd, &QPushButton::clicked, this, [this] {
            // Adding or deleting a profession changes the model's pages, so the master shows its
            // current page again.
            if (fModel.addProffesion())
                fMaster->showCurrent();
        });
        connect(bDel, &QPushButton::clicked, this, [this] {
            if (fModel.delProffesion())
                fMaster->showCurrent();
        });
    }
    // Reloads the controls from the record and model, then reports the change through changed().
    void reload()
    {
        load();
        changed();
    }
    // Writes every plain field into the record at once; bases, list12 and the tariff are left to
    // the model's setters.
    void store()
    {
        if (fLoading)
            return;
        auto &f = fPage->pos;
        f.proff = fProff->text();
        f.okpdtr = fOkpdtr->text();
        f.discr = fDiscr->text();
        f.total = fTotal->text();
        f.fact = fFact->text();
        f.period.fBeg = fBeg->text();
        f.period.fEnd = fEnd->text();
        f.posType = cbStatus->currentText();
        f.utClass = cbClass->currentText();
        f.specDate = fSpecDate->text();
        f.docs = fDocs->toPlainText();
        changed();
    }
    QLineEdit *fProff, *fOkpdtr, *fDiscr, *fTotal, *fFact, *fBeg, *fEnd, *fSpecDate;
    QComboBox *cbStatus, *cbBasis[3], *cbList12, *cbClass;
    QCheckBox *chDopTariff;
    QPlainTextEdit *fDocs;
    QLabel *lProff, *lTotal, *lFact, *lBeg, *lEnd, *lStatus, *lBasis, *lList12, *lClass, *lSpecDate, *lDocs;
    QPushButton *bAdd, *bDel;
};

} // namespace

TMasterFrame *newPositionFrame(TOrgMaster *m, TMPage *p)
{
    return new PositionFrame(m, p);
}
