#pragma once

#include "QuestionRecord.h"
#include "TestRecord.h"

#include <QByteArray>

#include <vector>

// Three results over a bank of three questions: accents, a comma and quotes in names, a name
// that a spreadsheet would take for a formula, and times that are not whole seconds.
inline std::vector<ExamData::TestRecord> threeResults()
{
    return {
        {123, "Zo\u00eb", "O'Brien, Jr.", "3/4/2024", 754321, {0, 2}},
        {654321, "Bo", "Kay", "3/5/2024", 60000, {}},
        {42, "=SUM(A1)", "\"Quote\"", "3/6/2024", 3725999, {0, 1, 2}},
    };
}

inline std::vector<ExamData::QuestionRecord> threeQuestions()
{
    return {
        {"Which organ clears creatinine?", {"Kidney", "Liver", "Lung", "Spleen"}, 0},
        {"Caf\u00e9ine is which kind of drug?", {"Opioid", "Stimulant", "Sedative", "Diuretic"}, 1},
        {"How many chambers has the heart?", {"2", "3", "4", "5"}, 2},
    };
}

inline QByteArray threeResultsCsv()
{
    return "Employee number,First name,Last name,Finish date,Total time (seconds),Total time (h:mm:ss),"
           "Wrong answers,Wrong questions,Percentage,Passed\r\n"
           "000123,Zo\xc3\xab,\"O'Brien, Jr.\",3/4/2024,754,0:12:34,2,\"1, 3\",33.3,no\r\n"
           "654321,Bo,Kay,3/5/2024,60,0:01:00,0,,100.0,yes\r\n"
           "000042,'=SUM(A1),\"\"\"Quote\"\"\",3/6/2024,3725,1:02:05,3,\"1, 2, 3\",0.0,no\r\n";
}

inline QByteArray utf8Bom()
{
    return "\xef\xbb\xbf";
}
