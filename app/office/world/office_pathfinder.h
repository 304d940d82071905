#pragma once
// The path finder of a simulation: A* over the world's walk grid with eight moves per tile
// (never cutting a corner), an octile estimate and an optional per-tile surcharge. Its tables are
// made once for the world's size and never cleared: each search stamps them with a new number.
#include "office/world/office_world.h"

#include <QtCore/QPoint>

#include <functional>
#include <optional>
#include <vector>

namespace quilta::office {

class OPathfinder {
public:
    // The most entries taken from the open list in one search (stale ones included).
    static constexpr int kPopBudget = 40000;

    explicit OPathfinder(const OWorld& world);
    OPathfinder(const OPathfinder&) = delete;
    OPathfinder& operator=(const OPathfinder&) = delete;

    using ExtraCost = std::function<double(int x, int y)>;

    // The way from the start tile to the target tile: the tiles after the start up to the target,
    // in walking order. An empty list when start and target are the same tile; none when the
    // target is off the grid or not walkable (without searching), when there is no way, or when
    // the budget runs out before the target is reached. `extraCost` is added to the cost of
    // stepping onto a tile; it must not search with this path finder. A start off the grid is a
    // caller's fault: it is clamped onto the grid.
    std::optional<std::vector<QPoint>> find(int sx, int sy, int tx, int ty, const ExtraCost& extraCost = {});

    // Number of the last search (1 before the first).
    quint32 searchId() const { return searchId_; }

private:
    void push(int index);
    int pop();

    const OWorld& world_;
    int W_;
    int H_;
    std::vector<float> costSoFar_;
    std::vector<float> estimate_;
    std::vector<qint32> cameFrom_;
    std::vector<quint32> openMark_;
    std::vector<quint32> closedMark_;
    quint32 searchId_ = 1;
    std::vector<int> heap_;
};

}  // namespace quilta::office
