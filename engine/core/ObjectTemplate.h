// A recipe that builds a fresh object tree: code plus the data it was given from content/.
// World::Instantiate creates the root, runs `build` on it, and then runs the creation and
// enable hooks of the whole tree before it returns.
#pragma once

#include <functional>
#include <string>

namespace eng {

class SceneObject;

struct ObjectTemplate {
    std::string name;
    std::function<void(SceneObject& root)> build;

    explicit operator bool() const { return bool(build); }
};

}  // namespace eng
