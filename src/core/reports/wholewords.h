#pragma once

// Words printed whole. A cell's text breaks only between words; where a word is wider than its
// cell, the cell's text gets a font one step smaller, and only a word that does not fit even so is
// broken (the layout then breaks it where it must). A slash between letters or digits ("п/п") does
// not part a word.

#include <QFont>
#include <QString>

class QTextDocument;
class QTextLayout;

namespace WholeWords {

// The text with a word joiner after each slash that stands between two letters or digits.
QString joinSlashes(const QString &text);

// Some line of a laid-out text ends inside a word (not where a line may break). text: what the
// layout lays out (a document block's layout does not hold its text).
bool breaksInsideWord(const QTextLayout &layout, const QString &text);

// The font one step smaller (a point, or a pixel for a font sized in pixels), never below the
// smallest size a printed form uses; the ratio of the new size to the old in ratio.
QFont smallerStep(const QFont &font, double *ratio = nullptr);

// The whole document: the slashes joined in every text, then, once it is laid out, the text of
// each table cell that breaks a word made a step smaller.
void keepWordsWhole(QTextDocument &doc);

} // namespace WholeWords
