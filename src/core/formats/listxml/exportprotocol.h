#pragma once

#include <QString>
#include <QStringList>

// What the whole-list check before an export found, read from its protocol lines: a line that
// begins with "- " is a message, a warning when it holds "[Предупреждение]", an error otherwise.
// Errors stop the export; warnings are shown and let it go on.
struct ExportVerdict {
    int messages = 0;
    int warnings = 0;

    static ExportVerdict of(const QStringList &protocolLines);

    bool hasErrors() const { return messages > warnings; }
    bool canSave() const { return !hasErrors(); }
    // "Имеются следующие ошибки и предупреждения. Перечень не может быть сохранен." and its
    // variants; empty when there is no message.
    QString title() const;
};
