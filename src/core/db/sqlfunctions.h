#pragma once

#include <QSqlDatabase>
#include <QString>
#include <QStringList>
#include <QVariant>

#include <optional>
#include <string>
#include <vector>

struct sqlite3;

// SQL functions our statements use that SQLite lacks or gets wrong for Cyrillic, registered on
// every connection we open:
//   DateValue(text)  DD.MM.YYYY -> day number (days since 30.12.1899), NULL for a text that is no date
//   UCASE(text), LCase(text)  Unicode upper and lower case
//   val(text)        the leading number of a text, blanks skipped (" 12а" -> 12, "abc" -> 0)
//   LIKE             "%" and "_" wildcards, letter case ignored for every alphabet (SQLite's own
//                    LIKE ignores it for Latin letters only); Ё and Е stay different letters
//   MaskMatch(text, mask)  1 when the text fits a search mask typed by the user: "*" stands for any
//                    run of characters, every other character ("%" and "_" too) for itself, letter
//                    case ignored for every alphabet; a NULL text is taken as empty, so "*" fits it
//   collation RU_NOCASE  letter case ignored, Ё sorted with Е (tie broken by Е before Ё), so
//                    "order by name" gives the Russian alphabetical order

inline constexpr char kRussianCollation[] = "RU_NOCASE";

// The same functions and collation made in a PostgreSQL database when it is set up, as SQL
// functions of the server (the names fold to lower case there, as every unquoted name does):
//   RU_NOCASE    a nondeterministic ICU collation at the secondary strength: letter case ignored,
//                Ё after Е only where the words are otherwise equal, Cyrillic after Latin. The server
//                cannot match patterns or search within texts of such a collation, so the functions
//                below fold letter case themselves and match in the byte order ("C").
//   DateValue, UCASE, LCase, val, MaskMatch  as above
//   group_concat(text, text)  the aggregate SQLite has, in the order of the rows it is given
// The functions are dropped and made anew, so each schema upgrade brings them up to date; every
// statement is safe to run again.
QStringList serverFunctionStatements();

// Returns false when SQLite refuses a registration.
bool registerSqlFunctions(sqlite3 *db);

// The sqlite3 handle behind an open QSQLITE connection, or nullptr.
sqlite3 *sqliteHandle(const QSqlDatabase &db);

// The functions themselves, for callers that need the same rules outside SQL.
namespace SqlFunctions {
std::optional<qint64> dateValue(const QString &text);
// qint64 for a whole number, double when there is a fractional part.
QVariant val(const QString &text);
// <0, 0, >0 as RU_NOCASE orders the two texts.
int compareRussian(QStringView a, QStringView b);
// pattern as in "text LIKE pattern"; escape (when not null) makes the next character literal.
bool like(const QString &pattern, const QString &text, QChar escape = QChar());

// A search mask as MaskMatch reads it, folded once and matched against many texts.
class TextMask {
public:
    explicit TextMask(QStringView mask);
    bool matches(QStringView text) const;

private:
    // The folded runs between the stars; one run when the mask has no star.
    std::vector<std::u32string> fParts;
};
} // namespace SqlFunctions
