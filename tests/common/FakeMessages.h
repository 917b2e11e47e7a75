#pragma once

#include "Messages.h"

#include <QList>
#include <QStringList>

// Records every message a window shows. Questions are answered from the script in answers, and
// once that is used up with answer; questions that can be cancelled take the script in choices
// first.
class FakeMessages : public Messages {
public:
    explicit FakeMessages(bool answer = true)
        : answer(answer)
    {
    }

    void inform(const QString &text) override { informed << text; }
    bool ask(const QString &text) override
    {
        asked << text;
        return answers.isEmpty() ? answer : answers.takeFirst();
    }

    Answer askOrCancel(const QString &text) override
    {
        if (choices.isEmpty())
            return Messages::askOrCancel(text);
        asked << text;
        return choices.takeFirst();
    }

    QStringList informed;
    QStringList asked;
    QList<bool> answers;
    QList<Answer> choices;
    bool answer;
};
