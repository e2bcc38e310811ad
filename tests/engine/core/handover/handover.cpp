// A raw pointer handed to a call that keeps the object: each HANDOVER case must not compile, while the
// same calls with the owning pointer (HANDOVER 0) do.
#include "engine/action.h"
#include "engine/menu.h"
#include "engine/menu_item.h"
#include "engine/node.h"

using namespace engine;

void handOver(Node& parent, const RefPtr<Node>& child, const RefPtr<FiniteTimeAction>& action,
              const RefPtr<MenuItem>& item) {
#if HANDOVER == 0
    parent.addChild(child);
    parent.addChild(child, 1, 2);
    parent.runAction(action);
    auto sequence = Sequence::create(action, action);
    auto spawn = Spawn::create(action, action);
    auto menu = Menu::createWithItems(item);
#elif HANDOVER == 1
    parent.addChild(child.get());
#elif HANDOVER == 2
    parent.addChild(child.get(), 1, 2);
#elif HANDOVER == 3
    parent.runAction(action.get());
#elif HANDOVER == 4
    auto sequence = Sequence::create(action, action.get());
#elif HANDOVER == 5
    auto spawn = Spawn::create(action.get(), action);
#elif HANDOVER == 6
    auto menu = Menu::createWithItems(item.get());
#endif
}
