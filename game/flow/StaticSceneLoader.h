// The single entry through which the game changes scenes, and the start-up check that sends
// a level scene that came up on its own to the loading scene first.
#pragma once

#include <string>

class StaticSceneLoader {
public:
    // Set once the game has come up through the loading scene (or was started at a level on
    // purpose, as the headless runs and tests do).
    static inline bool initialised = false;

    // Loads "Loading" and answers true when the game has not come up through it yet.
    static bool CheckForInitialisation();
    // Replace the current scene; the frame-rate meter skips the frames of the change.
    static void LoadScene(int sceneIndex);
    static void LoadScene(const std::string& scene);
    static void ResetAll() { initialised = false; }
};
