// A temporary folder with a straight track beside it, and helpers to parse options and run
// the built program; shared by the program's tests.
#pragma once

#include <gtest/gtest.h>
#include <sys/wait.h>
#include <unistd.h>

#include <array>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/Options.h"
#include "game/flow/GameEventsManager.h"

namespace bt::test {

namespace fs = std::filesystem;

class ProgramFixture : public ::testing::Test {
protected:
    fs::path dir;

    void SetUp() override {
        // Per process and per test, so parallel runs cannot share a folder.
        dir = fs::temp_directory_path() /
              ("bt-app-" + std::to_string(::getpid()) + "-" +
               std::string(::testing::UnitTest::GetInstance()->current_test_info()->name()));
        fs::remove_all(dir);
        fs::create_directories(dir / "data");
        // A straight track at y = 2 from x = 6 to x = -4, beside the level files.
        Write("line.json", R"({"bezier": [[6, 2], [4, 2], [-2, 2], [-4, 2]]})");
    }
    void TearDown() override {
        GameEventsManager::SetOutputFile({});
        std::error_code ec;
        fs::remove_all(dir, ec);
    }
    void Write(const std::string& name, const std::string& text) { std::ofstream(dir / name) << text; }
    std::string Read(const fs::path& file) {
        std::ifstream in(file);
        std::stringstream ss;
        ss << in.rdbuf();
        return ss.str();
    }
    bt::Options Parse(std::vector<std::string> args) {
        std::string error;
        auto o = bt::ParseOptions(args, error);
        EXPECT_TRUE(o) << error;
        return o ? *o : bt::Options{};
    }
    // Runs the built program (after `prefix`: a wrapper command, variables) and returns its
    // standard output.
    std::string RunBinary(const std::string& args, int& exitCode, const std::string& prefix = "") {
        const std::string cmd = prefix + std::string(BT_BUBBLETRACK_EXE) + " " + args + " 2>/dev/null";
        FILE* pipe = popen(cmd.c_str(), "r");
        EXPECT_NE(pipe, nullptr);
        std::string out;
        std::array<char, 512> buf{};
        while (pipe && fgets(buf.data(), int(buf.size()), pipe)) out += buf.data();
        const int status = pipe ? pclose(pipe) : -1;
        exitCode = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
        return out;
    }
};

}  // namespace bt::test
