// The two lists of the knowledge base: the boards (BoardsVC) and the articles
// of one board (KnowledgesVC). Each sends its one query when its view loads
// and turns a large white spinner on the table until the answer; a failed
// query stops the spinner and says so.
#pragma once

#include <memory>
#include <vector>

#include "KivSDK/core/BaseVC.h"
#include "client/knowledge/KnowledgeModels.h"
#include "client/knowledge/KnowledgeSupport.h"
#include "platform/ui/controls.h"

namespace kiv {

// What both lists share: the skin's background behind a clear table, the
// spinner, the query.
class KnowledgeListBaseVC : public TableBaseVC {
 public:
  void viewDidLoad() override;
  const std::shared_ptr<phone::ActivityIndicatorView>& spinner() const { return spinner_; }
  const std::shared_ptr<KnowledgeQuery>& query() const { return query_; }
  // The reply operation of the query.
  virtual void oncomplete(const SoapResult& result) = 0;

 protected:
  void sendQuery(const std::string& code, Value::Map data);
  // The spinner stops; a failure says so. True when a reply text arrived.
  bool replyArrived(const SoapResult& result, const std::string& code);
  void showFailure();
  std::shared_ptr<phone::ActivityIndicatorView> spinner_;
  std::shared_ptr<phone::ImageView> skinBackground_;
  std::shared_ptr<KnowledgeQuery> query_;
};

class BoardsVC : public KnowledgeListBaseVC {
 public:
  static constexpr const char* kCode = "iphone_knowledge_getAllBoardList";
  BoardsVC();
  const char* className() const override { return "BoardsVC"; }

  void viewDidLoad() override;
  void oncomplete(const SoapResult& result) override;
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  void didSelectRow(phone::TableView& table, phone::IndexPath indexPath) override;
  std::shared_ptr<Board> boardAt(size_t row) const;
};

class KnowledgesVC : public KnowledgeListBaseVC {
 public:
  static constexpr const char* kCode = "iphone_knowledge_getByLabel";
  KnowledgesVC() = default;
  explicit KnowledgesVC(std::shared_ptr<Board> board) : board_(std::move(board)) {}
  static std::shared_ptr<KnowledgesVC> initWithBoard(std::shared_ptr<Board> board) {
    return std::make_shared<KnowledgesVC>(std::move(board));
  }
  const char* className() const override { return "KnowledgesVC"; }
  void initData(const ScreenInput& input) override;

  void viewDidLoad() override;
  void oncomplete(const SoapResult& result) override;
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override;
  void didSelectRow(phone::TableView& table, phone::IndexPath indexPath) override;
  std::shared_ptr<Knowledge> knowledgeAt(size_t row) const;
  const std::shared_ptr<Board>& board() const { return board_; }

 private:
  std::shared_ptr<Board> board_;
};

}  // namespace kiv
