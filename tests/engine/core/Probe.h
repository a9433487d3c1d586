// A component that records its hooks, for the core tests.
#pragma once

#include <string>
#include <vector>

#include "engine/core/World.h"

namespace eng::test {

// Hooks of every probe, in the order they ran: "name:hook".
inline std::vector<std::string>& HookLog() {
    static std::vector<std::string> log;
    return log;
}

class Probe : public Component {
public:
    explicit Probe(std::string name = "p") : label(std::move(name)) {}
    std::string label;
    int updates = 0;
    void OnCreated() override { HookLog().push_back(label + ":created"); }
    void OnEnabled() override { HookLog().push_back(label + ":enabled"); }
    void OnDisabled() override { HookLog().push_back(label + ":disabled"); }
    void OnStarted() override { HookLog().push_back(label + ":started"); }
    void OnUpdate() override {
        ++updates;
        HookLog().push_back(label + ":update");
    }
    void OnDestroyed() override { HookLog().push_back(label + ":destroyed"); }
    void OnApplicationPause(bool paused) override {
        HookLog().push_back(label + (paused ? ":paused" : ":resumed"));
    }
};

}  // namespace eng::test
