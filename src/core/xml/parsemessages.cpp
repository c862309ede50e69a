/*
 * Turns a libxml2 error record into one line for the user. describeError first cleans the parser's
 * English text. Errors from schema validation are split by schemaSubject into the element, the
 * attribute and the rest, and schemaSentence builds a Russian sentence from them by the error
 * code. Errors from reading a schema get one fixed sentence. Every other domain goes to
 * parserSentence, which chooses by code and, for codes that cover several causes, by words in the
 * English text. The cleaned English text follows in parentheses unless it is empty.
 */
#include "xml/parsemessages.h"

#include <QRegularExpression>

namespace Xml {

namespace {

QString arg(const char *s)
{
    // A null C string becomes a null QString, so the isEmpty checks below treat a missing field as
    // an empty one.
    return s ? QString::fromUtf8(s) : QString();
}

// The parser's text without what only a programmer could act on.
QString englishText(const xmlError &error)
{
    // simplified joins the message onto one line with single spaces. This lets the pattern below
    // match across a line break and lets schemaSubject match the whole text.
    QString t = arg(error.message).simplified();
    // The pattern removes every piece of advice about a parser option, in any letter case. For
    // example, "X failed, please use XML_PARSE_FOO option" becomes "X failed" once it is trimmed.
    static const QRegularExpression option(QStringLiteral(",?\\s*(please\\s+)?use\\s+(the\\s+)?XML_PARSE_\\w+(\\s+option)?"),
                                           QRegularExpression::CaseInsensitiveOption);
    t.remove(option);
    return t.trimmed();
}

// A schema message begins with the element (and attribute) it is about: "Element 'А', attribute
// 'Б': ...". The names go into the Russian sentence, the rest stays as the parser's text.
struct SchemaSubject {
    // Empty when the text does not begin with "Element '...'".
    QString element;
    QString attribute;
    // The text after the subject's colon, or the whole text when there is no subject.
    QString rest;
};

SchemaSubject schemaSubject(const QString &text)
{
    // For "Element 'a', attribute 'b': bad value" this gives {"a", "b", "bad value"}. Without the
    // attribute part, attribute is left empty.
    static const QRegularExpression re(
        QStringLiteral("^Element '([^']*)'(?:, attribute '([^']*)')?:\\s*(.*)$"));
    const auto m = re.match(text);
    if (!m.hasMatch())
        return {QString(), QString(), text};
    return {m.captured(1), m.captured(2), m.captured(3)};
}

// Chooses a sentence by code. Codes that break out of the switch, or that have no case, go on to a
// check of the English text for length words, and then to a general sentence.
QString parserSentence(const xmlError &e, const QString &english)
{
    const QString s1 = arg(e.str1);
    switch (e.code) {
    case XML_ERR_DOCUMENT_EMPTY:
    case XML_ERR_DOCUMENT_START:
        return QStringLiteral("Файл не является xml-документом: в нем нет ни одного элемента");
    case XML_ERR_DOCUMENT_END:
        return QStringLiteral("После конца документа в файле есть лишние данные");
    case XML_ERR_UNDECLARED_ENTITY:
    case XML_WAR_UNDECLARED_ENTITY:
        return s1.isEmpty() ? QStringLiteral("Ссылка на необъявленную сущность")
                            : QStringLiteral("Ссылка на необъявленную сущность «%1»").arg(s1);
    case XML_ERR_ENTITY_LOOP:
        return QStringLiteral("Сущность ссылается сама на себя");
    case XML_ERR_INVALID_CHAR:
        // One code covers both a byte sequence that is not valid in the encoding and a character
        // not allowed in xml. They are told apart by whether the parser's text names UTF-8.
        if (english.contains(QLatin1String("UTF-8")))
            return QStringLiteral("Текст файла не соответствует его кодировке: файл не в UTF-8, а другая кодировка "
                                  "в заголовке не указана или указана неверно");
        return QStringLiteral("В файле есть недопустимый в xml символ");
    case XML_ERR_INVALID_ENCODING:
        return QStringLiteral("Текст файла не соответствует кодировке, указанной в его заголовке");
    case XML_ERR_UNSUPPORTED_ENCODING:
    case XML_ERR_ENCODING_NAME:
        return s1.isEmpty() ? QStringLiteral("Кодировка, указанная в заголовке файла, не поддерживается")
                            : QStringLiteral("Кодировка «%1», указанная в заголовке файла, не поддерживается").arg(s1);
    case XML_ERR_INVALID_HEX_CHARREF:
    case XML_ERR_INVALID_DEC_CHARREF:
    case XML_ERR_INVALID_CHARREF:
        return QStringLiteral("Ссылка на символ (&#...;) указывает на недопустимый символ");
    case XML_ERR_ENTITYREF_SEMICOL_MISSING:
        return QStringLiteral("Знак «&» не начинает ссылку на сущность (вместо «&» в тексте пишется «&amp;»)");
    case XML_ERR_NAME_REQUIRED:
        return QStringLiteral("Пропущено имя (элемента, атрибута или сущности); знак «&» в тексте пишется как "
                              "«&amp;», знак «<» — как «&lt;»");
    case XML_ERR_TAG_NAME_MISMATCH:
        // str1 is the opened element, int1 the line where it opened and str2 the closing tag.
        // Without str2 the general sentence is used.
        return arg(e.str2).isEmpty() ? QStringLiteral("Открывающий и закрывающий теги не совпадают")
                                     : QStringLiteral("Элемент «%1» (строка %2) закрыт тегом «%3»")
                                           .arg(s1)
                                           .arg(e.int1)
                                           .arg(arg(e.str2));
    case XML_ERR_TAG_NOT_FINISHED:
        // When the parser gives no element name, the general sentence without a line is used.
        return s1.isEmpty() ? QStringLiteral("Файл оборван: не все элементы закрыты")
                            : QStringLiteral("Файл оборван: элемент «%1» (строка %2) не закрыт").arg(s1).arg(e.int1);
    case XML_ERR_GT_REQUIRED:
    case XML_ERR_LT_REQUIRED:
        return QStringLiteral("Тег не закрыт знаком «>»");
    case XML_ERR_ATTRIBUTE_REDEFINED:
    case XML_NS_ERR_ATTRIBUTE_REDEFINED:
        return s1.isEmpty() ? QStringLiteral("Атрибут указан у элемента дважды")
                            : QStringLiteral("Атрибут «%1» указан у элемента дважды").arg(s1);
    case XML_ERR_ATTRIBUTE_WITHOUT_VALUE:
    case XML_ERR_ATTRIBUTE_NOT_STARTED:
    case XML_ERR_ATTRIBUTE_NOT_FINISHED:
    case XML_ERR_EQUAL_REQUIRED:
    case XML_ERR_STRING_NOT_STARTED:
    case XML_ERR_STRING_NOT_CLOSED:
        return QStringLiteral("Значение атрибута записано неверно (оно должно стоять в кавычках после знака «=»)");
    case XML_ERR_LT_IN_ATTRIBUTE:
        return QStringLiteral("В значении атрибута стоит знак «<» (он пишется как «&lt;»)");
    case XML_ERR_COMMENT_NOT_FINISHED:
        return QStringLiteral("Комментарий не закрыт");
    case XML_ERR_CDATA_NOT_FINISHED:
        return QStringLiteral("Раздел CDATA не закрыт");
    case XML_ERR_PI_NOT_FINISHED:
    case XML_ERR_XMLDECL_NOT_FINISHED:
        return QStringLiteral("Заголовок xml или инструкция обработки не закрыты");
    case XML_ERR_RESERVED_XML_NAME:
        return QStringLiteral("Заголовок <?xml ...?> допустим только в самом начале файла");
    case XML_ERR_VERSION_MISSING:
    case XML_ERR_UNKNOWN_VERSION:
        return QStringLiteral("В заголовке xml неверно указана версия");
    case XML_ERR_MISPLACED_CDATA_END:
        return QStringLiteral("В тексте стоит последовательность «]]>», недопустимая в xml");
    case XML_ERR_SPACE_REQUIRED:
        return QStringLiteral("Пропущен пробел между частями тега");
    case XML_ERR_NAME_TOO_LONG:
        return QStringLiteral("Имя элемента или атрибута слишком длинное");
    case XML_NS_ERR_UNDEFINED_NAMESPACE:
        return s1.isEmpty() ? QStringLiteral("Префикс пространства имен не объявлен")
                            : QStringLiteral("Префикс пространства имен «%1» не объявлен").arg(s1);
    case XML_NS_ERR_QNAME:
        return QStringLiteral("Имя с префиксом пространства имен записано неверно");
    case XML_ERR_NS_DECL_ERROR:
        return QStringLiteral("Пространство имен объявлено неверно");
    case XML_ERR_NOT_WELL_BALANCED:
        return QStringLiteral("Содержимое элемента оборвано");
    case XML_ERR_EXT_ENTITY_STANDALONE:
    case XML_ERR_ENTITY_PE_INTERNAL:
        return QStringLiteral("Неверное объявление типа документа (DOCTYPE)");
    case XML_ERR_NO_MEMORY:
        return QStringLiteral("Недостаточно памяти для разбора файла");
    case XML_ERR_USER_STOP:
        return QStringLiteral("Разбор файла остановлен");
    case XML_IO_LOAD_ERROR:
    case XML_IO_EIO:
    case XML_IO_ENOENT:
        return QStringLiteral("Не удается прочитать файл");
    case XML_ERR_INTERNAL_ERROR:
        // int1 is taken as the nesting limit when it is positive; otherwise 256 is written into
        // the sentence.
        if (english.contains(QLatin1String("depth"), Qt::CaseInsensitive))
            return QStringLiteral("Элементы вложены друг в друга слишком глубоко (более %1 уровней)")
                .arg(e.int1 > 0 ? e.int1 : 256);
        if (english.contains(QLatin1String("huge"), Qt::CaseInsensitive))
            return QStringLiteral("В файле слишком длинное значение или тег");
        // A code with no sentence for its English text falls through to the length check below.
        break;
    default: break;
    }
    // This check reaches any code without a sentence of its own, so a value-length message from
    // any domain gets the value sentence.
    if (english.contains(QLatin1String("huge text node"), Qt::CaseInsensitive) ||
        english.contains(QLatin1String("too long"), Qt::CaseInsensitive))
        return QStringLiteral("В файле слишком длинное значение");
    return QStringLiteral("Файл не является правильным xml-документом");
}

QString schemaSentence(const xmlError &e, const SchemaSubject &s)
{
    // The subject names the attribute and its element when there is an attribute, and otherwise
    // only the element.
    const QString what = s.attribute.isEmpty()
                             ? QStringLiteral("Элемент «%1»").arg(s.element)
                             : QStringLiteral("Атрибут «%1» элемента «%2»").arg(s.attribute, s.element);
    switch (e.code) {
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_4:
    case XML_SCHEMAV_ELEMENT_CONTENT:
        // The same codes cover both a missing child and an unexpected element; the words "Missing
        // child" in the rest tell them apart.
        if (s.rest.contains(QLatin1String("Missing child"), Qt::CaseInsensitive))
            return QStringLiteral("%1: не хватает обязательного вложенного элемента").arg(what);
        return QStringLiteral("%1 здесь не допускается").arg(what);
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_1:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_3_2_2:
        return QStringLiteral("%1 не допускается").arg(what);
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_4:
        return QStringLiteral("%1: нет обязательного атрибута").arg(what);
    case XML_SCHEMAV_CVC_ELT_1:
        return QStringLiteral("%1: корневой элемент не тот, что требует формат").arg(what);
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_1:
    case XML_SCHEMAV_CVC_DATATYPE_VALID_1_2_2:
    case XML_SCHEMAV_CVC_TYPE_3_1_1:
    case XML_SCHEMAV_CVC_TYPE_3_1_2:
    case XML_SCHEMAV_CVC_ELT_4_2:
    case XML_SCHEMAV_CVC_ATTRIBUTE_3:
        return QStringLiteral("%1: значение неверного вида").arg(what);
    case XML_SCHEMAV_CVC_ENUMERATION_VALID:
        return QStringLiteral("%1: значения нет среди допустимых").arg(what);
    case XML_SCHEMAV_CVC_PATTERN_VALID:
        return QStringLiteral("%1: значение не соответствует образцу").arg(what);
    case XML_SCHEMAV_CVC_LENGTH_VALID:
    case XML_SCHEMAV_CVC_MINLENGTH_VALID:
    case XML_SCHEMAV_CVC_MAXLENGTH_VALID:
        return QStringLiteral("%1: недопустимая длина значения").arg(what);
    case XML_SCHEMAV_CVC_MININCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_MAXINCLUSIVE_VALID:
    case XML_SCHEMAV_CVC_TOTALDIGITS_VALID:
    case XML_SCHEMAV_CVC_FRACTIONDIGITS_VALID:
        return QStringLiteral("%1: число вне допустимых пределов").arg(what);
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_1:
        return QStringLiteral("%1 должен быть пустым").arg(what);
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_2:
    case XML_SCHEMAV_CVC_COMPLEX_TYPE_2_3:
        return QStringLiteral("%1 не может содержать текст").arg(what);
    case XML_SCHEMAV_CVC_AU:
    case XML_SCHEMAV_CVC_ELT_5_2_1:
        return QStringLiteral("%1: значение отличается от установленного форматом").arg(what);
    case XML_SCHEMAV_CVC_IDC:
        return QStringLiteral("%1: значение повторяется или ссылается на несуществующее").arg(what);
    default: break;
    }
    // For codes without a sentence, the subject is used only when an element was found; otherwise
    // the whole file is said not to match.
    return s.element.isEmpty() ? QStringLiteral("Файл не соответствует схеме данных")
                               : QStringLiteral("%1 не соответствует схеме данных").arg(what);
}

} // namespace

QString describeError(const xmlError &error)
{
    const QString english = englishText(error);
    QString sentence;
    if (error.domain == XML_FROM_SCHEMASV || error.domain == XML_FROM_SCHEMASP) {
        const SchemaSubject s = schemaSubject(english);
        // Errors from reading the schema itself are about the schema, not the document, so they
        // all get the same sentence.
        sentence = error.domain == XML_FROM_SCHEMASP ? QStringLiteral("Ошибка в схеме данных") : schemaSentence(error, s);
    } else {
        sentence = parserSentence(error, english);
    }
    // With no English text the sentence stands alone; otherwise it reads "sentence (English
    // text)".
    if (english.isEmpty())
        return sentence;
    return sentence + QStringLiteral(" (") + english + QLatin1Char(')');
}

} // namespace Xml
