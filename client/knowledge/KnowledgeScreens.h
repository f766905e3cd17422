// The screens of the knowledge base, by class name.
#pragma once

namespace kiv {
void registerKnowledgeScreens();
}
