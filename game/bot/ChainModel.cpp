// The chain's hit resolution on a list of values.
#include "game/bot/ChainModel.h"

#include <algorithm>
#include <cstdlib>

namespace bot {

namespace {

// The merged bubble takes the rear slot and the front one leaves; goal bubbles then leave.
void MergeAt(std::vector<EBubbleType>& v, size_t front, EBubbleType goal, int& merges, int& goals) {
    const int n = ToNumber(v[front]) + 1;
    v[front + 1] = FromNumber(std::min(n, kBubbleTypeCount - 1));
    v.erase(v.begin() + long(front));
    ++merges;
    const size_t before = v.size();
    std::erase(v, goal);
    goals += int(before - v.size());
}

}  // namespace

void SettleMerges(std::vector<EBubbleType>& v, EBubbleType goal, int& merges, int& goals) {
    // A chain of n bubbles cannot merge more than n - 1 times; the bound guards the loop.
    for (size_t guard = 0; guard < 4096; ++guard) {
        size_t i = 0;
        while (i + 1 < v.size() && !(v[i] == v[i + 1] && v[i] != EBubbleType::B_2048)) ++i;
        if (i + 1 >= v.size()) return;
        MergeAt(v, i, goal, merges, goals);
    }
}

ShotOutcome ResolveShot(const std::vector<EBubbleType>& values, int q, bool frontSide, EBubbleType shot,
                        EBubbleType goal) {
    ShotOutcome out;
    out.after = values;
    auto& v = out.after;
    if (q < 0 || q >= int(v.size())) return out;
    // The neighbour on the side it touched, when of the shot's value, takes it behind itself;
    // else the bubble it hit does, when equal; else it goes in on the side it touched.
    const int side = frontSide ? q - 1 : q + 1;
    int partner = -1;
    if (side >= 0 && side < int(v.size()) && v[size_t(side)] == shot)
        partner = side;
    else if (v[size_t(q)] == shot)
        partner = q;
    if (partner >= 0) {
        out.insertedAt = partner + 1;
        v.insert(v.begin() + partner + 1, shot);
        MergeAt(v, size_t(partner), goal, out.merges, out.goalsRemoved);
    } else {
        out.insertedAt = frontSide ? q : q + 1;
        v.insert(v.begin() + out.insertedAt, shot);
    }
    SettleMerges(v, goal, out.merges, out.goalsRemoved);
    return out;
}

float MergePotential(const std::vector<EBubbleType>& v) {
    float p = 0;
    for (size_t i = 0; i + 1 < v.size(); ++i)
        if (std::abs(ToNumber(v[i]) - ToNumber(v[i + 1])) == 1) p += 1.0f;
    for (size_t i = 0; i + 2 < v.size(); ++i)
        if (v[i] == v[i + 2] && v[i] != v[i + 1]) p += 0.5f;
    return p;
}

}  // namespace bot
