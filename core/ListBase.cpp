/*
 * Builds named trees: each node owns its child list, which owns its nodes.
 */
#include "core/ListBase.h"

namespace qa {

// Defined where the node type is complete, as deleting nodes requires.
TCustomItemNodeList::~TCustomItemNodeList() = default;

TCustomItemNode* TCustomItemNodeList::AddNode(std::string name,
                                              std::unique_ptr<std::vector<std::string>> strings) {
  auto node = std::make_unique<TCustomItemNode>();
  node->SetName(std::move(name));
  node->SetStrings(std::move(strings));
  // Fetched before the move below empties node.
  TCustomItemNode* result = node.get();
  Add(std::move(node));
  return result;
}

TCustomItemNode::TCustomItemNode() = default;

TCustomItemNode::~TCustomItemNode() = default;

bool TCustomItemNode::HasChildren() const noexcept {
  // A list made by GetChildren may still be empty.
  return children_ != nullptr && children_->Count() > 0;
}

TCustomItemNodeList* TCustomItemNode::GetChildren() {
  if (!children_) children_ = std::make_unique<TCustomItemNodeList>();
  return children_.get();
}

}  // namespace qa
