#pragma once

// A report's template (see reports/reportrender.h for what it can hold): read from its file,
// parsed once, filled with the report's data for a range of master records, a single master's
// table header, or a sample row.

#include "reports/reportdata.h"
#include "reports/rowtemplate.h"

#include <QPageLayout>
#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace ctemplate {
class Template;
class TemplateDictionary;
} // namespace ctemplate

// Master records [first, end) with the title before them and the summary after them, as asked.
struct MasterRange {
    int first = 0;
    int end = 0; // past the last
    bool title = false;
    bool summary = false;
};

class ReportTemplate {
public:
    // Reads and parses the template of report.templateName from templatesFolder (default: the
    // program folder's "templates"). Throws SomratError when it is missing or broken.
    ReportTemplate(const TReportManager &report, const QString &templatesFolder);
    ~ReportTemplate();
    ReportTemplate(const ReportTemplate &) = delete;
    ReportTemplate &operator=(const ReportTemplate &) = delete;

    const TReportManager &report() const { return data; }
    QPageLayout::Orientation orientation() const { return orient; }
    // The footer text of the template's "somrat-footer" tag, filled.
    QString footer() const;

    // The masters cut into ranges of whole groups, each of at least chunkRows detail rows (or the
    // rest); the first with the title, the last with the summary.
    std::vector<MasterRange> chunks(int chunkRows) const;
    // The template filled for the range, with the details.
    QString fill(const MasterRange &range) const;
    // The same with the records rows(master) gives in place of each master's details.
    QString fillWithRows(const MasterRange &range,
                         const std::function<std::vector<TSetVariables>(int master)> &rows) const;

    // The detail row when the rows can be drawn one by one; null otherwise.
    const RowTemplate *rowTemplate() const { return rows ? &*rows : nullptr; }
    // With a row template: the template for one master (the title before the first, the summary
    // after the last) with its detail table replaced by kRowsMarker.
    QString fillWithoutRows(int master) const;
    // With a row template: the detail table's header filled for a master.
    QString fillHeader(int master) const;
    // With a row template: the header and one row of sample values.
    QString fillProbe() const;

private:
    enum class Details { None, All, Given };
    QString fillSections(const ctemplate::Template &t, const MasterRange &range, Details details,
                         const std::function<std::vector<TSetVariables>(int master)> &rows = {}) const;
    QString fillTable(const ctemplate::Template &t, int master) const;
    QString expand(const ctemplate::Template &t, const ctemplate::TemplateDictionary &dict) const;
    void parseRowTemplate(const QString &text);

    const TReportManager &data;
    QString path;
    QPageLayout::Orientation orient = QPageLayout::Portrait;
    std::unique_ptr<ctemplate::Template> tpl;
    std::optional<RowTemplate> rows;
    std::unique_ptr<ctemplate::Template> mainTpl, headerTpl, probeTpl;
};
