// A UI sink for dialog tests: answers every message box with `answer` and keeps its text.
#pragma once

#include "platform/ui_sink.h"

#include <string>
#include <vector>

class AnsweringSink : public IUiSink {
public:
    int answer = IDYES;
    std::vector<std::string> boxes;
    void Post(UiTarget, unsigned, std::uintptr_t, std::intptr_t) override {}
    void StartTimer(UiTarget, unsigned, unsigned) override {}
    void StopTimer(UiTarget, unsigned) override {}
    int MessageBox(const std::string& text, const std::string&, unsigned, bool) override
    {
        boxes.push_back(text);
        return answer;
    }
    void Beep() override {}
    bool IsUiThread() const override { return true; }
};
