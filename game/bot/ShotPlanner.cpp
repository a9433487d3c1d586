// The bot's aiming: tracing shots and weighing their results.
#include "game/bot/ShotPlanner.h"

#include <algorithm>
#include <cmath>

#include "engine/math/MathUtil.h"

namespace bot {

namespace {

using EndMode = eng::TrackPath::EndMode;

// How far along the track the head is, 0 at the start and 1 at the black hole.
float HeadShare(const ShotView& v) {
    if (!v.path || v.chain.empty() || v.path->Length() <= 0) return 0;
    return std::clamp(v.chain.front().distance / v.path->Length(), 0.0f, 1.0f);
}

// Squared distance from p to the segment a-b, and the segment parameter of the nearest point.
float SegmentDistance2(const eng::Vec3& p, const eng::Vec3& a, const eng::Vec3& b, float& t) {
    eng::Vec3 ab = b - a;
    float len2 = ab.x * ab.x + ab.y * ab.y;
    t = len2 > 0 ? std::clamp(((p.x - a.x) * ab.x + (p.y - a.y) * ab.y) / len2, 0.0f, 1.0f) : 0.0f;
    eng::Vec3 q = a + ab * t - p;
    return q.x * q.x + q.y * q.y;
}

}  // namespace

void ChainForecast::Fill(int frame) {
    while (int(_at.size()) <= frame) {
        const float t = _view.leadSeconds + float(_at.size() + 1) * _view.frameSeconds;
        std::vector<eng::Vec3> at, ahead;
        at.reserve(_view.chain.size());
        ahead.reserve(_view.chain.size());
        for (const ChainBubble& b : _view.chain) {
            const float d = b.distance + _view.queueSpeed * t;
            at.push_back(_view.path->PointAt(d, EndMode::Clamp));
            ahead.push_back(_view.path->PointAt(d + 0.1f, EndMode::Clamp));
        }
        _at.push_back(std::move(at));
        _ahead.push_back(std::move(ahead));
    }
}

const std::vector<eng::Vec3>& ChainForecast::At(int frame) {
    Fill(frame);
    return _at[size_t(frame)];
}

const std::vector<eng::Vec3>& ChainForecast::AheadAt(int frame) {
    Fill(frame);
    return _ahead[size_t(frame)];
}

ShotTrace TraceShot(const ShotView& v, const eng::Vec3& direction) {
    if (!v.path || v.chain.empty()) return {};
    ChainForecast forecast(v);
    return TraceShot(v, direction, forecast);
}

ShotTrace TraceShot(const ShotView& v, const eng::Vec3& direction, ChainForecast& forecast) {
    ShotTrace out;
    if (!v.path || v.chain.empty()) return out;
    eng::Vec3 dir{direction.x, direction.y, 0};
    dir = dir.Normalized();
    if (dir.LengthSquared() == 0) return out;
    eng::Vec3 pos{v.origin.x, v.origin.y, 0};
    float speed = v.shotSpeed;
    const float wall = v.wallX - v.shotRadius;
    const float reach2 = v.contactDistance * v.contactDistance;
    bool inWall = false;
    for (int frame = 0; frame < 600; ++frame) {
        const float t = v.leadSeconds + float(frame + 1) * v.frameSeconds;
        const std::vector<eng::Vec3>& at = forecast.At(frame);
        eng::Vec3 next = pos + dir * (speed * v.frameSeconds);
        speed *= v.acceleration;
        // The first chain bubble met along this frame's move.
        float best = 2;
        int hit = -1;
        for (size_t i = 0; i < at.size(); ++i) {
            float s = 0;
            if (SegmentDistance2(at[i], pos, next, s) <= reach2 && s < best) {
                best = s;
                hit = int(i);
            }
        }
        if (hit >= 0) {
            // The chain judges the side from where the shot stands after the frame's move.
            const eng::Vec3 contact = next;
            // The hit bubble's side as the chain sees it: compare along the track's x heading.
            const float dx = forecast.AheadAt(frame)[size_t(hit)].x - at[size_t(hit)].x;
            out.frontSide = dx < 0 ? contact.x < at[size_t(hit)].x : contact.x >= at[size_t(hit)].x;
            out.hitIndex = hit;
            out.seconds = t;
            return out;
        }
        pos = next;
        // A wall reports once on contact and again only after the shot has left it.
        const bool touching = std::fabs(pos.x) >= wall;
        if (touching && !inWall) {
            if (out.bounces >= v.maxBounces) return out;  // bursts at the wall
            ++out.bounces;
            dir.x = -dir.x;
        }
        inWall = touching;
        if (pos.y + v.shotRadius > v.topY || pos.y - v.shotRadius < v.bottomY) return out;
    }
    return out;
}

float ScoreTrace(const ShotView& v, const ShotTrace& trace, ShotOutcome* outcome) {
    const float danger = std::clamp((HeadShare(v) - 0.6f) / 0.4f, 0.0f, 1.0f);
    if (trace.hitIndex < 0) {
        if (outcome) *outcome = ShotOutcome{-1, 0, 0, {}};
        // A miss costs a shot's time but does not feed the chain.
        return -3.0f;
    }
    std::vector<EBubbleType> values;
    values.reserve(v.chain.size());
    for (const auto& b : v.chain) values.push_back(b.type);
    ShotOutcome o = ResolveShot(values, trace.hitIndex, trace.frontSide, v.loaded, v.goal);
    float score = 0;
    const int seen = std::min(o.merges, std::max(1, v.mergeHorizon));
    if (o.Cleared() && o.merges <= seen) score += 1000;
    score += 10.0f * float(seen) + (o.merges <= seen ? 12.0f * float(o.goalsRemoved) : 0.0f);
    score += 1.5f * (MergePotential(o.after) - MergePotential(values));
    if (o.merges == 0) score -= 2.0f + 8.0f * danger;
    // A merge near the head buys the most room when the head is close to the black hole.
    if (o.merges > 0 && danger > 0)
        score += danger * 3.0f * (1.0f - float(o.insertedAt) / float(values.size() + 1));
    if (outcome) *outcome = std::move(o);
    return score;
}

ShotPlan PlanShot(const ShotView& v, int rays) {
    ShotPlan plan;
    rays = std::max(rays, 8);
    // The fan: above the horizon for the bottom cannon, all round for the centred one.
    const float from = v.upwardOnly ? 4.0f : 0.0f, to = v.upwardOnly ? 176.0f : 360.0f;
    struct Ray {
        eng::Vec3 dir;
        ShotTrace trace;
        float score;
    };
    std::vector<Ray> fan;
    fan.reserve(size_t(rays));
    if (!v.path || v.chain.empty()) return plan;
    ChainForecast forecast(v);
    for (int i = 0; i < rays; ++i) {
        float a = (from + (to - from) * (float(i) + 0.5f) / float(rays)) * eng::kDegToRad;
        eng::Vec3 dir{std::cos(a), std::sin(a), 0};
        ShotTrace tr = TraceShot(v, dir, forecast);
        fan.push_back({dir, tr, ScoreTrace(v, tr)});
    }
    float bestScore = -1e9f;
    for (const Ray& r : fan) bestScore = std::max(bestScore, r.score);
    // The widest run of neighbouring aims that all reach that result.
    auto same = [&](const Ray& r, const Ray& best) {
        return r.score >= bestScore - 1e-4f && r.trace.hitIndex == best.trace.hitIndex &&
               r.trace.frontSide == best.trace.frontSide;
    };
    size_t bestStart = 0, bestLen = 0;
    for (size_t i = 0; i < fan.size();) {
        if (fan[i].score < bestScore - 1e-4f) {
            ++i;
            continue;
        }
        size_t j = i + 1;
        while (j < fan.size() && same(fan[j], fan[i])) ++j;
        if (j - i > bestLen) {
            bestLen = j - i;
            bestStart = i;
        }
        i = j;
    }
    const Ray& pick = fan[bestStart + bestLen / 2];
    plan.direction = pick.dir;
    plan.trace = pick.trace;
    plan.score = ScoreTrace(v, pick.trace, &plan.outcome);
    plan.wasted = pick.trace.hitIndex < 0;
    return plan;
}

}  // namespace bot
