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
    if (data.startsWith("\xEF\xBB\xBF"))
        data.remove(0, 3);
    QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
    QString text = utf8.decode(data);
    if (!utf8.hasError()) {
        if (wasUtf8)
            *wasUtf8 = true;
        return text;
    }
    if (wasUtf8)
        *wasUtf8 = false;
    return decodeWindows1251(bytes);
}
