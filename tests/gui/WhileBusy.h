#pragma once
#include <functional>
#include <utility>

#include "support/ScriptedUserInterface.h"

namespace korvalin::test {

// The scripted interface, with hooks for what the person does while a long operation lets
// the window events run, and the next time they run at all.
struct WindowsUserInterface : ScriptedUserInterface {
    std::function<void()> whileBusy;
    std::function<void()> atEvents;
    void ProcessEvents() override {
        ScriptedUserInterface::ProcessEvents();
        if (busy && whileBusy) std::exchange(whileBusy, nullptr)();
        if (atEvents) std::exchange(atEvents, nullptr)();
    }
};

}  // namespace korvalin::test
