#pragma once

#include "wizard/periodeditor.h"

#include <QDate>
#include <QString>
#include <QStringList>

#include <functional>

// The choices the wizard's pages offer.
struct WizardChoices {
    QStringList orgTypes;
    QStringList activities;
    PositionChoices position;
};

// What the caller of the wizard gives it.
struct WizardOptions {
    WizardChoices choices;
    // The day the offered years are counted from.
    QDate today = QDate::currentDate();
    // Shows the lines of the check before saving, in the protocol window; unset: nothing is shown.
    std::function<void(const QStringList &lines)> showProtocol;
};
