// The main window's commands that make new lists out of the current one and mend it: the carry-over
// into a new reporting period, the basis-code update, and the settings.

#include "gui/main/mainform.h"

#include "app/error.h"
#include "app/session.h"
#include "app/settings.h"
#include "app/ui.h"
#include "db/basisfix.h"
#include "db/listcopy.h"
#include "gui/common/processform.h"
#include "gui/common/protocolform.h"
#include "gui/main/periodselectform.h"
#include "gui/settings/settingsform.h"

namespace {
// Shared by the commands that work from the stored list rather than from the card on screen.
const QString kNoList = QStringLiteral("Сначала сохраните общие данные о Перечне");
}

void TMainForm::miParamClick()
{
    paramForm->exec();
}

void TMainForm::miNewYearClick()
{
    // An id of -1 means the card has never been stored, so there is nothing to copy or repair.
    if (CurrentListId == -1) {
        fUi.information(kNoList);
        return;
    }
    // The new list is made from the stored one: edits of the card are saved first or dropped.
    if (!mayLeaveCard() || periodSelectForm->exec() != QDialog::Accepted)
        return;
    // Read only after the period dialog was accepted, so these are the values the user confirmed.
    const RolloverTarget target{periodSelectForm->year, periodSelectForm->period, periodSelectForm->isProgrTotal};
    ListCopyResult r;
    try {
        TProcessForm progress(this);
        // The progress window lives only inside the try block, so it is closed before any error
        // message appears.
        r = copyListToNewPeriod(CurrentListId, target, Settings::getUseLastPosition(), progress);
    } catch (const SomratError &e) {
        fUi.error(QStringLiteral("Не удалось скопировать Перечень") + QStringLiteral("\n\r") + e.message());
        return;
    }
    // A refusal is an outcome without an exception; nothing is made current then.
    if (!r.refusal.isEmpty()) {
        fUi.warning(r.refusal);
        return;
    }
    fUi.information(QStringLiteral("Перечень для нового отчетного года подготовлен. Периоды работы в поименном "
                                   "списке обновлены"));
    // Only a successful copy switches the window to the new list.
    makeCurrent(r.newListId);
}

void TMainForm::miRepairBasisClick()
{
    if (CurrentListId == -1) {
        fUi.information(kNoList);
        return;
    }
    // The year comes from the controls, so an unsaved edit of it is what the update uses.
    const QString yearText = cardFromControls().year;
    // Checked first, so the toInt call below always gets a number rather than silently turning bad
    // text into 0.
    if (!isWholeNumberText(yearText)) {
        fUi.error(QStringLiteral("Вы неверно заполнили поле отчетный год!"));
        return;
    }
    if (!fUi.confirmOkCancel(
            QStringLiteral("Будет запущено автоматическое обновление кодов оснований льгот для данного Перечня.") +
            QStringLiteral("\n\r") +
            QStringLiteral(
                "Будут заменены следующие коды: 28-ОС,28-ПЖ,28-СП,28-ПД,28-ПДРК,28-ГД,28-СМ,28-ГДХР,28-СМХР") +
            QStringLiteral("\n\r") + QStringLiteral("Продолжить?")))
        return;

    // The shared protocol window is reset before each run: title, save button, hidden warnings
    // button and cleared lines, so no earlier protocol mixes in.
    TNameLoadProcess &w = *nameLoadProcess;
    w.setTitle(QStringLiteral("Обновление кодов оснований льгот"));
    w.setSaveButton(QStringLiteral("Сохранить протокол обновления..."),
                    QStringLiteral("Сохранить протокол обновления кодов оснований льгот в текстовый файл"));
    w.setWarningsButtonVisible(false);
    w.clearLines();
    ProtocolRun run(w);
    // Shown without blocking and raised before the update starts, so each line appears as the
    // callback below adds it.
    w.show();
    w.raise();
    fixBasisCodes(CurrentListId, yearText.trimmed().toInt(), SameLgotGroups(),
                  [&w](const QString &line) { w.addLine(line); });
}
