#pragma once

#include "engine/core/Node.h"

#include <sys/types.h>

namespace engine {

// One row of a table view. The table hands recycled cells back through
// dequeueCell with their children kept, so a row finds its parts by name.
class TableViewCell : public Node {
public:
    static constexpr ssize_t kInvalidIndex = -1;

    static TableViewCell* create();
    bool init() override;

    ssize_t getIdx() const { return index_; }
    void setIdx(ssize_t index) { index_ = index; }
    // Marks the cell as unused.
    void reset() { index_ = kInvalidIndex; }

private:
    ssize_t index_ = kInvalidIndex;
};

} // namespace engine
