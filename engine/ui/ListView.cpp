/*
 * Stacks widgets from top to bottom in a scroll view and reports which one is pressed or tapped.
 * The items_ list holds the order, while the widgets themselves are children of the inner
 * container. Since an item can also leave the container without going through the list, methods
 * that rely on items_ first drop entries whose parent has changed. Changes to the items, margin,
 * gravity or size end in doLayout, which places everything afresh. Touches are turned into an item
 * index at the start and end of a drag, and the callback hears about it through report.
 */
#include "engine/ui/ListView.h"

#include "engine/input/Touch.h"

#include <algorithm>

namespace engine {

ListView* ListView::create()
{
    return createRef<ListView>();
}

bool ListView::init()
{
    if (!ScrollView::init()) {
        return false;
    }
    setDirection(Direction::VERTICAL);
    return true;
}

// --- items ---

void ListView::pushBackDefaultItem()
{
    insertDefaultItem(static_cast<ssize_t>(items_.size()));
}

void ListView::insertDefaultItem(ssize_t index)
{
    // Without a model there is nothing to clone, and the call does nothing.
    if (!model_) {
        return;
    }
    insertCustomItem(model_->clone(), index);
}

void ListView::pushBackCustomItem(Widget* item)
{
    insertCustomItem(item, static_cast<ssize_t>(items_.size()));
}

void ListView::insertCustomItem(Widget* item, ssize_t index)
{
    // A widget that already has a parent is refused, so it must be detached before it can be
    // inserted.
    if (!item || item->getParent()) {
        return;
    }
    dropDetachedItems();
    // Out-of-range indexes are pulled in: with 3 items, -5 inserts at 0 and 10 at 3. Stale entries
    // are dropped first so that the index counts present items.
    const auto at = static_cast<size_t>(std::clamp<ssize_t>(index, 0, static_cast<ssize_t>(items_.size())));
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(at), RefPtr<Widget>(item));
    // Until this call the item is in items_ but has no parent, so dropDetachedItems must not run
    // between the two lines or it would drop the newcomer. The base version is named because this
    // class's addChild would lead back here.
    ScrollView::addChild(item, item->getLocalZOrder());
    doLayout();
}

void ListView::removeItem(ssize_t index)
{
    if (Widget* item = getItem(index)) {
        removeChild(item, true);
    }
}

void ListView::removeLastItem()
{
    removeItem(static_cast<ssize_t>(items_.size()) - 1);
}

void ListView::removeAllItems()
{
    dropDetachedItems();
    // The copy keeps the items referenced and the loop valid while items_ is already empty. Using
    // the base removeChild leaves a single doLayout for the end instead of one per item.
    const auto items = items_;
    items_.clear();
    for (const auto& item : items) {
        ScrollView::removeChild(item.get(), true);
    }
    curSelectedIndex_ = -1;
    doLayout();
}

Widget* ListView::getItem(ssize_t index) const
{
    dropDetachedItems();
    if (index < 0 || index >= static_cast<ssize_t>(items_.size())) {
        return nullptr;
    }
    return items_[static_cast<size_t>(index)].get();
}

std::vector<Widget*> ListView::getItems() const
{
    dropDetachedItems();
    std::vector<Widget*> result;
    result.reserve(items_.size());
    for (const auto& item : items_) {
        result.push_back(item.get());
    }
    return result;
}

ssize_t ListView::getIndex(Widget* item) const
{
    dropDetachedItems();
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i].get() == item) {
            return static_cast<ssize_t>(i);
        }
    }
    return -1;
}

// An item belongs to the list as long as its parent is the inner container. One that was removed
// or moved elsewhere through the node tree is forgotten at the next call.
void ListView::dropDetachedItems() const
{
    Node* container = getInnerContainer();
    items_.erase(
        std::remove_if(items_.begin(), items_.end(),
                       [container](const RefPtr<Widget>& item) { return item->getParent() != container; }),
        items_.end());
}

void ListView::addChild(Node* child)
{
    addChild(child, child ? child->getLocalZOrder() : 0);
}

// Widgets become items at the end of the list, whatever their z-order. Other nodes are passed to
// the scroll view and take no part in the stacking.
void ListView::addChild(Node* child, int localZOrder)
{
    if (auto* item = dynamic_cast<Widget*>(child)) {
        item->setLocalZOrder(localZOrder);
        pushBackCustomItem(item);
    } else {
        ScrollView::addChild(child, localZOrder);
    }
}

void ListView::addChild(Node* child, int localZOrder, int tag)
{
    if (child) {
        child->setTag(tag);
    }
    addChild(child, localZOrder);
}

void ListView::addChild(Node* child, int localZOrder, const std::string& name)
{
    if (child) {
        child->setName(name);
    }
    addChild(child, localZOrder);
}

void ListView::removeChild(Node* child, bool cleanup)
{
    // Detaching comes first, because the next line recognises the removed item by its changed
    // parent.
    ScrollView::removeChild(child, cleanup);
    dropDetachedItems();
    // Clears a selection whose index no longer exists: with 3 items and index 2 selected, removing
    // one leaves 2 items and 2 >= 2 resets it.
    if (curSelectedIndex_ >= static_cast<ssize_t>(items_.size())) {
        curSelectedIndex_ = -1;
    }
    doLayout();
}

void ListView::removeAllChildrenWithCleanup(bool cleanup)
{
    ScrollView::removeAllChildrenWithCleanup(cleanup);
    items_.clear();
    curSelectedIndex_ = -1;
    doLayout();
}

void ListView::setItemsMargin(float margin)
{
    margin_ = margin;
    doLayout();
}

void ListView::setGravity(Gravity gravity)
{
    gravity_ = gravity;
    doLayout();
}

// --- placing ---

void ListView::onSizeChanged()
{
    ScrollView::onSizeChanged();
    // A size change can arrive before the scroll view has its container.
    if (getInnerContainer()) {
        doLayout();
    }
}

void ListView::doLayout()
{
    Layout* container = getInnerContainer();
    if (!container) {
        return;
    }
    dropDetachedItems();
    // Keep the same distance from the top across the change.
    const float fromTop = getContentOffset().y - minContainerOffset().y;
    float total = 0.0f;
    for (size_t i = 0; i < items_.size(); ++i) {
        // The margin goes between items and not before the first: heights 40 and 50 with a margin
        // of 10 make 100.
        total += items_[i]->getBoundingBox().size.height + (i > 0 ? margin_ : 0.0f);
    }
    setInnerContainerSize(Size(getContentSize().width, total));
    const Size inner = getInnerContainerSize();
    // Y grows upwards, so placing starts at the container's top and works down. In a container 100
    // high, items of 40 and 50 with a margin of 10 get their lower edges at 60 and 0.
    float top = inner.height;
    for (const auto& item : items_) {
        const Rect box = item->getBoundingBox();
        const Vec2 shift = item->getPosition() - box.origin; // from the box's corner to the position
        float x = 0.0f;
        switch (gravity_) {
        case Gravity::LEFT:
            x = 0.0f;
            break;
        case Gravity::RIGHT:
            x = inner.width - box.size.width;
            break;
        case Gravity::CENTER_HORIZONTAL:
            x = (inner.width - box.size.width) / 2.0f;
            break;
        }
        // Aims the box's corner and adds the shift, so anchor and scale need no special care: a
        // box of 80 x 40 around a centred anchor has a shift of (40, 20).
        item->setPosition(Vec2(x, top - box.size.height) + shift);
        top -= box.size.height + margin_;
    }
    // Restores the distance measured before the resize: a minimum of -200 with an offset of -150
    // gives 50, and if the minimum becomes -260 the new offset is -210. The cap matters when the
    // content has shrunk.
    const float y = std::min(minContainerOffset().y + fromTop, maxContainerOffset().y);
    moveContainer(Vec2(getContentOffset().x, y));
}

// --- selection ---

ssize_t ListView::itemAt(const Vec2& worldPoint) const
{
    dropDetachedItems();
    // Item boxes are in container space, so converting the point there accounts for scrolling. A
    // point in a margin matches no item and gives -1; where boxes overlap, the earlier item wins.
    const Vec2 local = getInnerContainer()->convertToNodeSpace(worldPoint);
    for (size_t i = 0; i < items_.size(); ++i) {
        if (items_[i]->getBoundingBox().containsPoint(local)) {
            return static_cast<ssize_t>(i);
        }
    }
    return -1;
}

void ListView::onDragBegan(Touch* touch)
{
    // pressedIndex_ lasts for this touch, while curSelectedIndex_ stays after it. The selection
    // changes on the press itself, even if the touch then becomes a scroll.
    pressedIndex_ = itemAt(touch->getLocation());
    if (pressedIndex_ >= 0) {
        curSelectedIndex_ = pressedIndex_;
        report(EventType::ON_SELECTED_ITEM_START);
    }
}

void ListView::onDragEnded(Touch* touch, bool)
{
    const ssize_t pressed = pressedIndex_;
    // Reset before the early return and before the callback runs, so no later touch sees an old
    // press.
    pressedIndex_ = -1;
    // The end event needs a press on an item, no scrolling, and a release over the same index.
    // Otherwise the start event goes without a matching end.
    if (pressed < 0 || !wasTap() || itemAt(touch->getLocation()) != pressed) {
        return;
    }
    curSelectedIndex_ = pressed;
    report(EventType::ON_SELECTED_ITEM_END);
}

void ListView::report(EventType type)
{
    if (callback_) {
        // The callback may remove this list or replace callback_ while it runs; the extra
        // reference and the local copy keep both alive until it returns.
        RefPtr<ListView> keep(this);
        const auto call = callback_;
        call(this, type);
    }
}

// --- copies ---

Widget* ListView::createCloneInstance() const
{
    return ListView::create();
}

void ListView::copySpecialProperties(const Widget* source)
{
    ScrollView::copySpecialProperties(source);
    if (const auto* list = dynamic_cast<const ListView*>(source)) {
        // The two lists share one model object, so a change to it shows in items either of them
        // clones later.
        model_ = list->model_;
        margin_ = list->margin_;
        gravity_ = list->gravity_;
        callback_ = list->callback_;
    }
}

void ListView::copyClonedChildren(const Widget* source)
{
    if (const auto* list = dynamic_cast<const ListView*>(source)) {
        for (Widget* item : list->getItems()) {
            // Cloned items go in through the normal insertion, in order, so they are entered in
            // items_ and laid out.
            pushBackCustomItem(item->clone());
        }
    }
}

} // namespace engine
