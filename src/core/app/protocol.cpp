/*
 * Sorts protocol lines into headings, errors and warnings, counts them, hides and restores
 * warnings, and saves the visible lines. Visible lines live in fLines. While hideWarnings is set,
 * the removed lines sit in hiddenWarnings, keyed by the place each held in the full list, so
 * showing them puts each back where it was. addLine shows any hidden lines first, so new lines
 * cannot shift those places. errorCount looks only at visible lines; warningCount adds the hidden
 * ones.
 */
#include "app/protocol.h"

#include "app/outputfile.h"
#include "app/textcodec.h"

namespace {
const QString kWarningMark = QStringLiteral("[Предупреждение]");
}

ProtocolModel::Kind ProtocolModel::kindOf(const QString &line)
{
    // A line that does not start with "- " is a heading even when it carries the warning mark;
    // toggleWarnings still hides it by that mark.
    if (!line.startsWith(QLatin1String("- ")))
        return Heading;
    return line.contains(kWarningMark) ? Warning : Error;
}

void ProtocolModel::clear()
{
    fLines.clear();
    hiddenWarnings.clear();
    hideWarnings = false;
}

void ProtocolModel::addLine(const QString &line)
{
    // A line added while warnings are hidden must not shift the places the hidden ones return to.
    if (hideWarnings)
        toggleWarnings();
    fLines.append(line);
}

int ProtocolModel::errorCount() const
{
    int n = 0;
    for (const QString &l : fLines)
        n += kindOf(l) == Error;
    return n;
}

int ProtocolModel::warningCount() const
{
    int n = 0;
    for (const QString &l : fLines)
        n += kindOf(l) == Warning;
    for (const QString &l : hiddenWarnings)
        n += kindOf(l) == Warning;
    return n;
}

void ProtocolModel::toggleWarnings()
{
    if (!hideWarnings) {
        // The walk runs backwards so that a removal never moves a lower index; the key i is then
        // the line's place in the unhidden list.
        for (int i = int(fLines.size()) - 1; i >= 0; --i) {
            const Kind k = kindOf(fLines[i]);
            // Any line with the warning mark goes, a heading that carries it too.
            if (fLines[i].contains(kWarningMark)) {
                hiddenWarnings.insert(i, fLines.takeAt(i));
            } else if (k == Heading) {
                // Later lines are already handled, so a heading whose details were all warnings
                // now has a heading or the end after it. Example: [H, "- w [Предупреждение]", H2,
                // "- e"] becomes [H2, "- e"], with keys 0 and 1 hidden.
                const bool detailFollows = i + 1 < fLines.size() && kindOf(fLines[i + 1]) != Heading;
                if (!detailFollows)
                    hiddenWarnings.insert(i, fLines.takeAt(i));
            }
        }
        hideWarnings = true;
    } else {
        // QMap iterates in ascending key order, so each line is inserted where it was (key 0 H,
        // then key 1 the warning).
        for (auto it = hiddenWarnings.cbegin(); it != hiddenWarnings.cend(); ++it)
            fLines.insert(qMin(it.key(), int(fLines.size())), it.value());
        hiddenWarnings.clear();
        hideWarnings = false;
    }
}

bool ProtocolModel::save(const QString &fileName) const
{
    QString text;
    for (const QString &l : fLines)
        text += l + QStringLiteral("\r\n");
    OutputFile f(fileName);
    if (!f.open())
        return false;
    f.device().write(encodeWindows1251(text));
    return f.commit();
}
