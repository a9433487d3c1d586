/*
 * Builds a table of named entries whose callbacks forward to this object's own getters, setters
 * and wipe action, so a caller can drive them without knowing each one. Reads and writes go
 * straight to the shared tuning asset, and a write that changes the value raises PropertyChanged.
 */
#include "game/flow/DebugOptions.h"

#include "engine/core/World.h"
#include "engine/settings/SettingsStore.h"
#include "game/gameplay/GameConfigurationSO.h"

DebugOptions& DebugOptions::Instance() {
    static DebugOptions options;
    return options;
}

DebugOptions::DebugOptions() {
    // The callbacks capture this, so the entries work only with the object that built them; the
    // static in Instance() keeps it in place until the program ends.
    _entries.push_back({"MergeDistanceRetraction", Entry::Kind::Float,
                        [this] { return MergeDistanceRetraction(); },
                        [this](float v) { SetMergeDistanceRetraction(v); }, nullptr});
    _entries.push_back({"QueueSpeed", Entry::Kind::Float, [this] { return QueueSpeed(); },
                        [this](float v) { SetQueueSpeed(v); }, nullptr});
    _entries.push_back(
        {"ClearSettingsStore", Entry::Kind::Action, nullptr, nullptr, [this] { ClearSettingsStore(); }});
}

// The run's tuning asset, which every level's game manager holds: a change outlives the
// level it was made in.
float DebugOptions::MergeDistanceRetraction() const {
    return eng::World::HasCurrent() ? gameplay::Tuning().mergeDistanceRetraction : 0.0f;
}

void DebugOptions::SetMergeDistanceRetraction(float value) {
    if (!eng::World::HasCurrent()) return;
    float& field = gameplay::Tuning().mergeDistanceRetraction;
    // An equal value stops here, so a listener that writes back the value it was just told about
    // does not set off another notification.
    if (field == value) return;
    field = value;
    PropertyChanged.Invoke("MergeDistanceRetraction");
}

float DebugOptions::QueueSpeed() const {
    return eng::World::HasCurrent() ? gameplay::Tuning().queueSpeed : 0.0f;
}

void DebugOptions::SetQueueSpeed(float value) {
    if (!eng::World::HasCurrent()) return;
    float& field = gameplay::Tuning().queueSpeed;
    if (field == value) return;
    field = value;
    PropertyChanged.Invoke("QueueSpeed");
}

void DebugOptions::ClearSettingsStore() {
    if (!eng::World::HasCurrent()) return;
    auto& store = eng::World::Current().System<eng::SettingsStore>();
    store.DeleteAll();
    store.Save();
}
