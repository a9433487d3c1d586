// The base of a playable level: whether it runs, and who hears when it ends.
#pragma once

#include <optional>

#include "engine/core/Component.h"
#include "game/framework/CallbackList.h"
#include "game/gameplay/LevelDefinitionSO.h"

class KorvoLevel : public eng::Component {
public:
    // Raised with true for a win.
    Korvo::CallbackList<bool> onLevelEnd;

    virtual void Setup(const LevelDefinitionSO* definition) { _definition = definition; }
    virtual void StartLevel() { _hasStarted = true; }
    bool HasStarted() const { return _hasStarted; }
    const LevelDefinitionSO* GetLevelDefinition() const { return _definition; }
    virtual bool IsDone() const { return false; }
    bool Lost() const { return _gameLost; }

protected:
    void OnGameOver();
    void OnGameWin();

    const LevelDefinitionSO* _definition = nullptr;
    bool _hasStarted = false;
    bool _gameLost = false;  // nothing sets it
};
