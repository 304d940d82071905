/*
 * Searches the walk grid with a binary heap of tile indices ordered by estimate_. find() seeds the
 * heap with the start, pops the most promising tile, relaxes its neighbours and finally follows
 * cameFrom_ back from the target. push() and pop() read estimate_, so a tile's estimate must be
 * written before it is pushed. The tables and the heap belong to the object and are reused, so one
 * instance can run only one search at a time.
 */
#include "office/world/office_pathfinder.h"

#include <algorithm>
#include <cstdlib>

namespace quilta::office {
namespace {

struct OMove {
    int dx, dy;
    double cost;
};

// Tried in this order from every tile.
constexpr OMove kMoves[8] = {
    {1, 0, 1.0}, {-1, 0, 1.0}, {0, 1, 1.0}, {0, -1, 1.0}, {1, 1, 1.414}, {1, -1, 1.414}, {-1, 1, 1.414}, {-1, -1, 1.414},
};

}  // namespace

// The marks start at 0 while search numbers start above it, so no tile looks visited in the first
// search. The tables are sized here once; the world must outlive this object and keep its size.
OPathfinder::OPathfinder(const OWorld& world)
    : world_(world),
      W_(world.W),
      H_(world.H),
      costSoFar_(size_t(world.W) * size_t(world.H), 0.0f),
      estimate_(size_t(world.W) * size_t(world.H), 0.0f),
      cameFrom_(size_t(world.W) * size_t(world.H), 0),
      openMark_(size_t(world.W) * size_t(world.H), 0u),
      closedMark_(size_t(world.W) * size_t(world.H), 0u) {}

// Moves larger parents down into the gap and writes the index once at the end, instead of swapping
// at each level.
void OPathfinder::push(int index) {
    heap_.push_back(index);
    size_t p = heap_.size() - 1;
    const float e = estimate_[size_t(index)];
    while (p > 0) {
        const size_t parent = (p - 1) / 2;
        if (!(estimate_[size_t(heap_[parent])] > e)) break;
        heap_[p] = heap_[parent];
        p = parent;
    }
    heap_[p] = index;
}

// The heap must not be empty. The last entry fills the gap at the root and sinks while a child has
// a smaller estimate.
int OPathfinder::pop() {
    const int top = heap_.front();
    const int last = heap_.back();
    heap_.pop_back();
    if (!heap_.empty()) {
        const size_t n = heap_.size();
        const float e = estimate_[size_t(last)];
        size_t p = 0;
        for (;;) {
            const size_t l = 2 * p + 1, r = l + 1;
            size_t best = p;
            float bestE = e;
            if (l < n && estimate_[size_t(heap_[l])] < bestE) {
                best = l;
                bestE = estimate_[size_t(heap_[l])];
            }
            if (r < n && estimate_[size_t(heap_[r])] < bestE) best = r;
            if (best == p) break;
            heap_[p] = heap_[best];
            p = best;
        }
        heap_[p] = last;
    }
    return top;
}

std::optional<std::vector<QPoint>> OPathfinder::find(int sx, int sy, int tx, int ty, const ExtraCost& extraCost) {
    // Comes before the grid checks, so equal tiles give an empty way even where the tile is not
    // walkable.
    if (sx == tx && sy == ty) return std::vector<QPoint>();
    if (tx < 0 || ty < 0 || tx >= W_ || ty >= H_) return std::nullopt;
    const int target = tx + ty * W_;
    if (world_.walk[size_t(target)] != 1) return std::nullopt;

    // Callers pass the clamped tile of a position; a start off the grid would write outside the
    // tables, so it is clamped here as well (in every build: the tests check this path).
    sx = std::clamp(sx, 0, W_ - 1);
    sy = std::clamp(sy, 0, H_ - 1);

    // A new number makes all marks of earlier searches stale at once; costs, estimates and origins
    // count only where openMark_ equals it.
    ++searchId_;
    const quint32 id = searchId_;
    heap_.clear();
    const int start = sx + sy * W_;
    costSoFar_[size_t(start)] = 0;
    estimate_[size_t(start)] = 0;
    openMark_[size_t(start)] = id;
    cameFrom_[size_t(start)] = -1;
    push(start);

    const quint8* walk = world_.walk.data();
    int pops = 0;
    while (!heap_.empty() && pops < kPopBudget) {
        const int i = pop();
        ++pops;
        if (i == target) break;
        // A tile is pushed again each time its cost improves, so it can be popped more than once;
        // only the first pop expands it.
        if (closedMark_[size_t(i)] == id) continue;
        closedMark_[size_t(i)] = id;
        const int x = i % W_, y = i / W_;
        const double gi = costSoFar_[size_t(i)];
        for (const OMove& m : kMoves) {
            const int nx = x + m.dx, ny = y + m.dy;
            if (nx < 0 || ny < 0 || nx >= W_ || ny >= H_) continue;
            const int n = nx + ny * W_;
            if (walk[n] != 1) continue;
            // A diagonal step never cuts a corner: both tiles it passes must be walkable.
            if (m.dx != 0 && m.dy != 0 && (walk[x + m.dx + y * W_] != 1 || walk[x + (y + m.dy) * W_] != 1)) continue;
            if (closedMark_[size_t(n)] == id) continue;
            const double g = gi + m.cost + (extraCost ? extraCost(nx, ny) : 0.0);
            // An equal cost does not replace the earlier one, so ties go to the way found first
            // and the order of kMoves matters.
            if (openMark_[size_t(n)] == id && !(g < double(costSoFar_[size_t(n)]))) continue;
            openMark_[size_t(n)] = id;
            costSoFar_[size_t(n)] = float(g);
            cameFrom_[size_t(n)] = i;
            const int a = std::abs(nx - tx), b = std::abs(ny - ty);
            // Octile distance: with a = 3 and b = 2 it is 5 − 0.586 · 2 = 3.828, the cost of two
            // diagonal steps and one straight one.
            estimate_[size_t(n)] = float(g + a + b - 0.586 * std::min(a, b));
            push(n);
        }
    }

    // The open mark is enough here: a marked target already has a full chain of origins back to
    // the start.
    if (openMark_[size_t(target)] != id) return std::nullopt;
    std::vector<QPoint> way;
    for (int i = target; i != start && i >= 0; i = cameFrom_[size_t(i)]) way.push_back(QPoint(i % W_, i / W_));
    std::reverse(way.begin(), way.end());
    return way;
}

}  // namespace quilta::office
