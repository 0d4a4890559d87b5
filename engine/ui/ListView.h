#pragma once

#include "engine/base/RefPtr.h"
#include "engine/ui/ScrollView.h"

#include <functional>
#include <sys/types.h>
#include <vector>

namespace engine {

// A vertical scroll view whose widget children are items, stacked from
// the top in item order. An item model gives new items as deep copies.
// Selection events: ON_SELECTED_ITEM_START (0) when a touch begins on an
// item, ON_SELECTED_ITEM_END (1) when a tap that did not scroll the list
// is released on the same item; getCurSelectedIndex tells which.
class ListView : public ScrollView {
public:
    enum class EventType { ON_SELECTED_ITEM_START = 0, ON_SELECTED_ITEM_END = 1 };
    using ListViewCallback = std::function<void(Ref* sender, EventType type)>;
    // Where items sit across the list.
    enum class Gravity { LEFT, RIGHT, CENTER_HORIZONTAL };

    static ListView* create();
    bool init() override;

    void setItemModel(Widget* model) { model_ = model; }
    Widget* getItemModel() const { return model_.get(); }
    // Appends or inserts a deep copy of the item model (nothing without one).
    void pushBackDefaultItem();
    void insertDefaultItem(ssize_t index);
    void pushBackCustomItem(Widget* item);
    void insertCustomItem(Widget* item, ssize_t index);
    // Removal cleans the item up (its actions and listeners stop).
    void removeItem(ssize_t index);
    void removeLastItem();
    void removeAllItems();

    Widget* getItem(ssize_t index) const;
    std::vector<Widget*> getItems() const;
    // -1 when the widget is not an item.
    ssize_t getIndex(Widget* item) const;
    ssize_t getCurSelectedIndex() const { return curSelectedIndex_; }

    void setItemsMargin(float margin);
    float getItemsMargin() const { return margin_; }
    void setGravity(Gravity gravity);
    Gravity getGravity() const { return gravity_; }

    void addEventListener(const ListViewCallback& callback) { callback_ = callback; }

    // Widgets added as children become items; other nodes stay plain content.
    void addChild(Node* child) override;
    void addChild(Node* child, int localZOrder) override;
    void addChild(Node* child, int localZOrder, int tag) override;
    void addChild(Node* child, int localZOrder, const std::string& name) override;
    void removeChild(Node* child, bool cleanup = true) override;
    void removeAllChildrenWithCleanup(bool cleanup) override;

    // Places the items again; runs after every change of the items.
    void doLayout();

protected:
    void onDragBegan(Touch* touch) override;
    void onDragEnded(Touch* touch, bool moved) override;
    void onSizeChanged() override;
    Widget* createCloneInstance() const override;
    void copySpecialProperties(const Widget* source) override;
    void copyClonedChildren(const Widget* source) override;

private:
    // Forgets items taken out of the container by other means.
    void dropDetachedItems() const;
    ssize_t itemAt(const Vec2& worldPoint) const;
    void report(EventType type);

    RefPtr<Widget> model_;
    mutable std::vector<RefPtr<Widget>> items_;
    float margin_ = 0.0f;
    Gravity gravity_ = Gravity::CENTER_HORIZONTAL;
    ssize_t curSelectedIndex_ = -1;
    ssize_t pressedIndex_ = -1;
    ListViewCallback callback_;
};

} // namespace engine
