/*
 * Reads parts of filled template HTML with plain string searches and regular expressions, not with
 * a parser: the body's bounds, a meta tag's content, collapsed blanks, and the decoded text of
 * markup made only of inline tags and entities. The functions are independent and keep no state.
 */
#include "reports/htmlparts.h"

#include <QHash>
#include <QRegularExpression>
#include <QStringList>

BodySplit splitBody(const QString &html)
{
    // Without <body ...> the body starts at 0, and without a </body> after that, it runs to the
    // end, so a fragment is its own body.
    BodySplit s{0, html.size()};
    const qsizetype open = html.indexOf(QStringLiteral("<body"), 0, Qt::CaseInsensitive);
    if (open >= 0) {
        const qsizetype gt = html.indexOf(QLatin1Char('>'), open);
        if (gt >= 0)
            s.bodyStart = gt + 1;
    }
    const qsizetype close = html.lastIndexOf(QStringLiteral("</body>"), -1, Qt::CaseInsensitive);
    if (close >= s.bodyStart)
        s.bodyEnd = close;
    return s;
}

QString metaContent(const QString &html, const QString &name)
{
    // The name attribute must come right before content, and both must use double quotes. The name
    // is escaped so that its characters match literally.
    const QRegularExpression re(QStringLiteral("<meta\\s+name\\s*=\\s*\"%1\"\\s+content\\s*=\\s*\"([^\"]*)\"")
                                    .arg(QRegularExpression::escape(name)),
                                QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(html);
    return m.hasMatch() ? m.captured(1) : QString();
}

QString collapseBlanks(const QString &s)
{
    QString out;
    out.reserve(s.size());
    bool blank = false;
    for (QChar ch : s) {
        const bool isBlank = ch == QLatin1Char(' ') || ch == QLatin1Char('\t') || ch == QLatin1Char('\n') ||
                             ch == QLatin1Char('\r') || ch == QLatin1Char('\f');
        if (isBlank) {
            // A blank only marks a pending space once some text has been written, so leading
            // blanks vanish. The space is written only before the next non-blank, so trailing
            // blanks vanish too: "  a \n b  " gives "a b".
            blank = !out.isEmpty();
            continue;
        }
        if (blank)
            out += QLatin1Char(' ');
        blank = false;
        out += ch;
    }
    return out;
}

bool literalText(const QString &markup, QString &out)
{
    static const QRegularExpression tag(QStringLiteral("<(/?)([a-zA-Z]+)\\b[^>]*>"));
    static const QStringList inlineTags{QStringLiteral("b"),    QStringLiteral("i"),      QStringLiteral("u"),
                                        QStringLiteral("s"),    QStringLiteral("strong"), QStringLiteral("em"),
                                        QStringLiteral("span"), QStringLiteral("font")};
    QString text;
    qsizetype at = 0;
    for (auto it = tag.globalMatch(markup); it.hasNext();) {
        const auto m = it.next();
        // Any other tag, such as <br> or <p>, makes the markup not literal.
        if (!inlineTags.contains(m.captured(2).toLower()))
            return false;
        text += markup.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
    }
    text += markup.mid(at);
    // A bracket left outside a recognised tag means the markup is not plain text.
    if (text.contains(QLatin1Char('<')) || text.contains(QLatin1Char('>')))
        return false;
    static const QRegularExpression entity(QStringLiteral("&(#[0-9]+|#[xX][0-9a-fA-F]+|[a-zA-Z]+);"));
    out.clear();
    at = 0;
    for (auto it = entity.globalMatch(text); it.hasNext();) {
        const auto m = it.next();
        out += text.mid(at, m.capturedStart() - at);
        at = m.capturedEnd();
        const QString e = m.captured(1);
        char32_t code = 0;
        bool ok = true;
        if (e.startsWith(QLatin1String("#x")) || e.startsWith(QLatin1String("#X")))
            code = e.mid(2).toUInt(&ok, 16);
        else if (e.startsWith(QLatin1Char('#')))
            code = e.mid(1).toUInt(&ok, 10);
        else {
            static const QHash<QString, char32_t> named{{QStringLiteral("amp"), U'&'},   {QStringLiteral("lt"), U'<'},
                                                        {QStringLiteral("gt"), U'>'},    {QStringLiteral("quot"), U'"'},
                                                        {QStringLiteral("apos"), U'\''}, {QStringLiteral("nbsp"), 0xA0},
                                                        {QStringLiteral("shy"), 0xAD}};
            code = named.value(e, 0);
            ok = code != 0;
        }
        // A zero code, a code beyond the last Unicode code point, or an unknown name fails. Both
        // "&#65;" and "&#x41;" give "A".
        if (!ok || code == 0 || code > 0x10FFFF)
            return false;
        out += QString::fromUcs4(&code, 1);
    }
    out += text.mid(at);
    // A bare ampersand left after decoding, as in "a & b", also fails.
    return !out.contains(QLatin1Char('&'));
}
