// The game manager: level start and end, the start of play, the win and lose screens, debug keys.
#include "game/flow/GameManager.h"

#include <algorithm>

#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/input/Keyboard.h"
#include "game/audio/HapticsWrapper.h"
#include "game/audio/SoundManager.h"
#include "game/flow/LevelManager.h"
#include "game/flow/StaticSceneLoader.h"
#include "game/flow/UserInterfaceManager.h"
#include "game/gameplay/CustomLevel.h"

// Like the singleton's slot, the first one made holds the play state until it is destroyed.
GameManager::GameManager() {
    if (!bt::PlayState::Current()) bt::ServiceSlot<bt::PlayState>::Set(*this, *this);
}

GameManager::~GameManager() {
    bt::ServiceSlot<bt::PlayState>::Clear(*this);
}

void GameManager::OnSingletonCreated() {
    BaseStartUp();
}

void GameManager::BaseStartUp() {
    StaticSceneLoader::CheckForInitialisation();
    eng::Time::SetTargetFrameRate(60);
}

KorvoLevel* GameManager::CurrentLevel() const {
    LevelManager* lm = LevelManager::Instance();
    return lm ? lm->GetCurrentLevel() : nullptr;
}

void GameManager::OnLevelLoaded(int, KorvoLevel* lvl) {
    if (!lvl) return;
    // The listener outlives this call, so it holds a Ref and tests it each time: a level that ends
    // after this manager is gone calls nothing.
    eng::Ref<GameManager> self(this);
    lvl->onLevelEnd.AddListener([self](bool won) {
        if (self) self->OnLevelEnd(won);
    });
    // Cleared before StartLevel, and after the listener is attached: an end raised while the level
    // starts is then heard, and its finished flag is not overwritten.
    isGameFinished = false;
    lvl->StartLevel();
}

void GameManager::OnLevelEnd(bool won) {
    if (won)
        OnGameWin();
    else
        OnGameOver();
}

void GameManager::OnGameOver() {
    // Set before the callbacks run, so listeners already read the game as finished.
    isGameFinished = true;
    if (onGameFinished.ListenerCount()) onGameFinished.Invoke(false);
    if (auto* sm = korvo::SoundManager::instance()) sm->vibrate();
    // The chain is seen falling into the hole before the panel covers it.
    Invoke("ShowLoseScreen", LOSE_SCREEN_DELAY, [] {
        if (auto* ui = UserInterfaceManager::Instance()) ui->ShowLoseScreen();
    });
}

void GameManager::OnGameWin() {
    isGameFinished = true;
    if (onGameFinished.ListenerCount()) onGameFinished.Invoke(true);
    // With no current level, or one of another kind, the cast gives null and the win goes on
    // without the particles.
    if (auto* level = dynamic_cast<CustomLevel*>(CurrentLevel())) level->SpawnShowerParticles();
    Invoke("ShowWinScreen", 1.5f, [this] { ShowWinScreen(); });
}

void GameManager::ShowWinScreen() {
    if (auto* ui = UserInterfaceManager::Instance()) ui->ShowWinScreen();
}

void GameManager::StartGame(float afterX) {
    StartTask(StartGameRoutine(afterX));
}

// Nothing sets _hasStarted back to false, so after the first start HasStarted() stays true for
// this manager's whole life. Setting the scale to 1 also drops a speed chosen with the debug keys.
eng::Task GameManager::StartGameRoutine(float afterX) {
    co_await eng::WaitSeconds(afterX);
    eng::Time::SetScale(1);
    _hasStarted = true;
}

void GameManager::OnUpdate() {
    // This also keeps W and L from starting a second ending while the first is still waiting for
    // its screen.
    if (!isGameFinished) CheckForDebugKeys();
}

void GameManager::IncreaseSpeed() {
    eng::Time::SetScale(eng::Time::Scale() + 0.5f);
}
// The scale never goes below 0: a negative scale would run time backwards.
void GameManager::DecreaseSpeed() {
    // From scale 1, one press gives 0.5, the next 0, and further presses leave it at 0.
    eng::Time::SetScale(std::max(0.0f, eng::Time::Scale() - 0.5f));
}

void GameManager::CheckForDebugKeys() {
    const eng::Keyboard* keys = GetWorld().FindSystem<eng::Keyboard>();
    if (!keys) return;
    LevelManager* lm = LevelManager::Instance();
    // At most one key acts in a frame, the first in this order. N completes the level at once
    // without passing through OnGameWin, while W takes the win path with its callbacks and delayed
    // screen.
    if (keys->WasPressedThisFrame('N')) {
        if (lm) lm->OnCompleteLevel();
    } else if (keys->WasPressedThisFrame('P')) {
        if (lm) lm->LoadPreviousLevel();
    } else if (keys->WasPressedThisFrame('R')) {
        if (lm) lm->ReplayCurrentLevel();
    } else if (keys->WasPressedThisFrame('W')) {
        OnGameWin();
    } else if (keys->WasPressedThisFrame('L')) {
        OnGameOver();
    } else if (keys->WasPressedThisFrame('F')) {
        IncreaseSpeed();
    } else if (keys->WasPressedThisFrame('S')) {
        DecreaseSpeed();
    }
}

void CustomGameManager::OnSingletonCreated() {
    // With the debug level on, both the detour through the loading scene and the frame rate
    // setting are skipped.
    if (!useDebugLevel) BaseStartUp();
    korvo::HapticsWrapper::Disable();
}

bool CustomGameManager::CanFire() const {
    auto* level = dynamic_cast<CustomLevel*>(CurrentLevel());
    return level && !level->isQueueBusy();
}
