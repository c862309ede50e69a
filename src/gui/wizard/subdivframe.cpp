/*
 * Builds the wizard page of stage four where one subdivision is entered: number, name and
 * description, plus an optional production group and an optional section group, each shown only
 * while its check box is ticked. load copies fPage->subdiv into the widgets with fLoading raised.
 * Every edit calls store, which copies all widgets back into that same struct and then calls
 * changed. mark colours the captions of the required fields from the problems list and shows the
 * delete button only while the model allows deleting.
 */
#include "gui/wizard/masterframe.h"
#include "gui/wizard/orgmaster.h"
#include "gui/wizard/wizardwidgets.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace WizardWidgets;

namespace {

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
        // The captions returned by row are kept for mark; the description rows have no check, so
        // their captions are not kept.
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
            // The master is asked to show its current page only when delSubdiv reports that it
            // deleted the subdivision.
            if (fModel.delSubdiv())
                fMaster->showCurrent();
        });
        fLayout->addStretch();
        // The captions line up across the three groups.
        const int w = QFontMetrics(font()).horizontalAdvance(QStringLiteral("Характеристика")) + 12;
        for (QGridLayout *l : {g, gm, gs})
            l->setColumnMinimumWidth(0, w);

        // Every field and check box routes its changes to store, so the struct always holds the
        // whole page.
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
        // The flag stops the signals fired below from calling store half way: setting fNum alone
        // would otherwise copy the old name still in fName back over s.name before fName is
        // loaded.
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
        // Visibility is set here because store, which does it on edits, is silenced while loading.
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
        // Recomputed on each mark, so the button follows the model's current state.
        bDel->setVisible(fModel.delSubdivEnabled());
    }
    QWidget *firstField() const override { return fNum; }

private:
    void store()
    {
        // Changes caused by load are not written back.
        if (fLoading)
            return;
        auto &s = fPage->subdiv;
        s.num = fNum->text();
        s.name = fName->text();
        s.discript = fDiscr->toPlainText();
        s.manuf = chManuf->isChecked();
        // The names and descriptions of an unticked group are still stored, so ticking it again
        // brings back what was typed.
        s.manufName = fManufName->text();
        s.manufDiscr = fManufDiscr->toPlainText();
        s.sect = chSect->isChecked();
        s.sectName = fSectName->text();
        s.sectDiscr = fSectDiscr->toPlainText();
        // The groups follow their check boxes on each edit.
        gManuf->setVisible(s.manuf);
        gSect->setVisible(s.sect);
        changed();
    }
    QLineEdit *fNum, *fName, *fManufName, *fSectName;
    QPlainTextEdit *fDiscr, *fManufDiscr, *fSectDiscr;
    QCheckBox *chManuf, *chSect;
    QGroupBox *gManuf, *gSect;
    // The captions that mark colours, looked up by the keys "num", "name", "manufName" and
    // "sectName".
    QLabel *lNum, *lName, *lManufName, *lSectName;
    QPushButton *bDel;
};

} // namespace

TMasterFrame *newSubdivFrame(TOrgMaster *m, TMPage *p)
{
    return new SubdivFrame(m, p);
}
