/*
 * Loads a report's HTML template from a file, compiles it with ctemplate and fills it with a
 * TReportManager's data. The constructor reads the file and compiles the whole template. It takes
 * the page orientation from a meta tag and, when the text holds a row template, also compiles its
 * main, header and probe parts. Each fill builds a fresh dictionary: the report's variables at the
 * top, then MASTER sections for a MasterRange, with TITLE and SUMMARY as the range asks. expand()
 * turns any expansion failure into a SomratError that names the file.
 */
#include "reports/reporttemplate.h"

#include "app/error.h"
#include "app/programfolder.h"
#include "reports/htmlparts.h"

#include <QDir>
#include <QFile>
#include <QTextDocumentFragment>

#include <ctemplate/template.h>
#include <ctemplate/template_dictionary.h>

namespace {

// A missing file and an unreadable one give different messages. The contents are decoded as UTF-8.
QString readTemplate(const QString &path)
{
    QFile f(path);
    if (!f.exists())
        throw SomratError(QStringLiteral("не найден шаблон отчета ") + QDir::toNativeSeparators(path));
    if (!f.open(QIODevice::ReadOnly))
        throw SomratError(QStringLiteral("не удалось прочитать шаблон отчета ") + QDir::toNativeSeparators(path) +
                          QStringLiteral(" (") + f.errorString() + QLatin1Char(')'));
    return QString::fromUtf8(f.readAll());
}

std::string str(const QString &s)
{
    return s.toStdString();
}

std::unique_ptr<ctemplate::Template> compile(const QString &text)
{
    // StringToTemplate gives null for unbalanced sections, and callers test the pointer for that.
    // DO_NOT_STRIP keeps the template's whitespace and newlines as written.
    return std::unique_ptr<ctemplate::Template>(
        ctemplate::Template::StringToTemplate(str(text), ctemplate::DO_NOT_STRIP));
}

void setValue(ctemplate::TemplateDictionary *dict, const QString &key, const QString &value)
{
    // Every value is HTML-escaped here, so record text shows as text rather than markup.
    dict->SetValue(str(key), str(value.toHtmlEscaped()));
}

void setRecord(ctemplate::TemplateDictionary *dict, const TSetVariables &record)
{
    // The last value of a key wins: later SetValue calls replace earlier ones.
    for (const auto &v : record.fList)
        setValue(dict, v.fKey, record.text(v.fKey));
}

void setVariables(ctemplate::TemplateDictionary *dict, const TReportManager &report)
{
    // Set on the top-level dictionary, where ctemplate's section dictionaries also find these
    // values.
    for (const QString &key : report.variableKeys())
        setValue(dict, key, report.variableText(key));
}

// The summary's own record sets: the third set and the employees per basis.
void setSummary(ctemplate::TemplateDictionary *dict, const TReportManager &report)
{
    auto *sd = dict->AddSectionDictionary("SUMMARY");
    // Each block section is added only when it has records, so a template can wrap a list in a
    // heading that disappears when there is nothing to list.
    if (report.fDataReport3.count() > 0) {
        auto *block = sd->AddSectionDictionary("THIRD_BLOCK");
        for (int i = 0; i < report.fDataReport3.count(); ++i)
            setRecord(block->AddSectionDictionary("THIRD"), report.fDataReport3.at(i));
    }
    if (!report.basisCounts.isEmpty()) {
        auto *block = sd->AddSectionDictionary("BASIS_BLOCK");
        for (const auto &b : report.basisCounts) {
            auto *row = block->AddSectionDictionary("BASIS");
            setValue(row, QStringLiteral("pbName"), b.pbName);
            setValue(row, QStringLiteral("pbCount"), QString::number(b.pbCount));
        }
    }
}

} // namespace

ReportTemplate::ReportTemplate(const TReportManager &report, const QString &templatesFolder) : data(report)
{
    if (report.templateName.isEmpty())
        throw SomratError(QStringLiteral("отчет не подготовлен"));
    const QString name = report.templateName + QStringLiteral(".html");
    // An empty templatesFolder falls back to "templates/<name>.html" under the program's data
    // folder.
    path = templatesFolder.isEmpty() ? dataFile(QStringLiteral("templates/") + name)
                                     : QDir(templatesFolder).filePath(name);
    const QString text = readTemplate(path);
    tpl = compile(text);
    if (!tpl)
        throw SomratError(QStringLiteral("шаблон отчета ") + QDir::toNativeSeparators(path) +
                          QStringLiteral(" содержит ошибку разметки (незакрытый или лишний раздел {{#...}})"));
    // Only a "somrat-page" value of "landscape", in any letter case, switches the orientation;
    // anything else stays portrait.
    if (metaContent(text, QStringLiteral("somrat-page")).compare(QLatin1String("landscape"), Qt::CaseInsensitive) == 0)
        orient = QPageLayout::Landscape;
    parseRowTemplate(text);
}

ReportTemplate::~ReportTemplate() = default;

void ReportTemplate::parseRowTemplate(const QString &text)
{
    rows = ::parseRowTemplate(text);
    // Without a row template in the text, rows stays empty and rowTemplate() returns null.
    if (!rows)
        return;
    mainTpl = compile(rows->mainSource);
    headerTpl = compile(rows->headerSource);
    probeTpl = compile(rows->probeSource);
    // If any of the three parts fails to compile, the row template is dropped as a whole, so the
    // mainTpl, headerTpl and probeTpl pointers are only used while rows is set.
    if (!mainTpl || !headerTpl || !probeTpl)
        rows.reset();
}

QString ReportTemplate::footer() const
{
    // An empty range adds no masters, title or summary, so the footer can use only the report's
    // variables. The meta content is then turned from HTML into plain text.
    const QString head = fillSections(*tpl, MasterRange{}, Details::None);
    return QTextDocumentFragment::fromHtml(metaContent(head, QStringLiteral("somrat-footer"))).toPlainText();
}

std::vector<MasterRange> ReportTemplate::chunks(int chunkRows) const
{
    std::vector<MasterRange> out;
    const TMasVariables &masters = data.fDataReport1;
    int i = 0;
    // do-while yields at least one range even with no masters: [0,0), which becomes both title and
    // summary, so front() and back() are valid.
    do {
        MasterRange c;
        c.first = i;
        int rowCount = 0;
        // A range always takes its first master, then keeps adding while it has fewer than
        // chunkRows rows, each master counting 1 + its details. Example: chunkRows 10, detail
        // counts 3, 5, 2 give ranges [0,2) with 4+6=10 rows, then [2,3).
        while (i < masters.count() && (rowCount < chunkRows || i == c.first)) {
            rowCount += 1 + data.detailCount(i);
            ++i;
        }
        c.end = i;
        out.push_back(c);
    } while (i < masters.count());
    out.front().title = true;
    out.back().summary = true;
    return out;
}

QString ReportTemplate::fill(const MasterRange &range) const
{
    return fillSections(*tpl, range, Details::All);
}

QString ReportTemplate::fillWithRows(const MasterRange &range,
                                     const std::function<std::vector<TSetVariables>(int master)> &rows) const
{
    return fillSections(*tpl, range, Details::Given, rows);
}

QString ReportTemplate::fillWithoutRows(int master) const
{
    MasterRange c;
    c.first = master;
    c.end = master + 1;
    c.title = master == 0;
    // So the title goes before the first master and the summary after the last, in line with
    // chunks().
    c.summary = master + 1 == data.fDataReport1.count();
    QString out = fillSections(*mainTpl, c, Details::None);
    // The row marker must survive filling, because the paginator splits the text at it.
    if (!out.contains(kRowsMarker))
        throw SomratError(QStringLiteral("не удалось заполнить шаблон отчета ") + QDir::toNativeSeparators(path));
    return out;
}

QString ReportTemplate::fillHeader(int master) const
{
    return fillTable(*headerTpl, master);
}

QString ReportTemplate::fillProbe() const
{
    return fillTable(*probeTpl, 0);
}

QString ReportTemplate::fillSections(const ctemplate::Template &t, const MasterRange &range, Details details,
                                     const std::function<std::vector<TSetVariables>(int master)> &rows) const
{
    ctemplate::TemplateDictionary dict("report");
    setVariables(&dict, data);
    if (range.title)
        dict.ShowSection("TITLE");
    for (int m = range.first; m < range.end; ++m) {
        const TSetVariables &master = data.fDataReport1.at(m);
        auto *md = dict.AddSectionDictionary("MASTER");
        setRecord(md, master);
        // None leaves each MASTER without DETAIL sections; Given takes the rows from the caller
        // instead of the report.
        if (details == Details::All) {
            const TDetailRecords records = data.details(m);
            for (const TSetVariables &d : *records)
                setRecord(md->AddSectionDictionary("DETAIL"), d);
        } else if (details == Details::Given) {
            for (const TSetVariables &d : rows(m))
                setRecord(md->AddSectionDictionary("DETAIL"), d);
        }
    }
    if (range.summary)
        setSummary(&dict, data);
    return expand(t, dict);
}

// The header or probe template filled with the report's variables and one master's values.
QString ReportTemplate::fillTable(const ctemplate::Template &t, int master) const
{
    ctemplate::TemplateDictionary dict("table");
    setVariables(&dict, data);
    // An out-of-range master fills only the report's variables.
    if (master >= 0 && master < data.fDataReport1.count())
        setRecord(&dict, data.fDataReport1.at(master));
    return expand(t, dict);
}

QString ReportTemplate::expand(const ctemplate::Template &t, const ctemplate::TemplateDictionary &dict) const
{
    std::string out;
    if (!t.Expand(&out, &dict))
        throw SomratError(QStringLiteral("не удалось заполнить шаблон отчета ") + QDir::toNativeSeparators(path));
    return QString::fromStdString(out);
}
