/*
 * Registers four knowledge base view controllers with ScreenRegistry, each under the exact text of
 * its class name; call it before any lookup by these names.
 */
#include "client/knowledge/KnowledgeScreens.h"

#include "KivSDK/core/ScreenRegistry.h"
#include "client/knowledge/KnowledgeListVC.h"
#include "client/knowledge/KnowledgePageVC.h"

namespace kiv {

void registerKnowledgeScreens() {
  ScreenRegistry::registerClass<BoardsVC>("BoardsVC");
  ScreenRegistry::registerClass<KnowledgeBaseVC>("KnowledgeBaseVC");
  ScreenRegistry::registerClass<KnowledgesVC>("KnowledgesVC");
  ScreenRegistry::registerClass<KnowledgeVC>("KnowledgeVC");
}

}  // namespace kiv
