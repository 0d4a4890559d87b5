/*
 * Steps the actions of each target and manages their references. Each target has an entry, found
 * through byTarget_, and the manager holds one reference per listed action. During update()
 * nothing is erased or released directly: removed actions leave null slots and go to graveyard_,
 * and new ones wait in pending. sweep() then releases, merges and drops what is left over, both
 * after an update and after a removal made outside one.
 */
#include "engine/core/ActionManager.h"

#include "engine/base/RefPtr.h"
#include "engine/core/Action.h"
#include "engine/core/Node.h"

#include <algorithm>

namespace engine {

struct ActionManager::Entry {
    Node* target = nullptr; // null once the target has gone
    std::vector<Action*> actions;
    // Actions added during an update, kept apart so that the list being stepped does not grow.
    std::vector<Action*> pending;
    bool paused = false;
};

ActionManager::ActionManager() = default;

ActionManager::~ActionManager()
{
    removeAllActions();
}

ActionManager::Entry* ActionManager::findEntry(const Node* target) const
{
    auto it = byTarget_.find(target);
    return it == byTarget_.end() ? nullptr : it->second;
}

// The paused flag counts only when this call creates the entry; a target that already has one
// keeps its current state.
void ActionManager::addAction(Action* action, Node* target, bool paused)
{
    if (!action || !target) {
        return;
    }
    Entry* entry = findEntry(target);
    if (!entry) {
        entries_.push_back(std::make_unique<Entry>());
        entry = entries_.back().get();
        entry->target = target;
        entry->paused = paused;
        byTarget_[target] = entry;
    }
    // The manager's own reference, given back when the action finishes or is removed. Adding the
    // same action twice takes two.
    action->retain();
    action->startWithTarget(target);
    (updating_ ? entry->pending : entry->actions).push_back(action);
}

void ActionManager::stopAndMark(Entry& entry, size_t index)
{
    Action* action = entry.actions[index];
    // The slot is emptied, not erased, so the indexes used by the loop in update() stay valid.
    entry.actions[index] = nullptr;
    // Never free an action inside its own step; the sweep releases it.
    if (updating_) {
        graveyard_.push_back(action);
    } else {
        action->release();
    }
}

void ActionManager::removeAction(Action* action)
{
    if (!action) {
        return;
    }
    // Looks up by the original target because stop() clears the current one.
    Entry* entry = findEntry(action->getOriginalTarget());
    if (!entry) {
        return;
    }
    for (auto* list : {&entry->actions, &entry->pending}) {
        auto it = std::find(list->begin(), list->end(), action);
        if (it != list->end()) {
            *it = nullptr;
            updating_ ? graveyard_.push_back(action) : action->release();
            // Leaves after the first match, so an action listed twice loses one slot and one
            // reference per call.
            break;
        }
    }
    if (!updating_) {
        sweep();
    }
}

void ActionManager::removeActionByTag(int tag, Node* target)
{
    if (Action* action = getActionByTag(tag, target)) {
        removeAction(action);
    }
}

void ActionManager::removeAllActionsByTag(int tag, Node* target)
{
    // Each removal empties a slot, so the next search finds another action or ends the loop.
    while (Action* action = getActionByTag(tag, target)) {
        removeAction(action);
    }
}

void ActionManager::removeAllActionsFromTarget(Node* target)
{
    auto it = byTarget_.find(target);
    if (it == byTarget_.end()) {
        return;
    }
    Entry* entry = it->second;
    // The entry is cut off from its target but stays in entries_ until the sweep. If the target
    // gets a new action before then, addAction() creates a fresh entry.
    byTarget_.erase(it);
    entry->target = nullptr;
    for (auto* list : {&entry->actions, &entry->pending}) {
        for (Action*& action : *list) {
            if (action) {
                updating_ ? graveyard_.push_back(action) : action->release();
                action = nullptr;
            }
        }
    }
    if (!updating_) {
        sweep();
    }
}

void ActionManager::removeAllActions()
{
    // Targets are collected first, because each removal outside an update sweeps and erases from
    // entries_, which would break a loop over it.
    std::vector<Node*> targets;
    for (const auto& entry : entries_) {
        if (entry->target) {
            targets.push_back(entry->target);
        }
    }
    for (Node* target : targets) {
        removeAllActionsFromTarget(target);
    }
}

Action* ActionManager::getActionByTag(int tag, const Node* target) const
{
    const Entry* entry = findEntry(target);
    if (!entry) {
        return nullptr;
    }
    for (const auto* list : {&entry->actions, &entry->pending}) {
        for (Action* action : *list) {
            if (action && action->getTag() == tag) {
                return action;
            }
        }
    }
    return nullptr;
}

size_t ActionManager::getNumberOfRunningActionsInTarget(const Node* target) const
{
    const Entry* entry = findEntry(target);
    if (!entry) {
        return 0;
    }
    size_t count = 0;
    for (const auto* list : {&entry->actions, &entry->pending}) {
        // Null slots left by removals are not counted; actions still waiting in pending are.
        count += static_cast<size_t>(std::count_if(list->begin(), list->end(), [](Action* a) { return a; }));
    }
    return count;
}

size_t ActionManager::getNumberOfRunningActions() const
{
    size_t count = 0;
    for (const auto& entry : entries_) {
        if (entry->target) {
            count += getNumberOfRunningActionsInTarget(entry->target);
        }
    }
    return count;
}

void ActionManager::pauseTarget(Node* target)
{
    if (Entry* entry = findEntry(target)) {
        entry->paused = true;
    }
}

void ActionManager::resumeTarget(Node* target)
{
    if (Entry* entry = findEntry(target)) {
        entry->paused = false;
    }
}

// An action that finishes is stopped and its slot emptied at once, but its reference is dropped
// only in the closing sweep. Actions added by a step get their first step in the next update.
void ActionManager::update(float dt)
{
    updating_ = true;
    // Entries created during the loop lie beyond this count and wait for the next update. Growing
    // entries_ may move the unique pointers but not the entries, so the raw pointer below stays
    // valid.
    const size_t entryCount = entries_.size();
    for (size_t i = 0; i < entryCount; ++i) {
        Entry* entry = entries_[i].get();
        if (entry->paused || !entry->target || entry->actions.empty()) {
            continue;
        }
        // An action may remove its own node (RemoveSelf); keep it alive for the step.
        RefPtr<Node> keepAlive(entry->target);
        const size_t actionCount = entry->actions.size();
        // Target and pause are checked again before each action, since a step may remove or pause
        // its own target. With three actions, a pause in the first keeps the other two from
        // stepping.
        for (size_t j = 0; j < actionCount && entry->target && !entry->paused; ++j) {
            Action* action = entry->actions[j];
            if (!action) {
                continue;
            }
            action->step(dt);
            // If the step removed this action, its slot is null and its reference is already in
            // graveyard_. Without the comparison it would be queued there again and released
            // twice.
            if (entry->actions[j] == action && action->isDone()) {
                action->stop();
                stopAndMark(*entry, j);
            }
        }
    }
    // Must be cleared before sweep(), so that removals triggered by the releases there no longer
    // go to graveyard_.
    updating_ = false;
    sweep();
}

void ActionManager::sweep()
{
    std::vector<Action*> released;
    // Swapped out before releasing, so graveyard_ is already empty if an action's destructor leads
    // back into this class.
    released.swap(graveyard_);
    for (Action* action : released) {
        action->release();
    }
    for (auto& entry : entries_) {
        auto& actions = entry->actions;
        // Closes the gaps, then appends the waiting actions in order: [A, null, B] with pending
        // [C] becomes [A, B, C].
        actions.erase(std::remove(actions.begin(), actions.end(), nullptr), actions.end());
        for (Action* action : entry->pending) {
            if (action) {
                actions.push_back(action);
            }
        }
        entry->pending.clear();
    }
    entries_.erase(std::remove_if(entries_.begin(), entries_.end(),
                                  [this](const std::unique_ptr<Entry>& entry) {
                                      // A target with no actions left loses its entry, and its
                                      // paused flag with it. Entries without a target were taken
                                      // out of byTarget_ earlier, so they only need dropping here.
                                      if (entry->target && entry->actions.empty()) {
                                          byTarget_.erase(entry->target);
                                          return true;
                                      }
                                      return !entry->target;
                                  }),
                   entries_.end());
}

} // namespace engine
