#pragma once

// Qt's database drivers print a warning of their own when a statement cannot be let go on a
// connection already lost ("Unable to free statement: no connection to the server"): on the
// console it came before the program's own message, in English. From now on such warnings of the
// drivers go to the program's log; every other message goes where it went.
void routeDriverWarningsToLog();
