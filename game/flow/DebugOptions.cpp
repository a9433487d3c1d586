#include "game/flow/DebugOptions.h"

#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "game/flow/GameManager.h"

DebugOptions& DebugOptions::Instance() {
    static DebugOptions options;
    return options;
}

DebugOptions::DebugOptions() {
    _entries.push_back({"MergeDistanceRetraction", Entry::Kind::Float,
                        [this] { return MergeDistanceRetraction(); },
                        [this](float v) { SetMergeDistanceRetraction(v); }, nullptr});
    _entries.push_back({"QueueSpeed", Entry::Kind::Float, [this] { return QueueSpeed(); },
                        [this](float v) { SetQueueSpeed(v); }, nullptr});
    _entries.push_back(
        {"ClearSettingsStore", Entry::Kind::Action, nullptr, nullptr, [this] { ClearSettingsStore(); }});
}

float DebugOptions::MergeDistanceRetraction() const {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->config.mergeDistanceRetraction : 0.0f;
}

void DebugOptions::SetMergeDistanceRetraction(float value) {
    if (GameManager* gm = GameManager::Instance()) gm->config.mergeDistanceRetraction = value;
}

float DebugOptions::QueueSpeed() const {
    GameManager* gm = GameManager::Instance();
    return gm ? gm->config.queueSpeed : 0.0f;
}

void DebugOptions::SetQueueSpeed(float value) {
    if (GameManager* gm = GameManager::Instance()) gm->config.queueSpeed = value;
}

void DebugOptions::ClearSettingsStore() {
    if (!eng::World::HasCurrent()) return;
    auto& store = eng::World::Current().System<eng::SettingsStore>();
    store.DeleteAll();
    store.Save();
}
