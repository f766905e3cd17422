// The close-out form of a customer-fault bill: fault level, cause, duty party
// and external cause, whether the dispatch was accurate (and why not), the
// visit, modified resources, a remark, the materials consumed and reclaimed,
// and for a bill of a high-definition TV service the TV's details. "回单"
// checks the terminal counts, asks, and sends the close-out; on success the
// screen below hears "revertSuccess" and the form closes.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/fault/CusRevertVO.h"
#include "client/fault/CusfaultBillListModel.h"
#include "client/fault/MaterialVO.h"
#include "client/workorder/BaseRevertVC.h"
#include "client/workorder/CommonService.h"
#include "platform/ui/facilities/activity_overlay.h"
#include "platform/ui/facilities/form_table.h"

namespace kiv {

class MaterialListVC;
class MaterialDetailVC;
using MaterialList = std::vector<std::shared_ptr<MaterialVO>>;
using CodeExtList = std::vector<std::shared_ptr<CodeExtModel>>;

// The screen a material detail reports a save to.
class MaterialDetailOwner : public virtual phone::Trackable {
 public:
  virtual void refreshMatVO(std::shared_ptr<MaterialVO> material, const std::string& row, const std::string& kind) = 0;
};

class CusfaultRevertVC : public BaseRevertVC,
                         public MaterialDetailOwner,
                         public CommonServiceTarget,
                         public DictionaryItemTarget,
                         public phone::FormTableManagerDelegate {
 public:
  static constexpr const char* kStockCode = "matInfBO.getMatStockByOrgIdInfTrem_iphone";
  static constexpr const char* kMaterialsCode = "matInfBO.selectMatByOrgId_iphone";

  CusfaultRevertVC();
  const char* className() const override { return "CusfaultRevertVC"; }

  // The causes (at least one) and the bill's list record; sends the
  // dictionary queries and fills the fixed tables.
  void initRevertData(const CodeExtList& causes, std::shared_ptr<CusfaultBillListModel> bill);

  void viewDidLoad() override;
  void viewWillAppear(bool animated) override;
  void getContentView(phone::View& page, int index) override;
  std::shared_ptr<phone::Label> labelFor(SlidingTabsControl& strip, unsigned index) override;
  int numberFor(SlidingTabsControl& strip, unsigned index) override { return 0; }

  void callback(bool success, const Value::Map& dataMap) override;
  void serviceFailed() override;
  void getDicArray(const std::optional<DictionaryItems>& items) override;

  // ----- the submission -----
  void revertButtonPressed();
  // Fills materialStr; whether the terminal counts may pass.
  bool dealWithMat();
  // Fills the request record from the rows (after the materials step).
  void fillRevertVO();

  // ----- materials -----
  void queryMatByOrgId(const std::optional<std::string>& serial, int kind);
  // The materials of a reply, or nothing.
  std::optional<MaterialList> callResult(const std::string& reply);
  void goMatListVC(const std::optional<MaterialList>& materials, const std::string& kind);
  // The material list screen hands back the chosen list of a kind ("1" to
  // "3"; any other text: 4).
  void choseSlhMat(std::shared_ptr<MaterialList> list, const std::string& kind);
  void refreshMatData();
  // The detail screen saved a material shown at that row of a kind's section.
  void refreshMatVO(std::shared_ptr<MaterialVO> material, const std::string& row, const std::string& kind) override;

  // ----- what tests read -----
  phone::FormTableManager* manager() const { return manager_.get(); }
  CusRevertVO& cusRevertVO() { return cusRevertVO_; }
  bool checkMatFlag() const { return checkMatFlag_; }
  const std::shared_ptr<MaterialList>& matResultList(int kind) const { return matResultList_[kind - 1]; }
  const std::optional<DictionaryItems>& venderList() const { return venderList_; }
  const std::optional<std::map<std::string, DictionaryItems>>& tvModelListMap() const { return tvModelListMap_; }
  phone::ActivityOverlay* overlay() const { return overlay_ && overlay_->isShown() ? overlay_.get() : nullptr; }
  MaterialListVC* matListVC() const { return matListVC_.get(); }
  // The form's row of that title (the first), or null.
  phone::FormRowItem* row(const std::string& title) const;

  static const std::vector<std::pair<std::string, std::string>>& faultLevels();
  static const std::vector<std::pair<std::string, std::string>>& dutyParties();
  static const std::vector<std::pair<std::string, std::string>>& externalCauses();
  static const std::vector<std::pair<std::string, std::string>>& inaccurateReasons();
  // "%@[数量:%@]" of the name and the used quantity.
  static std::string materialTitle(const MaterialVO& material);

 private:
  void addBasicControls();
  void addMaterialSections();
  void addGqITV();
  void getHdTvDic(const char* code, int kind);
  void sendRevert();
  void removeActivityView();
  void refreshMatData2(const std::shared_ptr<MaterialList>& list, int section, int fixedRows, const std::string& kind);
  std::shared_ptr<phone::FormRowItem> materialRow(const std::shared_ptr<MaterialVO>& material, int kind);
  static std::string codeOf(const std::vector<std::pair<std::string, std::string>>& table, const std::string& label,
                            const std::string& fallback);

  CodeExtList codeExtList_;
  std::shared_ptr<CusfaultBillListModel> listbBill_;
  CusRevertVO cusRevertVO_;
  std::vector<std::string> tabMenus_;
  std::map<std::string, std::string> faultLevelMap_, dutyMap_, faulteExtMap_;
  std::optional<DictionaryItems> venderList_;
  std::optional<std::map<std::string, DictionaryItems>> tvModelListMap_;
  // The answer of one dictionary query, handed on with the query's kind.
  void dictionaryAnswered(int kind, const std::optional<DictionaryItems>& items);
  std::vector<std::shared_ptr<DictionaryItemTarget>> dicAnswers_;
  int dicType_ = 0;
  bool checkMatFlag_ = false;
  std::shared_ptr<MaterialList> matResultList_[4];
  std::shared_ptr<MaterialListVC> matListVC_;
  std::shared_ptr<MaterialDetailVC> matDetailVC_;

  std::shared_ptr<phone::TableView> table_;
  std::shared_ptr<phone::FormTableManager> manager_;
  std::shared_ptr<phone::FormOptionRow> faultLevel_, faultCaues_, faultDuty_, faulteExt_, cause2_, tvVender_, tvModel_;
  std::shared_ptr<phone::FormSwitchRow> isTrue_, isHome_, ischange_, isHdTV_, ishdmi_, haveKd_;
  std::shared_ptr<phone::FormLongTextRow> longTextItem_;
  std::shared_ptr<phone::FormTextRow> serialRow1_, serialRow3_;
  std::shared_ptr<phone::ActivityOverlay> overlay_;
};

}  // namespace kiv
