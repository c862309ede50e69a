/*
 * Builds the wizard frame for the second stage, the organisation: registration number, name, type
 * chosen from the model's list of organisation types, and three officials, each with a name, post
 * and phone. Every text or type change runs store(), which copies all the controls into the page's
 * org record. A changed registration number lets the model offer an organisation already stored,
 * and when it fills the record the controls are loaded again.
 */
#include "gui/wizard/masterframe.h"
#include "gui/wizard/orgmaster.h"
#include "gui/wizard/wizardwidgets.h"

#include <QComboBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QVBoxLayout>

using namespace WizardWidgets;

namespace {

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
        // The organisation types come from the model's options and are read only when the frame is
        // made.
        cbOrgType->addItems(fModel.options().choices.orgTypes);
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
        // The three officials keep the indexes 0 to 2 in this order in load(), store() and
        // official().
        const TOfficial *offs[] = {&o.dir, &o.bossOK, &o.bossPK};
        for (int i = 0; i < 3; ++i) {
            setLine(fFio[i], offs[i]->fio);
            setLine(fPost[i], offs[i]->post);
            setLine(fPhone[i], offs[i]->phone);
        }
        fLoading = false;
    }
    // Name and phone are marked only for the first two officials. The third has no captions marked
    // here.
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
        // Each official's name field gets its own object name, while the post and phone fields
        // share one name across all three.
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
        // The old number is kept so that the stored-organisation offer runs only when the number
        // itself changed, not on each edit of another field.
        const QString before = o.regNum;
        o.regNum = digits(fRegNum->text());
        o.name = eName->text();
        o.orgType = cbOrgType->currentText();
        TOfficial *offs[] = {&o.dir, &o.bossOK, &o.bossPK};
        for (int i = 0; i < 3; ++i) {
            offs[i]->fio = fFio[i]->text();
            offs[i]->post = fPost[i]->text();
            offs[i]->phone = fPhone[i]->text();
        }
        // An organisation stored before need not be typed again.
        if (o.regNum != before && fModel.offerStoredOrganisation(*fPage))
            load();
        changed();
    }
    QLineEdit *fRegNum, *eName, *fFio[3], *fPost[3], *fPhone[3];
    QComboBox *cbOrgType;
    QLabel *lRegNum, *lName, *lOrgType, *lFio[3], *lPhone[3];
};

} // namespace

TMasterFrame *newOrgFrame(TOrgMaster *m, TMPage *p)
{
    return new OrgFrame(m, p);
}
