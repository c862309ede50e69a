/*
 * Decides whether a report template's details can be drawn row by row and, when they can, cuts the
 * template into the sources a RowTemplate holds. findSections finds a single DETAIL section inside
 * a single MASTER section with a table started before it. findDetailTable checks that this table
 * is the only structure around the section and records where it ends. parseRow splits the
 * section's body into cells through cellParts. Any failed check ends in nullopt, and
 * parseRowTemplate builds the sources only once every check has passed.
 */
#include "reports/rowtemplate.h"

#include "reports/htmlparts.h"

#include <QRegularExpression>

namespace {

// The count ignores case, so "<TABLE" counts as "<table"; the callers use it to see that the tags
// and sections around the detail table are balanced.
int countOf(QStringView text, QStringView what)
{
    return int(text.count(what, Qt::CaseInsensitive));
}

// Where the detail section and the table around it stand in the template.
struct DetailTable {
    qsizetype open = 0;     // "{{#DETAIL}}"
    qsizetype close = 0;    // "{{/DETAIL}}"
    qsizetype table = 0;    // "<table" of the detail table
    qsizetype tableEnd = 0; // after its "</table>"
};

const QString kOpen = QStringLiteral("{{#DETAIL}}"), kClose = QStringLiteral("{{/DETAIL}}");
const QString kMasterOpen = QStringLiteral("{{#MASTER}}"), kMasterClose = QStringLiteral("{{/MASTER}}");

// One DETAIL section inside the only MASTER section; the table's start before it.
std::optional<DetailTable> findSections(const QString &src)
{
    DetailTable t;
    t.open = src.indexOf(kOpen);
    t.close = src.indexOf(kClose);
    const qsizetype mo = src.indexOf(kMasterOpen);
    const qsizetype mc = src.indexOf(kMasterClose);
    // Refused: no DETAIL opener, a DETAIL closer missing or before the opener, a second opener or
    // closer, no MASTER opener, a MASTER closer missing or before the DETAIL closer, a MASTER
    // opener after the DETAIL opener, or a second MASTER opener.
    if (t.open < 0 || t.close < t.open || src.indexOf(kOpen, t.open + 1) >= 0 ||
        src.indexOf(kClose, t.close + 1) >= 0 || mo < 0 || mc < t.close || mo > t.open ||
        src.indexOf(kMasterOpen, mo + 1) >= 0)
        return std::nullopt;
    static const QRegularExpression tableOpen(QStringLiteral("<table[\\s>]"),
                                              QRegularExpression::CaseInsensitiveOption);
    // Searching back from the DETAIL opener finds the nearest table start before it; requiring a
    // blank or ">" after "<table" keeps a tag such as "<tablex" from counting.
    t.table = src.lastIndexOf(tableOpen, t.open);
    // 11 is the length of "{{#MASTER}}", so a table that starts before the MASTER body, or no
    // table at all (-1), is refused.
    if (t.table < mo + 11)
        return std::nullopt;
    return t;
}

// The detail table of the only DETAIL section: nothing else inside the MASTER section opens a
// section or a table around it, and "</table>" closes it right after the section.
std::optional<DetailTable> findDetailTable(const QString &src)
{
    auto t = findSections(src);
    if (!t)
        return std::nullopt;
    const qsizetype mo = src.indexOf(kMasterOpen);
    const qsizetype mc = src.indexOf(kMasterClose);
    const qsizetype masterBody = mo + kMasterOpen.size();
    const QStringView before = QStringView(src).mid(masterBody, t->table - masterBody);
    const QStringView head = QStringView(src).mid(t->table, t->open - t->table);
    const QStringView upToTable = QStringView(src).left(t->table);
    // Every table opened before the detail table must be closed, so it sits inside no other table.
    // Sections opened in the MASTER body must be closed before it. Between "<table" and the DETAIL
    // opener there may be no section marker, no second table and no closing tag. For example,
    // "<table><tr><td><table>" before the opener counts two openings and no closing, so it is
    // refused.
    if (countOf(upToTable, u"<table") != countOf(upToTable, u"</table") ||
        countOf(before, u"{{#") != countOf(before, u"{{/") || head.contains(u"{{#") || head.contains(u"{{/") ||
        countOf(head, u"<table") != 1 || head.contains(u"</table", Qt::CaseInsensitive))
        return std::nullopt;
    static const QRegularExpression tableClose(QStringLiteral("^\\s*</table\\s*>"),
                                               QRegularExpression::CaseInsensitiveOption);
    // The anchored match runs on the text after the DETAIL closer, so only blanks may come before
    // "</table>". capturedEnd is relative to that text, so the offset is added back: with the
    // closer at 100 and "\n</table>" after it, tableEnd is 100 + 11 + 9 = 120.
    const auto endMatch = tableClose.match(src.mid(t->close + kClose.size()));
    if (!endMatch.hasMatch())
        return std::nullopt;
    t->tableEnd = t->close + kClose.size() + endMatch.capturedEnd();
    const QStringView after = QStringView(src).mid(t->tableEnd, mc - t->tableEnd);
    if (countOf(after, u"{{#") != countOf(after, u"{{/"))
        return std::nullopt;
    return t;
}

const QRegularExpression &nameRe()
{
    static const QRegularExpression re(QStringLiteral("\\{\\{([A-Za-z_][A-Za-z0-9_]*)\\}\\}"));
    return re;
}

// A cell's content as literal text and data names; nothing when it holds other markup.
std::optional<std::vector<CellPart>> cellParts(const QString &content)
{
    std::vector<CellPart> parts;
    qsizetype from = 0;
    // Turns the stretch between the last name and `to` into a literal part; a refusal from
    // literalText refuses the cell, and an empty result adds no part. For "a{{X}}b" the stretches
    // are "a" and "b", around the variable part X.
    auto literal = [&](qsizetype to) {
        QString text;
        if (!literalText(content.mid(from, to - from), text))
            return false;
        if (!text.isEmpty())
            parts.push_back({false, text});
        return true;
    };
    for (auto names = nameRe().globalMatch(content); names.hasNext();) {
        const auto n = names.next();
        if (!literal(n.capturedStart()))
            return std::nullopt;
        parts.push_back({true, n.captured(1)});
        from = n.capturedEnd();
    }
    // A "{{" left after the last name (a section marker, a malformed name) refuses the cell, and
    // so does a "{{" in any literal part.
    if (!literal(content.size()) || content.mid(from).contains(QStringLiteral("{{")))
        return std::nullopt;
    for (const auto &p : parts)
        if (!p.variable && p.text.contains(QStringLiteral("{{")))
            return std::nullopt;
    return parts;
}

// The cells of the detail row (<tr> with plain <td> cells) into rt, and the same row with sample
// values; false when the row is something else.
bool parseRow(const QString &row, RowTemplate &rt, QString &sampleRow)
{
    static const QRegularExpression rowRe(QStringLiteral("^<tr(\\s[^>]*)?>(.*)</tr>$"),
                                          QRegularExpression::CaseInsensitiveOption |
                                              QRegularExpression::DotMatchesEverythingOption);
    const auto rm = rowRe.match(row);
    if (!rm.hasMatch() || rm.captured(1).contains(QStringLiteral("{{")))
        return false;
    // \G makes each cell start where the previous one ended, and the lazy content stops at the
    // first "</td>", so a cell that holds another cell does not parse.
    static const QRegularExpression cellRe(QStringLiteral("\\G\\s*<td(\\s[^>]*)?>(.*?)</td>\\s*"),
                                           QRegularExpression::CaseInsensitiveOption |
                                               QRegularExpression::DotMatchesEverythingOption);
    const QString cells = rm.captured(2);
    sampleRow = QStringLiteral("<tr") + rm.captured(1) + QLatin1Char('>');
    qsizetype at = 0;
    for (auto it = cellRe.globalMatch(cells); it.hasNext();) {
        const auto m = it.next();
        if (m.capturedStart() != at)
            return false;
        at = m.capturedEnd();
        const QString attrs = m.captured(1);
        // Spanning cells are refused, so each entry of rt.cells stands for exactly one column.
        if (attrs.contains(QStringLiteral("{{")) || attrs.contains(QStringLiteral("colspan"), Qt::CaseInsensitive) ||
            attrs.contains(QStringLiteral("rowspan"), Qt::CaseInsensitive))
            return false;
        const QString content = m.captured(2);
        auto parts = cellParts(content);
        if (!parts)
            return false;
        // The sample keeps the cell's markup with each name replaced by "0": "{{SUM}} руб."
        // becomes "0 руб.".
        QString sampleContent = content;
        sampleContent.replace(nameRe(), QStringLiteral("0"));
        sampleRow += QStringLiteral("<td") + attrs + QLatin1Char('>') + sampleContent + QStringLiteral("</td>");
        rt.cells.push_back(std::move(*parts));
    }
    sampleRow += QStringLiteral("</tr>");
    // Text left over after the last cell that matched (a <th>, a comment) means the row is
    // something else; a row without cells is refused as well.
    return at == cells.size() && !rt.cells.empty();
}

} // namespace

std::optional<RowTemplate> parseRowTemplate(const QString &src)
{
    const auto t = findDetailTable(src);
    if (!t)
        return std::nullopt;
    RowTemplate rt;
    QString sampleRow;
    const QString row = src.mid(t->open + kOpen.size(), t->close - t->open - kOpen.size()).trimmed();
    if (!parseRow(row, rt, sampleRow))
        return std::nullopt;
    const QString head = src.mid(t->table, t->open - t->table);
    const QString docHead = src.left(splitBody(src).bodyStart);
    // mainSource keeps everything outside the detail table, the MASTER markers included.
    // headerSource and probeSource are whole documents built from the template's part before the
    // body, the table's start with its header rows, and closing tags; the probe also holds the
    // sample row.
    rt.mainSource = src.left(t->table) + kRowsMarker + src.mid(t->tableEnd);
    rt.headerSource = docHead + head + QStringLiteral("</table></body></html>");
    rt.probeSource = docHead + head + sampleRow + QStringLiteral("</table></body></html>");
    rt.repeatHeader = head.contains(QStringLiteral("<thead"), Qt::CaseInsensitive);
    return rt;
}
