#pragma once
#include <functional>
#include <utility>

#include "support/ScriptedUserInterface.h"

namespace korvalin::test {

// The scripted interface, with a hook for what the person does while a long operation lets
// the window events run.
struct WindowsUserInterface : ScriptedUserInterface {
    std::function<void()> whileBusy;
    void ProcessEvents() override {
        ScriptedUserInterface::ProcessEvents();
        if (busy && whileBusy) std::exchange(whileBusy, nullptr)();
    }
};

}  // namespace korvalin::test
