// The options object that the debug panel shows: two live values of the run's tuning asset
// (the one every game manager holds) and an action that wipes the settings store. It keeps no state of
// its own; the panel lists Entries() under their property names.
#pragma once

#include <functional>
#include <string>
#include <vector>

#include "game/gameplay/ListenerList.h"

class DebugOptions {
public:
    struct Entry {
        enum class Kind { Float, Action };
        std::string name;
        Kind kind;
        std::function<float()> get;      // Float
        std::function<void(float)> set;  // Float
        std::function<void()> invoke;    // Action
    };

    // The one instance, made at program start.
    static DebugOptions& Instance();

    // The panel's change notification: raised with the property's name ("QueueSpeed",
    // "MergeDistanceRetraction") after a tuning entry has taken a different value, whoever
    // set it, so a panel can show what the run now plays with.
    bt::ListenerList<const std::string&> PropertyChanged;

    // Read and write the run's tuning asset; 0 and no effect without a world.
    float MergeDistanceRetraction() const;
    void SetMergeDistanceRetraction(float value);
    float QueueSpeed() const;
    void SetQueueSpeed(float value);
    // Deletes every key of the settings store and writes it at once.
    void ClearSettingsStore();

    const std::vector<Entry>& Entries() const { return _entries; }

private:
    DebugOptions();
    std::vector<Entry> _entries;
};
