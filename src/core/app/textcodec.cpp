/*
 * Converts text to and from Windows-1251 and checks which characters a Windows-1251 list file can
 * hold. Encoding and decoding fall back to Latin-1 when Qt lacks the codec. listFileBytes builds,
 * once, a table from each UTF-16 unit to its byte. firstUnwritable and firstUnwritableInLine scan
 * text against that table, and unwritableMessage words the character they return. firstControl
 * works from code ranges alone.
 */
#include "app/textcodec.h"

#include <QStringDecoder>
#include <QStringEncoder>

QByteArray encodeWindows1251(const QString &text)
{
    QStringEncoder enc("windows-1251");
    if (!enc.isValid())
        return text.toLatin1();
    return enc.encode(text);
}

QString decodeWindows1251(const QByteArray &bytes)
{
    QStringDecoder dec("windows-1251");
    if (!dec.isValid())
        return QString::fromLatin1(bytes);
    return dec.decode(bytes);
}

QString decodeUtf8Or1251(const QByteArray &bytes, bool *wasUtf8)
{
    QByteArray data = bytes;
    // The byte-order mark is dropped only for the UTF-8 attempt; the fallback decodes the original
    // bytes.
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    // A single invalid sequence anywhere sends the whole text to Windows-1251.
    if (!utf8.hasError()) {
        if (wasUtf8)
            *wasUtf8 = true;
        return text;
    }
    if (wasUtf8)
        *wasUtf8 = false;
    return decodeWindows1251(bytes);
}

const std::array<char, 65536> &listFileBytes()
{
    static const std::array<char, 65536> table = [] {
        // The table starts as all zero, so every unit not set below, NUL and surrogate halves
        // included, reads as unwritable.
        std::array<char, 65536> t{};
        for (int c = 0x20; c < 0x7F; ++c)
            t[size_t(c)] = char(c);
        // The three control characters that are part of text.
        t[0x09] = 0x09;
        t[0x0A] = 0x0A;
        t[0x0D] = 0x0D;
        QStringDecoder dec("windows-1251");
        // Only bytes that decode to one character at or above U+00A0 are entered, so the C1 codes
        // U+0080–U+009F stay 0.
        for (int b = 0x80; b < 0x100; ++b) {
            const char byte = char(b);
            const QString u = dec.decode(QByteArrayView(&byte, 1));
            // A byte the code page leaves unassigned decodes to the replacement character.
            if (u.size() == 1 && u.at(0) != QChar::ReplacementCharacter && u.at(0).unicode() >= 0xA0)
                t[u.at(0).unicode()] = byte;
        }
        return t;
    }();
    return table;
}

std::optional<char32_t> firstUnwritable(QStringView text)
{
    const auto &table = listFileBytes();
    const qsizetype n = text.size();
    const char16_t *u = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        // A surrogate half maps to 0, so a valid pair stops the scan and is returned as one code
        // point.
        if (table[u[i]] != 0)
            continue;
        if (QChar::isHighSurrogate(u[i]) && i + 1 < n && QChar::isLowSurrogate(u[i + 1]))
            return QChar::surrogateToUcs4(u[i], u[i + 1]);
        return char32_t(u[i]);
    }
    return std::nullopt;
}

std::optional<char32_t> firstUnwritableInLine(QStringView text)
{
    const auto &table = listFileBytes();
    const qsizetype n = text.size();
    const char16_t *u = text.utf16();
    for (qsizetype i = 0; i < n; ++i) {
        const char b = table[u[i]];
        // Tab, LF and CR have non-zero bytes in the table, so they must be refused here by their
        // value.
        if (b != 0 && b != '\t' && b != '\n' && b != '\r')
            continue;
        if (QChar::isHighSurrogate(u[i]) && i + 1 < n && QChar::isLowSurrogate(u[i + 1]))
            return QChar::surrogateToUcs4(u[i], u[i + 1]);
        return char32_t(u[i]);
    }
    return std::nullopt;
}

std::optional<char32_t> firstControl(QStringView text, bool oneLine)
{
    for (const QChar c : text) {
        const char16_t u = c.unicode();
        // Example: U+0085 falls in 0x80–0x9F and is returned, while U+00A0 passes.
        if (u >= 0x20 && u != 0x7F && (u < 0x80 || u >= 0xA0))
            continue;
        if (!oneLine && (u == '\t' || u == '\n' || u == '\r'))
            continue;
        return char32_t(u);
    }
    return std::nullopt;
}

QString unwritableMessage(char32_t c)
{
    // Example: 0x1 gives "U+0001"; 0x1F600 gives "U+1F600", since rightJustified pads but never
    // cuts.
    const QString code =
        QStringLiteral("U+") + QString::number(uint(c), 16).toUpper().rightJustified(4, QLatin1Char('0'));
    if (c == '\t')
        return QStringLiteral("Знак табуляции (%1) нельзя записать в поле из одной строки").arg(code);
    if (c == '\n' || c == '\r')
        return QStringLiteral("Перевод строки (%1) нельзя записать в поле из одной строки").arg(code);
    if (c < 0x20 || (c >= 0x7F && c < 0xA0))
        return QStringLiteral("Управляющий символ с кодом %1 нельзя записать в файл Перечня").arg(code);
    const QString shown = QString::fromUcs4(&c, 1);
    // A character that shows nothing (a space of another width, a joiner) is named by its code.
    if (!QChar::isPrint(c) || QChar::isSpace(c) || QChar::category(c) == QChar::Other_Format)
        return QStringLiteral("Символ с кодом %1 нельзя записать в файл Перечня").arg(code);
    return QStringLiteral("Символ «%1» нельзя записать в файл Перечня").arg(shown);
}
