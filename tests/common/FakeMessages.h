#pragma once

#include "Messages.h"

#include <QList>
#include <QStringList>

// Records every message a window shows. Questions are answered from the script in Answers, and
// once that is used up with Answer.
class FakeMessages : public Messages {
public:
    explicit FakeMessages(bool answer = true)
        : Answer(answer)
    {
    }

    void Inform(const QString &text) override { Informed << text; }
    bool Ask(const QString &text) override
    {
        Asked << text;
        return Answers.isEmpty() ? Answer : Answers.takeFirst();
    }

    QStringList Informed;
    QStringList Asked;
    QList<bool> Answers;
    bool Answer;
};
