#pragma once

class QComboBox;

// What is typed into an editable combo box turns to capitals as it is typed; the caret stays where
// it was.
void keepUpperCase(QComboBox *box);
