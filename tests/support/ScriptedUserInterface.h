#pragma once
// A user interface for tests: records every message and answers questions from queues.
#include <deque>
#include <string>
#include <vector>

#include "shell/Cancellation.h"
#include "shell/UserInterface.h"

namespace korvalin::test {

class ScriptedUserInterface : public UserInterface {
public:
    struct Message {
        std::string text;
        std::string title;
        bool error = false;
    };

    void MessageBox(const std::string& text, const std::string& title) override { messages.push_back({text, title, false}); }
    void ErrorBox(const std::string& text, const std::string& title) override { messages.push_back({text, title, true}); }
    std::optional<std::string> InputBox(const std::string& prompt, const std::string& title,
                                        const std::string& defaultText) override {
        prompts.push_back(prompt);
        if (inputs.empty()) return std::nullopt;
        std::string answer = inputs.front();
        inputs.pop_front();
        return answer;
    }
    std::string ChooseFile(const std::string& title, const std::string& filter) override {
        fileDialogs.push_back(title + "|" + filter);
        if (files.empty()) return {};
        std::string path = files.front();
        files.pop_front();
        return path;
    }
    // Answered from the same queue as the open dialog; recorded with "save:" before it.
    std::string ChooseSaveFile(const std::string& title, const std::string& filter) override {
        return ChooseFile("save:" + title, filter);
    }
    void Beep() override { ++beeps; }
    void SetCaption(const std::string& caption) override { captions.push_back(caption); }
    // The cancel is requested at the cancelAtProgress-th call (counted from 1; 0: never), as
    // the button does while the bar shows.
    void SetProgress(float value) override {
        progress.push_back(value);
        if (cancelAtProgress > 0 && progress.size() == cancelAtProgress) RequestCancel();
    }
    void SetBusy(bool busy) override { this->busy = busy; }
    void ProcessEvents() override { ++eventsProcessed; }
    bool StartDetached(const std::string& program, const std::vector<std::string>& arguments,
                       const std::string& workingDir) override {
        started.push_back({program, arguments, workingDir});
        return startSucceeds;
    }

    struct Start {
        std::string program;
        std::vector<std::string> arguments;
        std::string workingDir;
    };

    std::vector<Message> messages;
    std::vector<std::string> prompts;
    std::vector<std::string> fileDialogs;
    std::vector<std::string> captions;
    std::vector<float> progress;
    std::deque<std::string> inputs;
    std::deque<std::string> files;
    int beeps = 0;
    int eventsProcessed = 0;
    bool busy = false;
    std::vector<Start> started;  // programs started detached, in order
    bool startSucceeds = true;
    size_t cancelAtProgress = 0;
};

}  // namespace korvalin::test
