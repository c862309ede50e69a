/*
 * Finds insurance numbers given under different names in different subdivisions of a list.
 * beginSubdivision must come before the add calls for that subdivision's employees: its caption's
 * index in fCaptions is the subdivision number that add stamps on each sighting. Only the first
 * sighting of each number is kept; a later sighting in another subdivision whose normalised name
 * differs produces a warning line naming both subdivisions and both people, and fSeen keeps
 * identical lines from being listed twice.
 */
#include "checks/snilsnames.h"

#include "model/snils.h"

#include <QStringBuilder>

namespace checks {

namespace {
// The unit separator joins the name parts, so surname "A B" with no first name cannot equal
// surname "A" with first name "B", as a blank-joined key would.
constexpr QChar kSep(0x1f);

// The eleven digits as a number (whatever separators stand between them); -1 for a text that is
// no insurance number. Read in place: it is asked for every employee of the list.
qint64 numberValue(const QString &text)
{
    qint64 v = 0;
    int digits = 0;
    for (QChar c : text) {
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            // A twelfth digit rejects the text at once rather than overflowing the count.
            if (++digits > 11)
                return -1;
            // "123-456-789 01" gives the digits 1,2,...,0,1 and the value 12345678901.
            v = v * 10 + (c.unicode() - '0');
        } else if (!c.isSpace() && !c.isPunct()) {
            return -1;
        }
    }
    // Fewer than eleven digits also yields -1, leaving the text to the number check.
    return digits == 11 ? v : -1;
}

QString nameKey(const QString &joined)
{
    QString k = joined.toUpper();
    // Uppercasing first turns ё into Ё, so both cases end as Е.
    k.replace(QChar(0x401), QChar(0x415)); // Ё → Е
    return k;
}

QString shownName(const QString &joined)
{
    QStringList parts = joined.split(kSep);
    // An empty part, such as a missing patronymic, is dropped so the shown name has no double
    // blank.
    parts.removeAll(QString());
    return parts.join(QLatin1Char(' '));
}
} // namespace

void SnilsNameIndex::beginSubdivision(const QString &num, const QString &name, const QString &section)
{
    QString caption = QStringLiteral("подразделении № ") % num % QStringLiteral(" \"") % name % QLatin1Char('"');
    if (!section.isEmpty())
        caption += QStringLiteral(", участок \"") % section % QLatin1Char('"');
    fCaptions << caption;
}

void SnilsNameIndex::add(const QString &number, const QString &fam, const QString &nam, const QString &ot)
{
    const qint64 key = numberValue(number);
    // A valid number added before any subdivision began has no caption to be named by and is
    // ignored.
    if (key < 0 || fCaptions.isEmpty())
        return;
    const int subdiv = int(fCaptions.size()) - 1;
    const QString name = fam.trimmed() % kSep % nam.trimmed() % kSep % ot.trimmed();
    const auto found = fFirst.constFind(key);
    if (found == fFirst.constEnd()) {
        fFirst.insert(key, {subdiv, name});
        return;
    }
    // Repeats inside one subdivision are the editor's uniqueness check; an exact or a case- and
    // Ё-insensitive name match is the same person.
    if (found->subdiv == subdiv || found->name == name || nameKey(found->name) == nameKey(name))
        return;
    const QString line = QStringLiteral("- [Предупреждение] Страховой номер \"") % CanonicalSnils(number) %
                         QStringLiteral("\" указан в ") % fCaptions[found->subdiv] %
                         QStringLiteral(" для работника \"") % shownName(found->name) % QStringLiteral("\", а в ") %
                         fCaptions[subdiv] % QStringLiteral(" для работника \"") % shownName(name) % QLatin1Char('"');
    // The line holds both captions and both names, so two employees of one later subdivision
    // repeating the same mismatch give one warning.
    if (!fSeen.contains(line)) {
        fSeen.insert(line);
        fLines << line;
    }
}

} // namespace checks
