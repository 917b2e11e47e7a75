#pragma once

// Qt on Linux names a drop-down list to a screen reader by the entry it shows, whatever its
// accessible name, so that the question list would be read as "1", not as "Question #". Once
// this is called, a drop-down list with an accessible name is named by it, and its entry is its
// value; one without keeps Qt's rule.
void nameChoiceListsByTheirAccessibleName();
