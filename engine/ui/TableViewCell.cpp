/*
 * Creates table row cells, whose set-up is that of a plain node.
 */
#include "engine/ui/TableViewCell.h"

namespace engine {

TableViewCell* TableViewCell::create()
{
    return createRef<TableViewCell>();
}

bool TableViewCell::init()
{
    return Node::init();
}

} // namespace engine
