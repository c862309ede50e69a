#include "db/sqlfunctions.h"

#include "app/datetext.h"

#include <QSqlDriver>
#include <QStringDecoder>

#include <sqlite3.h>

#include <cmath>
#include <limits>

namespace SqlFunctions {

std::optional<qint64> dateValue(const QString &text)
{
    const auto d = DateText::parse(text);
    if (!d)
        return std::nullopt;
    return DateText::zeroDate().daysTo(*d);
}

QVariant val(const QString &text)
{
    // Blanks are skipped wherever they stand, as the old engine's Val did: " 1 2" is 12.
    auto isBlank = [](QChar c) {
        return c == QLatin1Char(' ') || c == QLatin1Char('\t') || c == QLatin1Char('\n') || c == QLatin1Char('\r');
    };
    int i = 0;
    const int n = int(text.size());
    while (i < n && isBlank(text[i]))
        ++i;
    bool negative = false;
    if (i < n && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        negative = text[i] == QLatin1Char('-');
        ++i;
    }
    QString digits;
    bool fraction = false;
    for (; i < n; ++i) {
        const QChar c = text[i];
        if (isBlank(c))
            continue;
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            digits += c;
        } else if (c == QLatin1Char('.') && !fraction) {
            fraction = true;
            digits += c;
        } else {
            break;
        }
    }
    if (digits.isEmpty() || digits == QLatin1String("."))
        return QVariant(qint64(0));
    if (!fraction) {
        bool ok = false;
        const qint64 v = digits.toLongLong(&ok);
        if (ok)
            return QVariant(negative ? -v : v);
    }
    const double v = digits.toDouble();
    return QVariant(negative ? -v : v);
}

namespace {
// Code units are folded one by one: the letters that matter here are all in the basic plane.
inline char16_t foldSecondary(QChar c)
{
    return c.toCaseFolded().unicode();
}

inline char16_t foldPrimary(QChar c)
{
    const char16_t f = foldSecondary(c);
    return f == 0x0451 ? char16_t(0x0435) : f; // ё sorts with е
}
} // namespace

int compareRussian(QStringView a, QStringView b)
{
    const qsizetype n = std::min(a.size(), b.size());
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = foldPrimary(a[i]);
        const char16_t y = foldPrimary(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    if (a.size() != b.size())
        return a.size() < b.size() ? -1 : 1;
    // Same letters up to Ё/Е: Е first, so the order is total and repeatable.
    for (qsizetype i = 0; i < n; ++i) {
        const char16_t x = foldSecondary(a[i]);
        const char16_t y = foldSecondary(b[i]);
        if (x != y)
            return x < y ? -1 : 1;
    }
    return 0;
}

bool like(const QString &pattern, const QString &text, QChar escape)
{
    // Iterative match with backtracking to the last "%": linear in practice, no recursion.
    struct Tok {
        char32_t c;
        int kind; // 0 literal, 1 "_", 2 "%"
    };
    std::vector<Tok> p;
    const auto pu = pattern.toUcs4();
    const char32_t esc = escape.isNull() ? 0 : QChar::toCaseFolded(char32_t(escape.unicode()));
    for (qsizetype i = 0; i < pu.size(); ++i) {
        const char32_t c = pu[i];
        if (esc && QChar::toCaseFolded(c) == esc && i + 1 < pu.size()) {
            p.push_back({QChar::toCaseFolded(pu[++i]), 0});
        } else if (c == U'%') {
            if (p.empty() || p.back().kind != 2)
                p.push_back({0, 2});
        } else if (c == U'_') {
            p.push_back({0, 1});
        } else {
            p.push_back({QChar::toCaseFolded(c), 0});
        }
    }
    auto t = text.toUcs4();
    for (auto &c : t)
        c = QChar::toCaseFolded(c);

    size_t pi = 0, ti = 0;
    size_t starP = SIZE_MAX, starT = 0;
    while (ti < size_t(t.size())) {
        if (pi < p.size() && p[pi].kind == 2) {
            starP = pi++;
            starT = ti;
        } else if (pi < p.size() && (p[pi].kind == 1 || p[pi].c == t[ti])) {
            ++pi;
            ++ti;
        } else if (starP != SIZE_MAX) {
            pi = starP + 1;
            ti = ++starT;
        } else {
            return false;
        }
    }
    while (pi < p.size() && p[pi].kind == 2)
        ++pi;
    return pi == p.size();
}

namespace {
// Folded code points of a text; surrogate pairs are joined first.
void foldInto(QStringView text, std::u32string &out)
{
    out.clear();
    out.reserve(size_t(text.size()));
    const qsizetype n = text.size();
    for (qsizetype i = 0; i < n; ++i) {
        char32_t c = text[i].unicode();
        if (QChar::isHighSurrogate(c) && i + 1 < n && text[i + 1].isLowSurrogate())
            c = QChar::surrogateToUcs4(char16_t(c), text[++i].unicode());
        out.push_back(QChar::toCaseFolded(c));
    }
}
} // namespace

TextMask::TextMask(QStringView mask)
{
    std::u32string folded;
    foldInto(mask, folded);
    fParts.emplace_back();
    for (char32_t c : folded) {
        if (c == U'*')
            fParts.emplace_back();
        else
            fParts.back().push_back(c);
    }
}

bool TextMask::matches(QStringView text) const
{
    thread_local std::u32string t;
    foldInto(text, t);
    const std::u32string_view tv(t);
    const std::u32string &first = fParts.front();
    if (fParts.size() == 1)
        return tv == first;
    const std::u32string &last = fParts.back();
    // The text starts with the run before the first star and ends with the run after the last one,
    // the two not overlapping; the runs between are found in order, each as early as it can be.
    if (tv.size() < first.size() + last.size() || !tv.starts_with(first) || !tv.ends_with(last))
        return false;
    size_t from = first.size();
    const size_t end = tv.size() - last.size();
    for (size_t i = 1; i + 1 < fParts.size(); ++i) {
        const std::u32string &part = fParts[i];
        if (part.empty())
            continue;
        const size_t at = tv.substr(0, end).find(part, from);
        if (at == std::u32string_view::npos)
            return false;
        from = at + part.size();
    }
    return true;
}

} // namespace SqlFunctions

namespace {

QString argText(sqlite3_value *v)
{
    const auto *s = reinterpret_cast<const char *>(sqlite3_value_text(v));
    return QString::fromUtf8(s, sqlite3_value_bytes(v));
}

void resultText(sqlite3_context *ctx, const QString &s)
{
    const QByteArray u = s.toUtf8();
    sqlite3_result_text(ctx, u.constData(), int(u.size()), SQLITE_TRANSIENT);
}

void fnDateValue(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    const auto d = SqlFunctions::dateValue(argText(argv[0]));
    if (d)
        sqlite3_result_int64(ctx, *d);
    else
        sqlite3_result_null(ctx);
}

void fnUpper(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, argText(argv[0]).toUpper());
}

void fnLower(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL)
        sqlite3_result_null(ctx);
    else
        resultText(ctx, argText(argv[0]).toLower());
}

void fnVal(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    switch (sqlite3_value_type(argv[0])) {
    case SQLITE_NULL: sqlite3_result_null(ctx); return;
    case SQLITE_INTEGER: sqlite3_result_int64(ctx, sqlite3_value_int64(argv[0])); return;
    case SQLITE_FLOAT: sqlite3_result_double(ctx, sqlite3_value_double(argv[0])); return;
    default: break;
    }
    const QVariant v = SqlFunctions::val(argText(argv[0]));
    if (v.typeId() == QMetaType::LongLong)
        sqlite3_result_int64(ctx, v.toLongLong());
    else
        sqlite3_result_double(ctx, v.toDouble());
}

void fnLike(sqlite3_context *ctx, int argc, sqlite3_value **argv)
{
    for (int i = 0; i < argc; ++i)
        if (sqlite3_value_type(argv[i]) == SQLITE_NULL) {
            sqlite3_result_null(ctx);
            return;
        }
    QChar escape;
    if (argc == 3) {
        const QString e = argText(argv[2]);
        if (e.size() != 1) {
            sqlite3_result_error(ctx, "ESCAPE expression must be a single character", -1);
            return;
        }
        escape = e[0];
    }
    sqlite3_result_int(ctx, SqlFunctions::like(argText(argv[0]), argText(argv[1]), escape) ? 1 : 0);
}

void fnMaskMatch(sqlite3_context *ctx, int, sqlite3_value **argv)
{
    if (sqlite3_value_type(argv[1]) == SQLITE_NULL) {
        sqlite3_result_null(ctx);
        return;
    }
    // The mask is the same for every row of a statement: it is folded once and kept with it.
    using SqlFunctions::TextMask;
    const auto *mask = static_cast<const TextMask *>(sqlite3_get_auxdata(ctx, 1));
    std::optional<TextMask> local;
    if (!mask) {
        sqlite3_set_auxdata(ctx, 1, new TextMask(argText(argv[1])), [](void *p) { delete static_cast<TextMask *>(p); });
        mask = static_cast<const TextMask *>(sqlite3_get_auxdata(ctx, 1));
        if (!mask) // the engine could not keep it
            mask = &local.emplace(argText(argv[1]));
    }
    if (sqlite3_value_type(argv[0]) == SQLITE_NULL) {
        sqlite3_result_int(ctx, mask->matches(QStringView()) ? 1 : 0);
        return;
    }
    // The text as UTF-16 straight from the engine, without a copy of our own.
    const auto *u = static_cast<const QChar *>(sqlite3_value_text16(argv[0]));
    const int bytes = sqlite3_value_bytes16(argv[0]);
    sqlite3_result_int(ctx, mask->matches(QStringView(u, bytes / 2)) ? 1 : 0);
}

int collateRussian(void *, int la, const void *a, int lb, const void *b)
{
    const auto *pa = static_cast<const unsigned char *>(a);
    const auto *pb = static_cast<const unsigned char *>(b);
    // Plain ASCII texts (numbers, codes, dates) need no conversion.
    bool ascii = true;
    for (int i = 0; i < la && ascii; ++i)
        ascii = pa[i] < 0x80;
    for (int i = 0; i < lb && ascii; ++i)
        ascii = pb[i] < 0x80;
    if (ascii) {
        const int n = std::min(la, lb);
        for (int i = 0; i < n; ++i) {
            int x = pa[i], y = pb[i];
            if (x >= 'A' && x <= 'Z')
                x += 32;
            if (y >= 'A' && y <= 'Z')
                y += 32;
            if (x != y)
                return x - y;
        }
        return la - lb;
    }
    // Sorting a big table calls this millions of times: the texts are decoded into buffers kept
    // by the thread instead of a new string each.
    thread_local std::vector<QChar> ua, ub;
    auto decode = [](std::vector<QChar> &buf, const unsigned char *p, int n) {
        buf.resize(size_t(n) + 1); // UTF-8 never takes fewer bytes than UTF-16 code units
        QStringDecoder utf8(QStringDecoder::Utf8);
        const QChar *end = utf8.appendToBuffer(buf.data(), QByteArrayView(p, n));
        return QStringView(buf.data(), end - buf.data());
    };
    const QStringView va = decode(ua, pa, la);
    const QStringView vb = decode(ub, pb, lb);
    return SqlFunctions::compareRussian(va, vb);
}

} // namespace

bool registerSqlFunctions(sqlite3 *db)
{
    if (!db)
        return false;
    const int det = SQLITE_UTF8 | SQLITE_DETERMINISTIC | SQLITE_INNOCUOUS;
    struct Fn {
        const char *name;
        int argc;
        void (*fn)(sqlite3_context *, int, sqlite3_value **);
    };
    const Fn fns[] = {{"DateValue", 1, fnDateValue}, {"UCASE", 1, fnUpper}, {"LCase", 1, fnLower}, {"val", 1, fnVal},
                      {"like", 2, fnLike},           {"like", 3, fnLike},  {"MaskMatch", 2, fnMaskMatch}};
    for (const auto &f : fns)
        if (sqlite3_create_function_v2(db, f.name, f.argc, det, nullptr, f.fn, nullptr, nullptr, nullptr) != SQLITE_OK)
            return false;
    return sqlite3_create_collation_v2(db, kRussianCollation, SQLITE_UTF8, nullptr, collateRussian, nullptr) ==
           SQLITE_OK;
}

sqlite3 *sqliteHandle(const QSqlDatabase &db)
{
    if (!db.isValid() || !db.driver())
        return nullptr;
    const QVariant v = db.driver()->handle();
    if (!v.isValid() || qstrcmp(v.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3 *const *>(v.constData());
}

QStringList serverFunctionStatements()
{
    return {
        // A newer program may give a function another result type, which replacing cannot do; nothing
        // of ours depends on them but the aggregate, which goes first.
        QStringLiteral("DROP AGGREGATE IF EXISTS group_concat(text, text)"),
        QStringLiteral("DROP FUNCTION IF EXISTS somrat_concat_step(text, text, text)"),
        QStringLiteral("DROP FUNCTION IF EXISTS ucase(text)"),
        QStringLiteral("DROP FUNCTION IF EXISTS lcase(text)"),
        QStringLiteral("DROP FUNCTION IF EXISTS datevalue(text)"),
        QStringLiteral("DROP FUNCTION IF EXISTS somrat_day_number(integer, integer, integer)"),
        QStringLiteral("DROP FUNCTION IF EXISTS val(text)"),
        QStringLiteral("DROP FUNCTION IF EXISTS maskmatch(text, text)"),
        QStringLiteral("CREATE COLLATION IF NOT EXISTS ru_nocase "
                       "(provider = icu, locale = 'und-u-ks-level2', deterministic = false)"),
        QStringLiteral("CREATE OR REPLACE FUNCTION ucase(t text) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
                       "PARALLEL SAFE AS $$ SELECT upper(t COLLATE \"und-x-icu\") $$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION lcase(t text) RETURNS text LANGUAGE sql IMMUTABLE STRICT "
                       "PARALLEL SAFE AS $$ SELECT lower(t COLLATE \"und-x-icu\") $$"),
        // Day, month and year into the day number; NULL for a day the month does not have.
        QStringLiteral("CREATE OR REPLACE FUNCTION somrat_day_number(y integer, m integer, d integer) RETURNS integer "
                       "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ "
                       "SELECT CASE WHEN y >= 1 AND m BETWEEN 1 AND 12 AND d >= 1 AND d <= CASE WHEN m = 2 THEN "
                       "CASE WHEN y % 4 = 0 AND (y % 100 <> 0 OR y % 400 = 0) THEN 29 ELSE 28 END "
                       "WHEN m IN (4, 6, 9, 11) THEN 30 ELSE 31 END "
                       "THEN make_date(y, m, d) - DATE '1899-12-30' END $$"),
        // D.M.YYYY or DD.MM.YYYY with blanks around; a day the month does not have is no date.
        // One expression the server puts in place of the call (a function with a FROM, STRICT or in
        // plpgsql is run as a call of its own for every row, and a pattern with groups is slow): a
        // load orders every work period by it. The parts convert to numbers with the blanks around
        // them, as a number's text may have them.
        QStringLiteral("CREATE OR REPLACE FUNCTION datevalue(t text) RETURNS integer LANGUAGE sql IMMUTABLE "
                       "PARALLEL SAFE AS $$ "
                       "SELECT CASE WHEN t COLLATE \"C\" ~ "
                       "'^[ \\t\\r\\n]*[0-9]{1,2}\\.[0-9]{1,2}\\.[0-9]{4}[ \\t\\r\\n]*$' "
                       "THEN somrat_day_number(split_part(t COLLATE \"C\", '.', 3)::integer, "
                       "split_part(t COLLATE \"C\", '.', 2)::integer, split_part(t COLLATE \"C\", '.', 1)::integer) "
                       "END $$"),
        // The leading number, blanks skipped wherever they stand; 0 when there is none.
        QStringLiteral("CREATE OR REPLACE FUNCTION val(t text) RETURNS double precision LANGUAGE sql IMMUTABLE "
                       "STRICT PARALLEL SAFE AS $$ "
                       "SELECT CASE WHEN m[2] IN ('', '.') THEN 0 "
                       "ELSE (CASE WHEN m[1] = '-' THEN -1 ELSE 1 END) * m[2]::double precision END "
                       "FROM regexp_match(translate(t COLLATE \"C\", E' \\t\\r\\n', ''), "
                       "'^([-+]?)([0-9]*\\.?[0-9]*)') AS m $$"),
        // "*" any run of characters, everything else itself, letter case ignored; NULL text is empty.
        // A condition of its own on the server, which takes no number for a truth value.
        QStringLiteral("CREATE OR REPLACE FUNCTION maskmatch(t text, mask text) RETURNS boolean LANGUAGE sql "
                       "IMMUTABLE PARALLEL SAFE AS $$ "
                       "SELECT CASE WHEN mask IS NULL THEN NULL "
                       "WHEN (lower(coalesce(t, '') COLLATE \"und-x-icu\") COLLATE \"C\") LIKE "
                       "replace(replace(replace(replace(lower(mask COLLATE \"und-x-icu\") COLLATE \"C\", "
                       "'\\', '\\\\'), '%', '\\%'), '_', '\\_'), '*', '%') "
                       "THEN true ELSE false END $$"),
        QStringLiteral("CREATE OR REPLACE FUNCTION somrat_concat_step(acc text, v text, sep text) RETURNS text "
                       "LANGUAGE sql IMMUTABLE PARALLEL SAFE AS $$ "
                       "SELECT CASE WHEN v IS NULL THEN acc WHEN acc IS NULL THEN v ELSE acc || sep || v END $$"),
        QStringLiteral("CREATE OR REPLACE AGGREGATE group_concat(text, text) "
                       "(SFUNC = somrat_concat_step, STYPE = text)"),
    };
}
