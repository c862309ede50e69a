#include "wizard/orgmaster.h"

#include "app/datetext.h"
#include "app/helpers.h"
#include "app/programfolder.h"
#include "help/manual.h"
#include "common/carddialogs.h"
#include "wizard/periodform.h"
#include "common/protocolform.h"
#include "listxml/exportprotocol.h"
#include "wizard/wizardwidgets.h"

#include <QApplication>
#include <QButtonGroup>
#include <QCheckBox>
#include <QComboBox>
#include <QDesktopServices>
#include <QDir>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QScreen>
#include <QScrollArea>
#include <QStackedWidget>
#include <QTableWidget>
#include <QTreeView>
#include <QTreeWidget>
#include <QUrl>
#include <QVBoxLayout>

using namespace WizardWidgets;

namespace {

const QString kDateMask = QStringLiteral("00.00.0000;_");
const QString kStage4 = QStringLiteral("Этап 4. Сбор сведений о подразделениях");

QLineEdit *lineEdit(QWidget *parent, const char *name, const QString &mask = QString())
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    if (!mask.isEmpty())
        e->setInputMask(mask);
    return e;
}

QPlainTextEdit *memo(QWidget *parent, const char *name, int lines = 2)
{
    auto *e = new QPlainTextEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setTabChangesFocus(true);
    e->setFixedHeight(e->fontMetrics().lineSpacing() * lines + 12);
    // A fixed height alone still lets the box around it take the page's spare height.
    e->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    return e;
}

QComboBox *choiceBox(QWidget *parent, const char *name, bool editable, bool upper = false)
{
    auto *cb = new QComboBox(parent);
    cb->setObjectName(QLatin1String(name));
    cb->setEditable(editable);
    if (editable)
        cb->setInsertPolicy(QComboBox::NoInsert);
    if (upper)
        QObject::connect(cb, &QComboBox::editTextChanged, cb, [cb](const QString &t) {
            if (t != t.toUpper()) {
                const int pos = cb->lineEdit()->cursorPosition();
                cb->setEditText(t.toUpper());
                cb->lineEdit()->setCursorPosition(pos);
            }
        });
    return cb;
}

void setBoxText(QComboBox *cb, const QString &text)
{
    cb->setCurrentIndex(cb->findText(text));
    if (cb->isEditable())
        cb->setEditText(text);
}

void setBoxItems(QComboBox *cb, const QStringList &items)
{
    QStringList current;
    for (int i = 0; i < cb->count(); ++i)
        current << cb->itemText(i);
    if (current == items)
        return;
    const QString text = cb->currentText();
    cb->clear();
    cb->addItems(items);
    setBoxText(cb, text);
}

void setLine(QLineEdit *e, const QString &text)
{
    if (e->text() != text)
        e->setText(text);
}

void setMemo(QPlainTextEdit *e, const QString &text)
{
    if (e->toPlainText() != text)
        e->setPlainText(text);
}

// A caption beside its field: as tall as the field's line and centred on it, so that it stays level
// with the field when a hint line opens under the field.
QLabel *fieldCaption(const QString &text, QWidget *field)
{
    auto *l = new QLabel(text, field->parentWidget());
    l->setBuddy(field);
    if (!qobject_cast<QPlainTextEdit *>(field)) {
        l->setMinimumHeight(field->sizeHint().height());
        l->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    }
    return l;
}

// A caption and its field in a grid row; returns the caption.
QLabel *row(QGridLayout *g, int r, const QString &text, QWidget *field, int span = 1)
{
    QLabel *l = fieldCaption(text, field);
    g->addWidget(l, r, 0, Qt::AlignLeft | Qt::AlignTop);
    g->addWidget(withHint(field), r, 1, 1, span);
    return l;
}

QString digits(const QString &s)
{
    QString d;
    for (QChar c : s)
        if (c.isDigit())
            d += c;
    return d;
}

} // namespace

// ---- frames --------------------------------------------------------------------------------------

TMasterFrame::TMasterFrame(TOrgMaster *master, TMPage *page)
    : QWidget(master->pcPages), fMaster(master), fModel(master->model()), fPage(page)
{
    fLayout = new QVBoxLayout(this);
}

QLabel *TMasterFrame::addTitle(const QString &title, const QString &text)
{
    auto *t = new QLabel(title, this);
    QFont f = t->font();
    f.setBold(true);
    f.setPointSizeF(f.pointSizeF() * 1.15);
    t->setFont(f);
    fLayout->addWidget(t);
    if (!text.isEmpty()) {
        auto *l = new QLabel(text, this);
        l->setWordWrap(true);
        fLayout->addWidget(l);
    }
    return t;
}

void TMasterFrame::markField(const Problems &problems, QLabel *label, const char *field)
{
    const auto it = problems.constFind(QLatin1String(field));
    if (it == problems.cend())
        markLabel(label, true);
    else
        markLabel(label, false, it->reason, !it->missing);
}

void TMasterFrame::changed()
{
    if (!fLoading)
        fMaster->pageChanged();
}

void TMasterFrame::finishControls()
{
    auto *enter = new EnterMovesFocus(this);
    enter->watch(this);
    (new MaskStartsAtFront(this))->watch(this);
    // The last control that takes the keyboard focus hands Enter on to "Дальше".
    QWidget *last = nullptr;
    for (QWidget *w : findChildren<QWidget *>())
        if ((qobject_cast<QLineEdit *>(w) && !qobject_cast<QComboBox *>(w->parentWidget())) ||
            qobject_cast<QComboBox *>(w) || qobject_cast<QPlainTextEdit *>(w) || qobject_cast<QCheckBox *>(w))
            last = w;
    enter->lastField = last;
    enter->afterLast = fMaster->bNext;
}

namespace {

class ListFrame : public TMasterFrame {
public:
    ListFrame(TOrgMaster *m, TMPage *p) : TMasterFrame(m, p)
    {
        addTitle(QStringLiteral("Этап 1. Сбор данных о заполняемом Перечне"));
        auto *gFirst = new QGroupBox(QStringLiteral("Ваша организация представляет Перечень впервые?"), this);
        auto *v1 = new QVBoxLayout(gFirst);
        rbFirst = new QRadioButton(QStringLiteral("Да (Перечень будет заполнен в полном объеме)"), gFirst);
        rbChanges = new QRadioButton(QStringLiteral("Нет (Будут предоставлены только изменения в Перечне)"), gFirst);
        rbFirst->setObjectName(QStringLiteral("rbFirst"));
        rbChanges->setObjectName(QStringLiteral("rbChanges"));
        v1->addWidget(rbFirst);
        v1->addWidget(rbChanges);
        fLayout->addWidget(gFirst);

        auto *gDate = new QGroupBox(QStringLiteral("Укажите дату составления Перечня"), this);
        auto *h = new QHBoxLayout(gDate);
        rbToday = new QRadioButton(QStringLiteral("текущую дату (") + DateText::format(QDate::currentDate()) +
                                       QLatin1Char(')'),
                                   gDate);
        rbToday->setObjectName(QStringLiteral("rbToday"));
        rbOther = new QRadioButton(QStringLiteral("другую:"), gDate);
        rbOther->setObjectName(QStringLiteral("rbOther"));
        fDate = lineEdit(gDate, "fDate", kDateMask);
        fDate->setMaximumWidth(110);
        h->addWidget(rbToday);
        h->addSpacing(20);
        h->addWidget(rbOther);
        h->addWidget(fDate);
        h->addStretch();
        fLayout->addWidget(gDate);

        auto *gYear = new QGroupBox(QStringLiteral("Отчетный год"), this);
        auto *hy = new QHBoxLayout(gYear);
        for (int i = 0; i < 3; ++i) {
            rbYear[i] = new QRadioButton(QString::number(p->list.years.value(i)), gYear);
            rbYear[i]->setObjectName(QStringLiteral("rbYear") + QString::number(i));
            hy->addWidget(rbYear[i]);
            years.addButton(rbYear[i], i);
        }
        hy->addStretch();
        fLayout->addWidget(gYear);

        auto *gPeriod = new QGroupBox(QStringLiteral("Отчетный период"), this);
        auto *hp = new QHBoxLayout(gPeriod);
        const QStringList names{QStringLiteral("1 квартал"), QStringLiteral("полугодие"),
                                QStringLiteral("9 месяцев"), QStringLiteral("год")};
        for (int i = 0; i < 4; ++i) {
            rbPeriod[i] = new QRadioButton(names[i], gPeriod);
            rbPeriod[i]->setObjectName(QStringLiteral("rbPeriod") + QString::number(i));
            hp->addWidget(rbPeriod[i]);
            periods.addButton(rbPeriod[i], i);
        }
        chbProgrTotal = new QCheckBox(QStringLiteral("Нарастающим итогом"), gPeriod);
        chbProgrTotal->setObjectName(QStringLiteral("chbProgrTotal"));
        chbProgrTotal->setToolTip(QStringLiteral("Данные будут внесены за период с начала года.\nУточняйте в своем "
                                                 "территориальном управлении ГВН о необходимости\nпредоставления "
                                                 "сведений нарастающим итогом"));
        hp->addSpacing(20);
        hp->addWidget(chbProgrTotal);
        hp->addStretch();
        fLayout->addWidget(gPeriod);
        // What the choices above mean: the dates the list covers.
        lPeriod = new QLabel(this);
        lPeriod->setObjectName(QStringLiteral("lPeriod"));
        QFont bold = lPeriod->font();
        bold.setBold(true);
        lPeriod->setFont(bold);
        fLayout->addWidget(lPeriod);
        fLayout->addStretch();

        for (QRadioButton *rb : {rbFirst, rbChanges, rbToday, rbOther})
            connect(rb, &QRadioButton::toggled, this, [this] { store(); });
        connect(&years, &QButtonGroup::idToggled, this, [this] { store(); });
        connect(&periods, &QButtonGroup::idToggled, this, [this] { store(); });
        connect(fDate, &QLineEdit::textChanged, this, [this] { store(); });
        connect(chbProgrTotal, &QCheckBox::toggled, this, [this] { store(); });
        finishControls();
    }
    void load() override
    {
        fLoading = true;
        const auto &l = fPage->list;
        (l.firstTime ? rbFirst : rbChanges)->setChecked(true);
        (l.otherDate ? rbOther : rbToday)->setChecked(true);
        setLine(fDate, l.date);
        fDate->setEnabled(l.otherDate);
        if (l.yearIndex >= 0 && l.yearIndex < 3)
            rbYear[l.yearIndex]->setChecked(true);
        if (l.periodIndex >= 0 && l.periodIndex < 4)
            rbPeriod[l.periodIndex]->setChecked(true);
        chbProgrTotal->setChecked(l.progressive);
        lPeriod->setText(fModel.listPeriodCaption(*fPage));
        fLoading = false;
    }
    void mark(const Problems &problems) override
    {
        const bool bad = problems.contains(QStringLiteral("date"));
        QPalette pal = rbOther->palette();
        pal.setColor(QPalette::WindowText,
                     bad ? QColor(Qt::red) : QApplication::palette(rbOther).color(QPalette::WindowText));
        rbOther->setPalette(pal);
        const QString why = bad ? problems.value(QStringLiteral("date")).reason : QString();
        rbOther->setToolTip(why);
        fDate->setToolTip(why);
    }
    QWidget *firstField() const override { return fPage->list.firstTime ? rbFirst : rbChanges; }

private:
    void store()
    {
        if (fLoading)
            return;
        auto &l = fPage->list;
        l.firstTime = rbFirst->isChecked();
        l.otherDate = rbOther->isChecked();
        l.date = fDate->text();
        fDate->setEnabled(l.otherDate);
        l.yearIndex = years.checkedId();
        l.periodIndex = periods.checkedId();
        l.progressive = chbProgrTotal->isChecked();
        lPeriod->setText(fModel.listPeriodCaption(*fPage));
        changed();
    }
    QRadioButton *rbFirst, *rbChanges, *rbToday, *rbOther, *rbYear[3], *rbPeriod[4];
    QCheckBox *chbProgrTotal;
    QLabel *lPeriod;
    QLineEdit *fDate;
    QButtonGroup years, periods;
};

class OrgFrame : public TMasterFrame {
public:
    OrgFrame(TOrgMaster *m, TMPage *p) : TMasterFrame(m, p)
    {
        addTitle(QStringLiteral("Этап 2. Сбор сведений о предприятии"));
        auto *g = new QGridLayout;
        fRegNum = lineEdit(this, "fRegNum", QStringLiteral("000-000-000000;_"));
        fRegNum->setMaximumWidth(150);
        eName = lineEdit(this, "eName");
        cbOrgType = choiceBox(this, "cbOrgType", false);
        cbOrgType->addItems(fModel.choices().orgTypes);
        lRegNum = row(g, 0, QStringLiteral("Регистрационный номер в ТВН"), fRegNum);
        lName = row(g, 1, QStringLiteral("Наименование"), eName);
        lOrgType = row(g, 2, QStringLiteral("Тип предприятия"), cbOrgType);
        fLayout->addLayout(g);
        official(0, QStringLiteral("Руководитель"));
        official(1, QStringLiteral("Начальник отдела кадров"));
        official(2, QStringLiteral("Председатель профсоюзного комитета"));
        auto *hint = new QLabel(QStringLiteral("Поля, названия которых выделены красным, нужно заполнить."), this);
        fLayout->addWidget(hint);
        fLayout->addStretch();
        for (QLineEdit *e : {fRegNum, eName})
            connect(e, &QLineEdit::textChanged, this, [this] { store(); });
        connect(cbOrgType, &QComboBox::currentIndexChanged, this, [this] { store(); });
        finishControls();
    }
    void load() override
    {
        fLoading = true;
        const auto &o = fPage->org;
        setLine(fRegNum, o.regNum);
        setLine(eName, o.name);
        setBoxText(cbOrgType, o.orgType);
        const TOfficial *offs[] = {&o.dir, &o.bossOK, &o.bossPK};
        for (int i = 0; i < 3; ++i) {
            setLine(fFio[i], offs[i]->fio);
            setLine(fPost[i], offs[i]->post);
            setLine(fPhone[i], offs[i]->phone);
        }
        fLoading = false;
    }
    void mark(const Problems &p) override
    {
        markField(p, lRegNum, "regNum");
        markField(p, lName, "name");
        markField(p, lOrgType, "orgType");
        markField(p, lFio[0], "dir");
        markField(p, lPhone[0], "dirPhone");
        markField(p, lFio[1], "bossOK");
        markField(p, lPhone[1], "bossOKPhone");
    }
    QWidget *firstField() const override { return fRegNum; }

private:
    void official(int i, const QString &caption)
    {
        auto *box = new QGroupBox(caption, this);
        auto *g = new QGridLayout(box);
        fFio[i] = lineEdit(box, i == 0 ? "fBoss" : i == 1 ? "fBossOK" : "eBossPK");
        fPost[i] = lineEdit(box, "fPost");
        fPhone[i] = lineEdit(box, "fPhone");
        fPhone[i]->setMaximumWidth(180);
        lFio[i] = row(g, 0, QStringLiteral("ФИО"), fFio[i], 3);
        g->addWidget(fieldCaption(QStringLiteral("Должность"), fPost[i]), 1, 0, Qt::AlignTop);
        g->addWidget(fPost[i], 1, 1, Qt::AlignTop);
        lPhone[i] = fieldCaption(QStringLiteral("Телефон"), fPhone[i]);
        g->addWidget(lPhone[i], 1, 2, Qt::AlignTop);
        g->addWidget(withHint(fPhone[i]), 1, 3, Qt::AlignTop);
        g->setColumnStretch(1, 1);
        fLayout->addWidget(box);
        for (QLineEdit *e : {fFio[i], fPost[i], fPhone[i]})
            connect(e, &QLineEdit::textChanged, this, [this] { store(); });
    }
    void store()
    {
        if (fLoading)
            return;
        auto &o = fPage->org;
        o.regNum = digits(fRegNum->text());
        o.name = eName->text();
        o.orgType = cbOrgType->currentText();
        TOfficial *offs[] = {&o.dir, &o.bossOK, &o.bossPK};
        for (int i = 0; i < 3; ++i) {
            offs[i]->fio = fFio[i]->text();
            offs[i]->post = fPost[i]->text();
            offs[i]->phone = fPhone[i]->text();
        }
        changed();
    }
    QLineEdit *fRegNum, *eName, *fFio[3], *fPost[3], *fPhone[3];
    QComboBox *cbOrgType;
    QLabel *lRegNum, *lName, *lOrgType, *lFio[3], *lPhone[3];
};

class ActFrame : public TMasterFrame {
public:
    ActFrame(TOrgMaster *m, TMPage *p) : TMasterFrame(m, p)
    {
        frame = new TStage3_OrgAct(m->ui(), this);
        frame->layout()->setContentsMargins(0, 0, 0, 0);
        if (p->kind == PageKind::SubdivAct)
            frame->setHeader(kStage4,
                             QStringLiteral("Используя кнопки \"Выбрать\" и \"Убрать\" сформируйте в правом поле "
                                            "список видов деятельности, характерных для подразделения (цеха) ") +
                                 p->parent->subdivRec.name);
        fLayout->addWidget(frame, 1);
        connect(frame, &TStage3_OrgAct::changed, this, [this] {
            if (fLoading)
                return;
            QStringList all, chosen;
            for (int i = 0; i < frame->lstAll->count(); ++i)
                all << frame->lstAll->item(i)->text();
            chosen = frame->getlstSelected();
            fPage->act.filllstAll(chosen + all);
            for (const QString &c : chosen)
                fPage->act.selectActivity(c);
            changed();
        });
    }
    void load() override
    {
        fLoading = true;
        frame->filllstAll(fPage->act.lstAll() + fPage->act.getlstSelected());
        for (const QString &c : fPage->act.getlstSelected())
            frame->selectActivity(c);
        fLoading = false;
    }
    QWidget *firstField() const override
    {
        // The left list takes the focus with its first item chosen.
        if (frame->lstAll->count() > 0)
            frame->lstAll->setCurrentRow(0);
        return frame->lstAll;
    }
    TStage3_OrgAct *frame;
};

class SubdivFrame : public TMasterFrame {
public:
    SubdivFrame(TOrgMaster *m, TMPage *p) : TMasterFrame(m, p)
    {
        addTitle(kStage4);
        auto *gSub = new QGroupBox(QStringLiteral("Подразделение (цех)"), this);
        auto *g = new QGridLayout(gSub);
        fNum = lineEdit(gSub, "fNum");
        fNum->setMaximumWidth(150);
        fName = lineEdit(gSub, "fName");
        fDiscr = memo(gSub, "fDiscr");
        lNum = row(g, 0, QStringLiteral("Номер"), fNum);
        lName = row(g, 1, QStringLiteral("Наименование"), fName);
        row(g, 2, QStringLiteral("Характеристика"), fDiscr);
        fLayout->addWidget(gSub);

        chManuf = new QCheckBox(QStringLiteral("Подразделение (цех) относится к производству"), this);
        chManuf->setObjectName(QStringLiteral("chManuf"));
        fLayout->addWidget(chManuf);
        gManuf = new QGroupBox(QStringLiteral("Производство"), this);
        auto *gm = new QGridLayout(gManuf);
        fManufName = lineEdit(gManuf, "fManufName");
        fManufDiscr = memo(gManuf, "fManufDiscr");
        lManufName = row(gm, 0, QStringLiteral("Наименование"), fManufName);
        row(gm, 1, QStringLiteral("Характеристика"), fManufDiscr);
        fLayout->addWidget(gManuf);

        chSect = new QCheckBox(QStringLiteral("Подразделение (цех) имеет участковое деление вредных профессий"), this);
        chSect->setObjectName(QStringLiteral("chSect"));
        fLayout->addWidget(chSect);
        gSect = new QGroupBox(QStringLiteral("Участок подразделения"), this);
        auto *gs = new QGridLayout(gSect);
        fSectName = lineEdit(gSect, "fSectName");
        fSectDiscr = memo(gSect, "fSectDiscr");
        lSectName = row(gs, 0, QStringLiteral("Наименование"), fSectName);
        row(gs, 1, QStringLiteral("Характеристика"), fSectDiscr);
        fLayout->addWidget(gSect);
        bDel = new QPushButton(QStringLiteral("Удалить это подразделение"), this);
        bDel->setObjectName(QStringLiteral("bDelSubdiv"));
        bDel->setToolTip(QStringLiteral("Удалить подразделение, добавленное по ошибке, и перейти к печати Перечня"));
        fLayout->addWidget(bDel, 0, Qt::AlignLeft);
        connect(bDel, &QPushButton::clicked, this, [this] {
            if (fModel.delSubdiv())
                fMaster->showCurrent();
        });
        fLayout->addStretch();
        // The captions line up across the three groups.
        const int w = QFontMetrics(font()).horizontalAdvance(QStringLiteral("Характеристика")) + 12;
        for (QGridLayout *l : {g, gm, gs})
            l->setColumnMinimumWidth(0, w);

        for (QLineEdit *e : {fNum, fName, fManufName, fSectName})
            connect(e, &QLineEdit::textChanged, this, [this] { store(); });
        for (QPlainTextEdit *e : {fDiscr, fManufDiscr, fSectDiscr})
            connect(e, &QPlainTextEdit::textChanged, this, [this] { store(); });
        for (QCheckBox *c : {chManuf, chSect})
            connect(c, &QCheckBox::toggled, this, [this] { store(); });
        finishControls();
    }
    void load() override
    {
        fLoading = true;
        const auto &s = fPage->subdiv;
        setLine(fNum, s.num);
        setLine(fName, s.name);
        setMemo(fDiscr, s.discript);
        chManuf->setChecked(s.manuf);
        setLine(fManufName, s.manufName);
        setMemo(fManufDiscr, s.manufDiscr);
        chSect->setChecked(s.sect);
        setLine(fSectName, s.sectName);
        setMemo(fSectDiscr, s.sectDiscr);
        gManuf->setVisible(s.manuf);
        gSect->setVisible(s.sect);
        fLoading = false;
    }
    void mark(const Problems &p) override
    {
        markField(p, lNum, "num");
        markField(p, lName, "name");
        markField(p, lManufName, "manufName");
        markField(p, lSectName, "sectName");
        bDel->setVisible(fModel.delSubdivEnabled());
    }
    QWidget *firstField() const override { return fNum; }

private:
    void store()
    {
        if (fLoading)
            return;
        auto &s = fPage->subdiv;
        s.num = fNum->text();
        s.name = fName->text();
        s.discript = fDiscr->toPlainText();
        s.manuf = chManuf->isChecked();
        s.manufName = fManufName->text();
        s.manufDiscr = fManufDiscr->toPlainText();
        s.sect = chSect->isChecked();
        s.sectName = fSectName->text();
        s.sectDiscr = fSectDiscr->toPlainText();
        gManuf->setVisible(s.manuf);
        gSect->setVisible(s.sect);
        changed();
    }
    QLineEdit *fNum, *fName, *fManufName, *fSectName;
    QPlainTextEdit *fDiscr, *fManufDiscr, *fSectDiscr;
    QCheckBox *chManuf, *chSect;
    QGroupBox *gManuf, *gSect;
    QLabel *lNum, *lName, *lManufName, *lSectName;
    QPushButton *bDel;
};

class TextFrame : public TMasterFrame {
public:
    TextFrame(TOrgMaster *m, TMPage *p, const QString &title, const QString &text) : TMasterFrame(m, p)
    {
        addTitle(title, text);
        fLayout->addStretch();
    }
    void load() override {}
};

class PositionFrame : public TMasterFrame {
public:
    PositionFrame(TOrgMaster *m, TMPage *p) : TMasterFrame(m, p)
    {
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
        cbStatus->addItems(fModel.choices().position.changeTypes);
        // Names take the whole width; counts and dates stand in pairs, each caption whole.
        lProff = row(g, 0, QStringLiteral("Профессия"), fProff, 3);
        row(g, 1, QStringLiteral("Наименование по ОКПДТР"), fOkpdtr, 3);
        row(g, 2, QStringLiteral("Характер работы"), fDiscr, 3);
        lTotal = row(g, 3, QStringLiteral("Численность по штатному расписанию"), fTotal);
        lFact = pairedRow(g, 3, QStringLiteral("Фактическая численность"), fFact);
        lBeg = row(g, 4, QStringLiteral("Дата ввода в штатное расписание"), fBeg);
        lEnd = pairedRow(g, 4, QStringLiteral("Дата вывода из штатного расписания"), fEnd);
        lStatus = row(g, 5, QStringLiteral("Тип изменения позиции перечня"), cbStatus, 3);
        g->setColumnStretch(1, 1);
        g->setColumnStretch(3, 1);
        fLayout->addWidget(box);

        auto *lower = new QHBoxLayout;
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
        setLine(fBeg, f.begDate);
        setLine(fEnd, f.endDate);
        setBoxText(cbStatus, f.chStatus);
        const bool corrective = fModel.changeTypeVisible();
        lStatus->setVisible(corrective);
        cbStatus->parentWidget()->setVisible(corrective);
        for (int i = 0; i < 3; ++i)
            if (cbBasis[i]->currentText() != f.basis[size_t(i)])
                setBoxText(cbBasis[i], f.basis[size_t(i)]);
        setBoxItems(cbList12, fModel.positionListCodes(*fPage));
        if (cbList12->currentText() != f.list12)
            setBoxText(cbList12, f.list12);
        chDopTariff->setChecked(f.dopTariff);
        chDopTariff->setEnabled(fModel.positionTariffEnabled(*fPage));
        const bool withClass = fModel.positionClassEnabled(*fPage);
        setBoxItems(cbClass, QStringList{QString()} + fModel.positionClasses(*fPage));
        setBoxText(cbClass, f.utClass);
        setLine(fSpecDate, f.specDate);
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
            cbBasis[i]->addItems(fModel.choices().position.bases);
            cbBasis[i]->setCurrentIndex(-1);
            bases->addWidget(cbBasis[i]);
        }
        lBasis->setBuddy(cbBasis[0]);
        auto *basesRow = new QWidget(gBasis);
        basesRow->setLayout(bases);
        bases->setContentsMargins(0, 0, 0, 0);
        gb->addWidget(withHint(basesRow), 1, 0, 1, 4);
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
        for (QLineEdit *e : {fProff, fOkpdtr, fDiscr, fTotal, fFact, fBeg, fEnd, fSpecDate})
            connect(e, &QLineEdit::textChanged, this, [this] { store(); });
        for (QComboBox *cb : {cbStatus, cbClass})
            connect(cb, &QComboBox::currentIndexChanged, this, [this] { store(); });
        for (int i = 0; i < 3; ++i)
            connect(cbBasis[i], &QComboBox::currentTextChanged, this, [this, i](const QString &t) {
                if (fLoading)
                    return;
                fModel.setPositionBasis(*fPage, i, t);
                reload();
            });
        connect(cbList12, &QComboBox::currentTextChanged, this, [this](const QString &t) {
            if (fLoading)
                return;
            fModel.setPositionList12(*fPage, t);
            reload();
        });
        connect(chDopTariff, &QCheckBox::toggled, this, [this](bool on) {
            if (fLoading)
                return;
            fModel.setPositionTariff(*fPage, on);
            reload();
        });
        connect(fDocs, &QPlainTextEdit::textChanged, this, [this] { store(); });
        connect(bAdd, &QPushButton::clicked, this, [this] {
            if (fModel.addProffesion())
                fMaster->showCurrent();
        });
        connect(bDel, &QPushButton::clicked, this, [this] {
            if (fModel.delProffesion())
                fMaster->showCurrent();
        });
    }
    void reload()
    {
        load();
        changed();
    }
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
        f.begDate = fBeg->text();
        f.endDate = fEnd->text();
        f.chStatus = cbStatus->currentText();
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

class NameListFrame : public TMasterFrame {
public:
    NameListFrame(TOrgMaster *m, TMPage *p) : TMasterFrame(m, p)
    {
        addTitle(kStage4, QStringLiteral("Подразделение (цех) ") + p->parent->subdivRec.getName());
        auto *text = new QLabel(QStringLiteral("Поименный список содержит работников подразделения (цеха), занятых на "
                                               "льготных профессиях, с их периодами работы. Если поименный список "
                                               "сейчас не заполняется, снимите отметку: его можно будет заполнить "
                                               "позже в основном окне программы."),
                                this);
        text->setWordWrap(true);
        fLayout->addWidget(text);
        chFill = new QCheckBox(QStringLiteral("Для данного подразделения будет заполнен поименный список работников"),
                               this);
        chFill->setObjectName(QStringLiteral("chFillNameList"));
        fLayout->addWidget(chFill);
        fLayout->addStretch();
        connect(chFill, &QCheckBox::toggled, this, [this](bool on) {
            if (fLoading)
                return;
            fPage->fillNameList = on;
            changed();
        });
        finishControls();
    }
    void load() override
    {
        fLoading = true;
        chFill->setChecked(fPage->fillNameList);
        fLoading = false;
    }
    QWidget *firstField() const override { return chFill; }
    QCheckBox *chFill;
};

class EmployeeFrame : public TMasterFrame {
public:
    EmployeeFrame(TOrgMaster *m, TMPage *p) : TMasterFrame(m, p)
    {
        addTitle(kStage4, QStringLiteral("Подразделение (цех) ") + p->parent->subdivRec.getName());
        auto *box = new QGroupBox(QStringLiteral("Работник подразделения (цеха)"), this);
        auto *g = new QGridLayout(box);
        fNum = lineEdit(box, "fSnils", QStringLiteral("000-000-000 00;_"));
        fNum->setMaximumWidth(140);
        fFam = lineEdit(box, "fFam");
        fNam = lineEdit(box, "fNam");
        fOt = lineEdit(box, "fOt");
        chNoOt = new QCheckBox(QStringLiteral("нет отчества"), box);
        chNoOt->setObjectName(QStringLiteral("chNoOt"));
        fPension = lineEdit(box, "fPensionDate", kDateMask);
        fPension->setMaximumWidth(110);
        lNum = row(g, 0, QStringLiteral("Страховой номер"), fNum);
        lFam = row(g, 1, QStringLiteral("Фамилия"), fFam, 2);
        lNam = row(g, 2, QStringLiteral("Имя"), fNam, 2);
        lOt = row(g, 3, QStringLiteral("Отчество"), fOt);
        g->addWidget(chNoOt, 3, 2, Qt::AlignTop);
        lPension = row(g, 4, QStringLiteral("Дата выхода на пенсию"), fPension);
        g->setColumnStretch(1, 1);
        fLayout->addWidget(box);

        auto *gPer = new QGroupBox(QStringLiteral("Периоды работы"), this);
        auto *hp = new QHBoxLayout(gPer);
        tPeriods = new QTableWidget(gPer);
        tPeriods->setObjectName(QStringLiteral("tPeriods"));
        tPeriods->setColumnCount(2);
        tPeriods->setHorizontalHeaderLabels({QStringLiteral("Дата начала"), QStringLiteral("Дата окончания")});
        tPeriods->verticalHeader()->hide();
        tPeriods->setEditTriggers(QAbstractItemView::NoEditTriggers);
        tPeriods->setSelectionBehavior(QAbstractItemView::SelectRows);
        tPeriods->setSelectionMode(QAbstractItemView::SingleSelection);
        tPeriods->setColumnWidth(0, 110);
        tPeriods->setColumnWidth(1, 120);
        tPeriods->setFixedWidth(250);
        tPeriods->setMinimumHeight(110);
        tPeriods->setFocusPolicy(Qt::NoFocus);
        hp->addWidget(tPeriods);
        auto *vp = new QVBoxLayout;
        vp->addWidget(new QLabel(QStringLiteral("Профессия по штатному расписанию"), gPer));
        lPeriodProf = new QLabel(gPer);
        lPeriodProf->setWordWrap(true);
        QFont bold = lPeriodProf->font();
        bold.setBold(true);
        lPeriodProf->setFont(bold);
        vp->addWidget(lPeriodProf);
        vp->addStretch();
        bPeriods = new QPushButton(QStringLiteral("Периоды работы..."), gPer);
        bPeriods->setObjectName(QStringLiteral("bPeriods"));
        vp->addWidget(bPeriods, 0, Qt::AlignLeft);
        hp->addLayout(vp, 1);
        fLayout->addWidget(gPer);

        auto *buttons = new QHBoxLayout;
        bAdd = new QPushButton(QStringLiteral("Добавить еще одного работника"), this);
        bAdd->setObjectName(QStringLiteral("bAddEmpl"));
        bDel = new QPushButton(QStringLiteral("Удалить этого работника"), this);
        bDel->setObjectName(QStringLiteral("bDelEmpl"));
        buttons->addWidget(bAdd);
        buttons->addWidget(bDel);
        buttons->addStretch();
        fLayout->addLayout(buttons);
        fLayout->addStretch();

        for (QLineEdit *e : {fNum, fFam, fNam, fOt, fPension})
            connect(e, &QLineEdit::textChanged, this, [this] { store(); });
        connect(chNoOt, &QCheckBox::toggled, this, [this](bool on) {
            if (fLoading)
                return;
            fModel.setNoPatronymic(*fPage, on);
            load();
            changed();
        });
        connect(tPeriods, &QTableWidget::currentCellChanged, this, [this](int r) {
            lPeriodProf->setText(r >= 0 && r < fPage->periods.size() ? fPage->periods[r].post_staff : QString());
        });
        connect(bPeriods, &QPushButton::clicked, this, [this] { runPeriods(); });
        connect(bAdd, &QPushButton::clicked, this, [this] {
            if (fModel.addEmpl())
                fMaster->showCurrent();
        });
        connect(bDel, &QPushButton::clicked, this, [this] {
            if (fModel.delEmpl())
                fMaster->showCurrent();
        });
        finishControls();
    }
    void load() override
    {
        fLoading = true;
        const auto &e = fPage->empl;
        setLine(fNum, e.num);
        setLine(fFam, e.fam);
        setLine(fNam, e.nam);
        setLine(fOt, e.ot);
        fOt->setEnabled(!e.noOt);
        chNoOt->setChecked(e.noOt);
        setLine(fPension, e.pensionDate);
        tPeriods->setRowCount(int(fPage->periods.size()));
        for (int i = 0; i < fPage->periods.size(); ++i) {
            tPeriods->setItem(i, 0, new QTableWidgetItem(fPage->periods[i].begDate));
            tPeriods->setItem(i, 1, new QTableWidgetItem(fPage->periods[i].endDate));
        }
        if (!fPage->periods.isEmpty())
            tPeriods->setCurrentCell(0, 0);
        lPeriodProf->setText(fPage->periods.isEmpty() ? QString() : fPage->periods.first().post_staff);
        fLoading = false;
    }
    void mark(const Problems &p) override
    {
        markField(p, lNum, "num");
        markField(p, lFam, "fam");
        markField(p, lNam, "nam");
        markField(p, lOt, "ot");
        markField(p, lPension, "pensionDate");
        bPeriods->setEnabled(fModel.periodsEnabled());
        bAdd->setEnabled(fModel.addEnabled());
    }
    QWidget *firstField() const override { return fNum; }

private:
    void runPeriods()
    {
        TPeriodForm *form = fMaster->periodForm();
        if (!fModel.preparePeriodEditor(form->editor()).isEmpty())
            return;
        form->run(fModel.employeeCaption(*fPage));
        fModel.refreshPeriods(*fPage);
        fMaster->showCurrent();
        // With a period stored the user goes on: the focus waits on "Дальше".
        if (fMaster->bNext->isEnabled())
            fMaster->bNext->setFocus();
    }
    void store()
    {
        if (fLoading)
            return;
        auto &e = fPage->empl;
        e.num = digits(fNum->text());
        e.fam = fFam->text();
        e.nam = fNam->text();
        e.ot = fOt->text();
        e.pensionDate = fPension->text();
        changed();
    }
    QLineEdit *fNum, *fFam, *fNam, *fOt, *fPension;
    QCheckBox *chNoOt;
    QTableWidget *tPeriods;
    QLabel *lNum, *lFam, *lNam, *lOt, *lPension, *lPeriodProf;
    QPushButton *bPeriods, *bAdd, *bDel;
};

class PrintFrame : public TMasterFrame {
public:
    PrintFrame(TOrgMaster *m, TMPage *p) : TMasterFrame(m, p)
    {
        addTitle(QStringLiteral("Этап 5. Печать Перечня"),
                 QStringLiteral("Введенный Перечень можно напечатать из основного окна программы: меню «Печать», "
                                "команда «Печатать Перечень» (Ctrl+P) или кнопка «Печатать Перечень» на панели "
                                "инструментов. Там же печатаются поименный список и отчеты."));
        if (m->printList) {
            auto *b = new QPushButton(QStringLiteral("Печатать Перечень"), this);
            b->setObjectName(QStringLiteral("bPrintList"));
            fLayout->addWidget(b, 0, Qt::AlignLeft);
            connect(b, &QPushButton::clicked, this, [this] {
                if (fModel.org.list_id != -1)
                    fMaster->printList(fModel.org.list_id);
            });
        }
        fLayout->addStretch();
    }
    void load() override {}
};

class SaveFrame : public TMasterFrame {
public:
    SaveFrame(TOrgMaster *m, TMPage *p) : TMasterFrame(m, p)
    {
        addTitle(QStringLiteral("Этап 6. Сохранение Перечня в файле xml формата"),
                 QStringLiteral("Выберите папку и нажмите «Сохранить». Перед записью Перечень проверяется так же, "
                                "как при сохранении из основного окна: если найдены ошибки, откроется их список, и "
                                "файл не будет записан."));
        auto *h = new QHBoxLayout;
        h->addWidget(new QLabel(QStringLiteral("Диск (место)"), this));
        cbDrive = choiceBox(this, "cbDrive", false);
        const QString docs = GetMyDocumentsPath();
        QDir().mkpath(docs);
        cbDrive->addItem(QStringLiteral("Документы"), docs);
        cbDrive->addItem(QStringLiteral("Домашняя папка"), QDir::homePath());
        for (const QFileInfo &d : QDir::drives())
            cbDrive->addItem(QDir::toNativeSeparators(d.absoluteFilePath()), d.absoluteFilePath());
        h->addWidget(cbDrive);
        h->addStretch();
        fLayout->addLayout(h);
        fs = new QFileSystemModel(this);
        fs->setFilter(QDir::AllDirs | QDir::NoDotAndDotDot);
        fs->setRootPath(QString());
        tvFolders = new QTreeView(this);
        tvFolders->setObjectName(QStringLiteral("tvFolders"));
        tvFolders->setModel(fs);
        for (int c = 1; c < fs->columnCount(); ++c)
            tvFolders->hideColumn(c);
        tvFolders->setHeaderHidden(true);
        fLayout->addWidget(tvFolders, 1);
        lFolder = new QLabel(this);
        lFolder->setWordWrap(true);
        fLayout->addWidget(lFolder);
        bSave = new QPushButton(QStringLiteral("Сохранить"), this);
        bSave->setObjectName(QStringLiteral("bSave"));
        bSave->setToolTip(QStringLiteral("Сохранить Перечень в выбранную папку"));
        fLayout->addWidget(bSave, 0, Qt::AlignLeft);

        connect(cbDrive, &QComboBox::currentIndexChanged, this, [this] { setFolder(cbDrive->currentData().toString()); });
        connect(tvFolders->selectionModel(), &QItemSelectionModel::currentChanged, this,
                [this](const QModelIndex &i) { folder = fs->filePath(i); showFolder(); });
        connect(bSave, &QPushButton::clicked, this, [this] {
            bool view = false;
            const QString file = fModel.saveToFolder(folder, view);
            if (!file.isEmpty() && view)
                QDesktopServices::openUrl(QUrl::fromLocalFile(file));
        });
        setFolder(m->saveFolder.isEmpty() ? docs : m->saveFolder);
    }
    void load() override {}
    QWidget *firstField() const override { return tvFolders; }
    void setFolder(const QString &path)
    {
        folder = path;
        const QModelIndex i = fs->index(path);
        tvFolders->setRootIndex(fs->index(QDir(path).isRoot() ? path : QFileInfo(path).absolutePath()));
        tvFolders->setCurrentIndex(i);
        tvFolders->expand(i);
        showFolder();
    }
    void showFolder() { lFolder->setText(QStringLiteral("Папка: ") + QDir::toNativeSeparators(folder)); }
    QString folder;

private:
    QComboBox *cbDrive;
    QFileSystemModel *fs;
    QTreeView *tvFolders;
    QLabel *lFolder;
    QPushButton *bSave;
};

} // namespace

// ---- the window ----------------------------------------------------------------------------------

TOrgMaster::TOrgMaster(Ui &ui, const WizardChoices &choices, QWidget *parent, const QDate &today)
    : QDialog(parent), fUi(ui), fModel(ui, choices, today)
{
    setObjectName(QStringLiteral("TOrgMaster"));
    setWindowTitle(QStringLiteral("Ввод данных с помощью мастера"));
    // A window of many fields: the user may make it as large as the screen allows.
    setWindowFlags(windowFlags() | Qt::WindowMaximizeButtonHint | Qt::WindowMinimizeButtonHint);
    setSizeGripEnabled(true);
    auto *layout = new QVBoxLayout(this);
    lHeader = new QLabel(QStringLiteral("Мастер заполнения Перечня льготных профессий"), this);
    QFont hf = lHeader->font();
    hf.setBold(true);
    hf.setPointSizeF(hf.pointSizeF() * 1.4);
    lHeader->setFont(hf);
    layout->addWidget(lHeader);

    auto *middle = new QHBoxLayout;
    auto *left = new QVBoxLayout;
    left->addWidget(new QLabel(QStringLiteral("Этапы"), this));
    tvStages = new QTreeWidget(this);
    tvStages->setObjectName(QStringLiteral("tvStages"));
    tvStages->setHeaderHidden(true);
    tvStages->setFixedWidth(270);
    tvStages->setFocusPolicy(Qt::ClickFocus);
    left->addWidget(tvStages, 1);
    middle->addLayout(left);
    pcPages = new QStackedWidget(this);
    middle->addWidget(pcPages, 1);
    layout->addLayout(middle, 1);

    auto *buttons = new QHBoxLayout;
    bHelp = new QPushButton(QStringLiteral("Помощь"), this);
    bBack = new QPushButton(QStringLiteral("Назад"), this);
    bNext = new QPushButton(QStringLiteral("Дальше"), this);
    bClose = new QPushButton(QStringLiteral("Закрыть"), this);
    bCancel = new QPushButton(QStringLiteral("Отмена"), this);
    bCancel->setToolTip(QStringLiteral("Закрыть мастер и работать с основным окном программы"));
    // A button with the focus is pressed by Enter as well as by Space: Enter in the last field puts
    // the focus on "Дальше", and a second Enter goes on. Enter in a field never reaches them.
    for (QPushButton *b : {bHelp, bBack, bNext, bClose, bCancel})
        b->setAutoDefault(true);
    buttons->addWidget(bHelp);
    buttons->addStretch();
    buttons->addWidget(bBack);
    buttons->addWidget(bNext);
    buttons->addWidget(bClose);
    buttons->addWidget(bCancel);
    layout->addLayout(buttons);

    connect(bNext, &QPushButton::clicked, this, &TOrgMaster::bNextClick);
    connect(bBack, &QPushButton::clicked, this, &TOrgMaster::bBackClick);
    connect(bHelp, &QPushButton::clicked, this, &TOrgMaster::bHelpClick);
    connect(bCancel, &QPushButton::clicked, this, &QDialog::reject);
    connect(bClose, &QPushButton::clicked, this, [this] {
        fModel.finish();
        accept();
    });
    connect(tvStages, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem *item) {
        if (fRebuilding || !item)
            return;
        TMPage *page = fItems.value(item);
        if (page && page != fModel.current())
            fModel.select(page);
        showCurrent();
    });
    fModel.showProtocol = [this](const QStringList &lines) { showCheckProtocol(lines); };
    fitToScreen();
    showCurrent();
}

void TOrgMaster::fitToScreen()
{
    // As large as the pages want, within the screen it opens on (a 1366x768 screen keeps room for
    // the window's frame and a panel).
    const QRect avail = screen() ? screen()->availableGeometry() : QRect(0, 0, 1366, 768);
    const int w = std::min(1240, avail.width() - 40);
    const int h = std::min(800, avail.height() - 60);
    resize(std::max(w, 640), std::max(h, 480));
}

void TOrgMaster::showCheckProtocol(const QStringList &lines)
{
    if (!fProtocol)
        fProtocol = new TNameLoadProcess(fUi, this);
    TNameLoadProcess &w = *fProtocol;
    const ExportVerdict verdict = ExportVerdict::of(lines);
    w.setSaveButton(QStringLiteral("Сохранить список..."), QStringLiteral("Сохранить список ошибок в текстовый файл"));
    w.clearLines();
    w.addLines(lines);
    w.setTitle(verdict.title(), verdict.hasErrors() ? QColor(Qt::red) : QColor(Qt::blue));
    w.setWarningsButtonVisible(true);
    w.setButtonsEnabled(true);
    w.exec();
}

TOrgMaster::~TOrgMaster() = default;

TPeriodForm *TOrgMaster::periodForm()
{
    if (!fPeriodForm)
        fPeriodForm = new TPeriodForm(fUi, fModel.choices().position, this);
    return fPeriodForm;
}

TMasterFrame *TOrgMaster::currentFrame() const
{
    return fFrames.value(fModel.current());
}

TMasterFrame *TOrgMaster::frameFor(TMPage *page)
{
    if (TMasterFrame *f = fFrames.value(page))
        return f;
    TMasterFrame *f = nullptr;
    switch (page->kind) {
    case PageKind::List: f = new ListFrame(this, page); break;
    case PageKind::Org: f = new OrgFrame(this, page); break;
    case PageKind::OrgAct:
    case PageKind::SubdivAct: f = new ActFrame(this, page); break;
    case PageKind::Subdiv: f = new SubdivFrame(this, page); break;
    case PageKind::PosIntro:
        f = new TextFrame(this, page, kStage4,
                          QStringLiteral("Подразделение (цех) ") + page->parent->subdivRec.getName() +
                              QStringLiteral(".\n\nДалее введите позиции штатного расписания подразделения: профессии "
                                             "и должности, работа в которых дает право на досрочное пенсионное "
                                             "обеспечение. Каждая профессия заполняется на своей странице; кнопка "
                                             "«Добавить еще профессию» добавляет следующую. Поля, названия которых "
                                             "выделены красным, нужно заполнить."));
        break;
    case PageKind::Position: f = new PositionFrame(this, page); break;
    case PageKind::NameListQuestion: f = new NameListFrame(this, page); break;
    case PageKind::Employee: f = new EmployeeFrame(this, page); break;
    case PageKind::Print: f = new PrintFrame(this, page); break;
    case PageKind::Save: f = new SaveFrame(this, page); break;
    case PageKind::Ready:
        f = new TextFrame(this, page, QStringLiteral("Готово!"),
                          QStringLiteral("Ввод данных о Перечне завершен.\n\nНажмите «Закрыть»: Перечень откроется в "
                                         "основном окне программы. Там его можно проверить, дополнить, напечатать "
                                         "и снова сохранить в файле xml."));
        break;
    }
    fFrames.insert(page, f);
    // A page taller than the window scrolls instead of squeezing its fields.
    auto *scroll = new QScrollArea(pcPages);
    scroll->setFrameShape(QFrame::NoFrame);
    scroll->setWidgetResizable(true);
    scroll->setWidget(f);
    fHolders.insert(f, scroll);
    pcPages->addWidget(scroll);
    return f;
}

void TOrgMaster::showCurrent()
{
    // Frames of pages that are gone (deleted positions and employees) go with them.
    for (auto it = fFrames.begin(); it != fFrames.end();) {
        if (fModel.indexOf(it.key()) < 0) {
            QWidget *holder = fHolders.take(it.value());
            pcPages->removeWidget(holder);
            holder->deleteLater();
            it = fFrames.erase(it);
        } else {
            ++it;
        }
    }
    TMPage *page = fModel.current();
    TMasterFrame *f = frameFor(page);
    f->load();
    pcPages->setCurrentWidget(fHolders.value(f));
    rebuildTree();
    updateButtons();
    if (QWidget *first = f->firstField())
        first->setFocus(Qt::OtherFocusReason);
    else if (fModel.closeVisible())
        bClose->setFocus(Qt::OtherFocusReason);
}

void TOrgMaster::pageChanged()
{
    updateButtons();
}

void TOrgMaster::updateButtons()
{
    if (TMasterFrame *f = currentFrame())
        f->mark(fModel.fieldProblems(*f->page()));
    bBack->setEnabled(fModel.backEnabled());
    bNext->setEnabled(fModel.nextEnabled());
    bClose->setVisible(fModel.closeVisible());
    bNext->setDefault(false);
    // On the last page Enter closes the wizard.
    bClose->setDefault(fModel.closeVisible());
}

void TOrgMaster::rebuildTree()
{
    fRebuilding = true;
    tvStages->clear();
    fItems.clear();
    TMPage *cur = fModel.current();
    TMPage *curSubdiv = cur->kind == PageKind::Subdiv ? cur : cur->parent;
    QTreeWidgetItem *currentItem = nullptr;
    auto add = [&](TMPage *p, QTreeWidgetItem *parentItem) {
        auto *item = parentItem ? new QTreeWidgetItem(parentItem) : new QTreeWidgetItem(tvStages);
        item->setText(0, p->text);
        item->setToolTip(0, p->text); // a long subdivision or profession name is cut in the tree
        fItems.insert(item, p);
        if (!p->enabled) {
            // Pages not reached yet are grey and cannot be chosen.
            item->setFlags(Qt::NoItemFlags);
        }
        if (p == cur) {
            QFont f = item->font(0);
            f.setBold(true);
            item->setFont(0, f);
            currentItem = item;
        }
        return item;
    };
    for (TMPage *root : fModel.roots()) {
        QTreeWidgetItem *item = add(root, nullptr);
        for (TMPage *child : fModel.children(root))
            add(child, item);
        // The pages of the subdivision being entered are open; those of the others folded.
        item->setExpanded(root == curSubdiv);
    }
    if (currentItem)
        tvStages->setCurrentItem(currentItem);
    fRebuilding = false;
}

void TOrgMaster::bNextClick()
{
    fModel.next();
    showCurrent();
}

void TOrgMaster::bBackClick()
{
    fModel.back();
    showCurrent();
}

void TOrgMaster::bHelpClick()
{
    openManual(fUi, kManualWizardAnchor);
}

void TOrgMaster::done(int result)
{
    // A list whose organisation is stored stays in the database however the wizard ends; the main
    // window then opens it.
    bool keep = result == Accepted && fModel.isOk;
    if (!keep)
        keep = fModel.cancel();
    QDialog::done(keep ? Accepted : Rejected);
}
