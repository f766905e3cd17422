// The table object of KIV_CL_TREE and the listing of one level of a tree.
//
// A tree's query comes from data, so it runs only under these rules: it is
// one statement, a read-only query, run on a read-only connection that
// allows nothing but reading; the column names spliced into the level
// statement are plain identifiers; every value (the caller's and the parent
// id) is bound, never written into the text. A definition or query that
// breaks a rule lists nothing and is logged.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/core/BaseDAO.h"
#include "KivSDK/data/TreeModel.h"

namespace kiv {

class TreeDAO : public BaseDAO {
 public:
  TreeDAO() : BaseDAO("KIV_CL_TREE", "treeId") {}

  // A TreeModel of the row.
  std::shared_ptr<BaseModel> loadModel(const Row& row) const override;

  // The nodes directly under `parentId` (the top of the tree when it is
  // nothing or empty), in the order of the query's rows. `args` are bound
  // to the tree's query; a node is chosen when its id is in `defaultValue`
  // and may be chosen when `selectAble` is nothing or holds its type. An
  // empty list when there are none or the query cannot run.
  std::vector<std::shared_ptr<TreeNodeModel>> listChildren(const TreeModel& tree, const std::vector<std::string>& args,
                                                           const std::optional<std::string>& parentId,
                                                           const std::optional<std::vector<std::string>>& defaultValue,
                                                           const std::optional<std::vector<std::string>>& selectAble);
};

}  // namespace kiv
