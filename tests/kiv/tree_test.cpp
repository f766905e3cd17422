// Selection trees: the shipped "faultCauseTree" over the stored fault causes,
// levels, chosen and selectable nodes, images, bound values, and tree rows
// whose query or column names break the rules.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/data/TreeBO.h"
#include "support/kiv_fixture.h"

using kiv::Global;
using kiv::TreeBO;
using kiv::TreeNodeModel;
using Nodes = std::vector<std::shared_ptr<TreeNodeModel>>;

namespace {

// The table behind the shipped tree. Its row count is taken before and after the refused queries
// to show that none of them deleted a row.
const char* const kCauses = "KIV_CL_ZUR_FAULTCAUSE";

// Fixture that gives each test a database of its own with nine causes in two specialties. TreeBO
// finds the database through the process-wide Global handle, so the handle has to be set before a
// tree is built and cleared again afterwards.
class TreeTest : public testsupport::KivTest {
 protected:
  void SetUp() override {
    KivTest::SetUp();
    Global::setDB(kiv::SqlDataManager::create());
    // A fatal failure in SetUp makes gtest skip the test body, so no test goes on to use a null
    // handle.
    ASSERT_TRUE(Global::DB());
    // Specialty S1: A (top, parent "0") with A1 and A2, A1 with A11; B (top,
    // empty parent); N (top, NULL parent). Specialty S2: C with C1, and a C1
    // of its own under A, which S1's tree must not see.
    addCause("A", "Cable", "S1", "0", "1");
    addCause("A1", "Cable cut", "S1", "A", "2");
    addCause("B", "Power", "S1", "", "1");
    addCause("A2", "Cable wet", "S1", "A", "2");
    addCause("A11", "Cut by digging", "S1", "A1", "3");
    // N needs its own helper because the parameter list holds strings and cannot carry a NULL.
    addCauseNullParent("N", "Other", "S1", "1");
    addCause("C", "Radio", "S2", "0", "1");
    addCause("C1", "Antenna", "S2", "C", "2");
    // X names A as its parent but belongs to S2. S1's tree drops it by specialty, and S2's tree
    // lists it at the top because A is not among S2's nodes.
    addCause("X", "Not in S1", "S2", "A", "2");
  }
  void TearDown() override {
    // Drop the global handle before the base class tears down, the reverse of the order in SetUp.
    Global::setDB(nullptr);
    KivTest::TearDown();
  }

  // Opens and closes the database around one statement. A failing ASSERT leaves only this helper,
  // so the calling test runs on with the failure recorded.
  void exec(const std::string& sql, const std::vector<std::string>& params = {}) {
    auto db = Global::DB();
    ASSERT_TRUE(db->open());
    ASSERT_TRUE(db->execute(sql, params)) << sql << ": " << db->lastErrorMessage();
    db->close();
  }
  // Returns -1 when the query fails or yields no row, a value no real count can have. A table name
  // cannot be bound as a parameter, so it is joined into the text; callers pass constants.
  int count(const std::string& table) {
    auto db = Global::DB();
    EXPECT_TRUE(db->open());
    auto rows = db->query("SELECT count(*) AS n FROM " + table);
    db->close();
    return rows && !rows->empty() ? std::stoi((*rows)[0]["n"]) : -1;
  }
  // The specialty is part of recordId, for example "r-S1-A1", so the same cause code can be stored
  // under two specialties without a key clash.
  void addCause(const std::string& code, const std::string& name, const std::string& specialty,
                const std::string& parent, const std::string& type) {
    exec(
        "INSERT INTO KIV_CL_ZUR_FAULTCAUSE (recordId, faultCause, faultCauseName, specialtyId, parentId, nodeType) "
        "VALUES (?,?,?,?,?,?)",
        {"r-" + specialty + "-" + code, code, name, specialty, parent, type});
  }
  // NULL stands in the statement text itself, which leaves five placeholders for five values
  // instead of six.
  void addCauseNullParent(const std::string& code, const std::string& name, const std::string& specialty,
                          const std::string& type) {
    exec(
        "INSERT INTO KIV_CL_ZUR_FAULTCAUSE (recordId, faultCause, faultCauseName, specialtyId, parentId, nodeType) "
        "VALUES (?,?,?,?,NULL,?)",
        {"r-" + specialty + "-" + code, code, name, specialty, type});
  }
  // One row of KIV_CL_TREE. The defaults name columns that kCauseQuery selects, so a test gives
  // the id, the query and the parameter names and then changes just the field it is about. Unset
  // fields are stored as empty text, not NULL.
  struct TreeRow {
    std::string treeId, sql, paramter, idFile = "faultCause", nameFile = "faultCauseName", parentIdFile = "parentId",
                                       typeFile = "nodeType", isLeafFile = "", image = "", fileList = "";
  };
  // Deletes the row of the same id first, so a test can store one treeId again and again and the
  // table grows by one row at most.
  void addTree(const TreeRow& t) {
    exec("DELETE FROM KIV_CL_TREE WHERE treeId=?", {t.treeId});
    exec(
        "INSERT INTO KIV_CL_TREE (treeId, sql, paramter, idFile, nameFile, parentIdFile, typeFile, isLeafFile, image, "
        "fileList) VALUES (?,?,?,?,?,?,?,?,?,?)",
        {t.treeId, t.sql, t.paramter, t.idFile, t.nameFile, t.parentIdFile, t.typeFile, t.isLeafFile, t.image,
         t.fileList});
  }

  // Keeps the order of the nodes, so comparisons check order as well. An absent list and an empty
  // one both give an empty vector; where the difference matters the test checks the optional
  // itself.
  static std::vector<std::string> ids(const std::optional<Nodes>& nodes) {
    std::vector<std::string> out;
    if (nodes)
      for (const auto& n : *nodes) out.push_back(n->tid.value_or("<none>"));
    return out;
  }
  // The call's parentheses also keep the commas of a braced list from being read as separate
  // arguments of the EXPECT macros. V({}) is the empty list.
  static std::vector<std::string> V(std::initializer_list<const char*> items) { return {items.begin(), items.end()}; }
};

// Has exactly one placeholder and ends in its where clause, so tests can append a further "and"
// condition with a second placeholder.
const std::string kCauseQuery =
    "select recordId, faultCause, faultCauseName, specialtyId, parentId, nodeType from KIV_CL_ZUR_FAULTCAUSE "
    "where specialtyId=?";

TEST_F(TreeTest, TheShippedFaultCauseTreeListsTheCausesOfTheBoundSpecialty) {
  // The second argument holds the values for the query's placeholders, the third the node types
  // that may be chosen; nullopt there means no restriction.
  TreeBO tree("faultCauseTree", {"S1"}, std::nullopt);
  ASSERT_TRUE(tree.treeModel());
  EXPECT_EQ(tree.treeModel()->paramterList, V({"specialtyId"}));

  // The top: parents that are no node of the tree ("0", empty, NULL).
  auto top = tree.listChildren(std::nullopt, std::nullopt);
  EXPECT_EQ(ids(top), V({"A", "B", "N"}));
  // An empty parent id asks for the top just as an absent one does.
  EXPECT_EQ(ids(tree.listChildren("", std::nullopt)), V({"A", "B", "N"}));
  // Fatal, because elements 0 to 2 are indexed below.
  ASSERT_EQ(top->size(), 3u);
  const auto& a = *(*top)[0];
  EXPECT_EQ(a.name.value_or(""), "Cable");
  // The parent is handed out as stored, although no node has the id "0".
  EXPECT_EQ(a.parentId.value_or(""), "0");
  EXPECT_EQ(a.type.value_or(""), "1");
  EXPECT_FALSE(a.isLeaf);  // the tree names no leaf column
  EXPECT_FALSE(a.image);
  EXPECT_FALSE(a.isSelected);
  EXPECT_TRUE(a.selectAble);          // no type list: every node may be chosen
  EXPECT_FALSE((*top)[2]->parentId);  // NULL is absent, not empty
  EXPECT_EQ((*top)[1]->parentId.value_or("<none>"), "");

  // A level: S2's cause under "A" is not listed.
  EXPECT_EQ(ids(tree.listChildren("A", std::nullopt)), V({"A1", "A2"}));
  EXPECT_EQ(ids(tree.listChildren("A1", std::nullopt)), V({"A11"}));
  // A node without children gives an empty level, not an error.
  EXPECT_EQ(ids(tree.listChildren("A11", std::nullopt)), V({}));

  // In S2's tree "A" is no node, so S2's cause under "A" is at its top.
  TreeBO other("faultCauseTree", {"S2"}, std::nullopt);
  EXPECT_EQ(ids(other.listChildren("", std::nullopt)), V({"C", "X"}));
  EXPECT_EQ(ids(other.listChildren("C", std::nullopt)), V({"C1"}));
  TreeBO none("faultCauseTree", {"S9"}, std::nullopt);
  auto empty = none.listChildren("", std::nullopt);
  // An unknown specialty gives a list that is present but empty. An absent list is the answer of a
  // database that cannot be read.
  ASSERT_TRUE(empty);
  EXPECT_TRUE(empty->empty());
}

TEST_F(TreeTest, DefaultIdsAreChosenAndTypesDecideWhatMayBeChosen) {
  TreeBO typed("faultCauseTree", {"S1"}, V({"2"}));
  // B is a node of the tree but not of this level, so naming it as a default id adds nothing here;
  // A2 alone is marked.
  auto level = typed.listChildren("A", V({"A2", "B"}));
  ASSERT_EQ(ids(level), V({"A1", "A2"}));
  EXPECT_FALSE((*level)[0]->isSelected);
  EXPECT_TRUE((*level)[1]->isSelected);
  // Selectable and selected are independent: A1 is of the listed type "2" but is not a default id.
  EXPECT_TRUE((*level)[0]->selectAble);
  auto top = typed.listChildren("", std::nullopt);
  for (const auto& n : *top) EXPECT_FALSE(n->selectAble) << *n->tid;  // type "1" is not in the list

  // An empty type list is not the same as an absent one: nullopt lets each node be chosen, an
  // empty list lets none.
  TreeBO chooseNothing("faultCauseTree", {"S1"}, std::vector<std::string>{});
  auto nothingChosen = chooseNothing.listChildren("", std::nullopt);
  ASSERT_EQ(ids(nothingChosen), V({"A", "B", "N"}));
  for (const auto& n : *nothingChosen) EXPECT_FALSE(n->selectAble);
}

TEST_F(TreeTest, AParentIdWithAQuoteIsBoundLikeAnyOther) {
  addCause("it's", "Quoted", "S1", "0", "1");
  addCause("Q1", "Under quote", "S1", "it's", "2");
  // "it" is what would remain of "it's" if the value ended at its quote, so Q2 would turn up in
  // the level if the id were cut there.
  addCause("Q2", "Not under quote", "S1", "it", "2");
  TreeBO tree("faultCauseTree", {"S1"}, std::nullopt);
  EXPECT_EQ(ids(tree.listChildren("it's", std::nullopt)), V({"Q1"}));
  // Pasted between quotes this would read parentId='' or '1'='1' and hold for all rows. As a bound
  // value it is compared as a whole, and no cause has such a parent.
  EXPECT_EQ(ids(tree.listChildren("' or '1'='1", std::nullopt)), V({}));
  // The same holds for the values handed to the constructor: no specialty has this text as its id.
  EXPECT_EQ(ids(TreeBO("faultCauseTree", {"' or '1'='1"}, std::nullopt).listChildren("", std::nullopt)), V({}));
}

TEST_F(TreeTest, EveryValueIsBoundOncePerOccurrenceOfTheQuery) {
  // The second placeholder takes the second value. Parameter names are joined by "#" in the order
  // of the placeholders.
  TreeRow two{"twoValues", kCauseQuery + " and nodeType<>?", "specialtyId#nodeType"};
  addTree(two);
  // The statement texts checked below are read from debug lines, so the level is raised before the
  // tree is used.
  Global::setDebugLevel(2);
  // Two values: four in the top-level statement, three in a level's.
  TreeBO tree("twoValues", {"S1", "3"}, std::nullopt);
  // The top-level statement contains the query twice, so the values are bound as S1, 3, S1, 3. A
  // level's statement contains it once and adds the parent id: S1, 3, A1.
  EXPECT_EQ(ids(tree.listChildren("", std::nullopt)), V({"A", "B", "N"}));
  EXPECT_EQ(ids(tree.listChildren("A1", std::nullopt)), V({}));  // A11 is of type 3
  EXPECT_EQ(ids(tree.listChildren("A", std::nullopt)), V({"A1", "A2"}));
  std::string log = logText();
  // The query is joined with itself from parent to id, and the rows that find no partner form the
  // top. A has parent "0", which no row has as its faultCause, so b.faultCause is NULL and A
  // stays; A1 finds A and drops out. A NULL parent matches nothing either, which brings in N.
  EXPECT_NE(log.find("※DEBUG※0※tree sql※select a.* from (" + two.sql + ") a left join(" + two.sql +
                     ")b on a.parentId=b.faultCause where b.faultCause is null※"),
            std::string::npos)
      << log;
  EXPECT_NE(log.find("※tree sql※select a.* from (" + two.sql + ") a where a.parentId=?※"), std::string::npos) << log;
  EXPECT_EQ(log.find("'A'"), std::string::npos);  // the parent id is never in the text

  // Values that do not match the query's parameters list nothing.
  kiv::LogUtil::resetForTesting();
  TreeBO tooFew("twoValues", {"S1"}, std::nullopt);
  auto nothing = tooFew.listChildren("", std::nullopt);
  // A wrong number of values is answered with an empty list, as for a tree without matching rows;
  // the log is what tells the two apart.
  ASSERT_TRUE(nothing);
  EXPECT_TRUE(nothing->empty());
  // One value repeated for the two copies of the query makes 2, while two placeholders in two
  // copies need 4.
  EXPECT_NE(logText().find("takes 4 values, 2 given"), std::string::npos) << logText();
}

TEST_F(TreeTest, ImagesFollowTheNodeTypeAndATreeWithoutTypesHasNone) {
  TreeRow withImages{"imaged", kCauseQuery, "specialtyId"};
  // Entries are type=file joined by "#". "broken" has no "=" and is left out of the map without
  // harming its neighbours.
  withImages.image = "1=top.png#broken#2=leaf.png";
  // Any selected column can serve as the leaf column. Its raw value is passed on, so A1 reports
  // "2" and not a yes or no.
  withImages.isLeafFile = "nodeType";
  addTree(withImages);
  TreeBO tree("imaged", {"S1"}, std::nullopt);
  ASSERT_TRUE(tree.treeModel()->imageDic);
  EXPECT_EQ(*tree.treeModel()->imageDic, (std::map<std::string, std::string>{{"1", "top.png"}, {"2", "leaf.png"}}));
  auto level = tree.listChildren("A", std::nullopt);
  ASSERT_EQ(ids(level), V({"A1", "A2"}));
  EXPECT_EQ((*level)[0]->image.value_or(""), "leaf.png");
  EXPECT_EQ((*level)[0]->isLeaf.value_or(""), "2");
  auto deeper = tree.listChildren("A1", std::nullopt);
  ASSERT_EQ(ids(deeper), V({"A11"}));
  EXPECT_FALSE((*deeper)[0]->image);  // no image for type 3

  TreeRow untyped{"untyped", kCauseQuery, "specialtyId"};
  // Without a type column no type is read, even though the query still selects nodeType.
  untyped.typeFile = "";
  untyped.image = "1=top.png";
  addTree(untyped);
  // The stored nodeType of A, B and N is "1" and the type list holds "1", yet nothing becomes
  // selectable, because a node without a type matches no list.
  TreeBO plain("untyped", {"S1"}, V({"1"}));
  auto top = plain.listChildren("", std::nullopt);
  ASSERT_EQ(ids(top), V({"A", "B", "N"}));
  for (const auto& n : *top) {
    EXPECT_FALSE(n->type);
    EXPECT_FALSE(n->image);
    EXPECT_FALSE(n->selectAble);
  }
}

// A tree row is data: a query that is more than one statement, or anything
// but a read-only select, and column names that are not plain identifiers,
// list nothing, change nothing and are logged.
TEST_F(TreeTest, TreeRowsThatBreakTheRulesListNothingAndAreLogged) {
  // One row that must be refused: a label for the trace, the row itself, and the text its log line
  // must contain.
  struct Case {
    const char* what;
    TreeRow row;
    const char* log;
  };
  auto row = [](std::string sql) { return TreeRow{"bad", std::move(sql), "specialtyId"}; };
  // Takes a pointer to the member to replace. The rest of the row is valid, so a refusal can only
  // come from the column under test.
  auto columns = [](std::string TreeRow::*field, std::string value) {
    TreeRow r{"bad", kCauseQuery, "specialtyId"};
    r.*field = std::move(value);
    return r;
  };
  // A query is placed between "(" and ") a", which is why the case with the brackets closes the
  // first one and opens another: each piece would then be complete on its own. An empty id column
  // is refused, whereas an empty type or leaf column is allowed and simply means there is none.
  const std::vector<Case> cases = {
      {"two statements", row(kCauseQuery + "; delete from KIV_CL_ZUR_FAULTCAUSE"), "refused"},
      {"two selects", row(kCauseQuery + "; select 1"), "refused"},
      {"breaking out of the brackets",
       row("select * from KIV_CL_ZUR_FAULTCAUSE where specialtyId=?) a; delete from KIV_CL_ZUR_FAULTCAUSE; "
           "select * from (select 1"),
       "refused"},
      {"a write", row("delete from KIV_CL_ZUR_FAULTCAUSE where specialtyId=?"), "refused"},
      {"a write that returns rows", row("delete from KIV_CL_ZUR_FAULTCAUSE where specialtyId=? returning *"),
       "refused"},
      {"an update", row("update KIV_CL_ZUR_FAULTCAUSE set faultCauseName='x' where specialtyId=?"), "refused"},
      {"a pragma", row("pragma table_info(KIV_CL_ZUR_FAULTCAUSE)"), "refused"},
      {"an attach", row("attach database 'x.db' as other"), "refused"},
      {"a transaction", row("begin"), "refused"},
      {"no query", row(""), "has no query"},
      {"not SQL", row("this is not a query"), "refused"},
      {"reading the users' check values",
       row("select userId as faultCause, password as faultCauseName, '' as parentId, '1' as nodeType "
           "from KIV_CL_USER where ?=?"),
       "refused"},
      {"reading the menus beside the causes",
       row(kCauseQuery + " union all select menuId, menuName, menuName, userId, parentId, isShow from KIV_CL_MENU"),
       "refused"},
      {"counting the users", row("select count(*) as faultCause, '' as faultCauseName, '' as parentId, '' as nodeType "
                                 "from KIV_CL_USER where ?=?"),
       "refused"},
      {"reading the schema", row("select name as faultCause, sql as faultCauseName, '' as parentId, '' as nodeType "
                                 "from sqlite_master where ?=?"),
       "refused"},
      {"a pragma as a table", row("select name as faultCause, type as faultCauseName, '' as parentId, '' as nodeType "
                                  "from pragma_table_info('KIV_CL_USER') where ?=?"),
       "refused"},
      {"the users inside a recursive query",
       row("with recursive u(faultCause, faultCauseName, parentId, nodeType) as (select userId, password, '', '' "
           "from KIV_CL_USER) select * from u where ?=?"),
       "refused"},
      {"id column not an identifier", columns(&TreeRow::idFile, "faultCause is null or 1=1 --"), "column name refused"},
      {"parent column not an identifier", columns(&TreeRow::parentIdFile, "parentId;drop table x"),
       "column name refused"},
      {"name column not an identifier", columns(&TreeRow::nameFile, "faultCauseName desc"), "column name refused"},
      {"type column not an identifier", columns(&TreeRow::typeFile, "node-Type"), "column name refused"},
      {"leaf column not an identifier", columns(&TreeRow::isLeafFile, "a b"), "column name refused"},
      {"empty id column", columns(&TreeRow::idFile, ""), "column name refused"},
  };
  // Taken before the first bad row is stored, as the baseline for the checks in the loop.
  const int causes = count(kCauses);
  const int trees = count("KIV_CL_TREE");
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    addTree(c.row);
    // The logger is reset and the log folder removed, so a case cannot pass on a line that an
    // earlier case wrote.
    kiv::LogUtil::resetForTesting();
    std::filesystem::remove_all(data.path() / "Documents" / "logs");
    TreeBO tree("bad", {"S1"}, std::nullopt);
    // The top and a level are built from different statements, so both paths must refuse the row.
    for (std::optional<std::string> parent : {std::optional<std::string>(), std::optional<std::string>("A")}) {
      auto nodes = tree.listChildren(parent, std::nullopt);
      ASSERT_TRUE(nodes);
      EXPECT_TRUE(nodes->empty()) << ids(nodes).size();
    }
    EXPECT_NE(logText().find(c.log), std::string::npos) << logText();
    EXPECT_NE(logText().find("※ERROR※0※tree sql※"), std::string::npos);
    EXPECT_EQ(count(kCauses), causes);
    // The one extra row is the "bad" definition itself, which addTree replaces in each round.
    EXPECT_EQ(count("KIV_CL_TREE"), trees + 1);
  }
  // A trailing comment is still one statement.
  addTree(row(kCauseQuery + " /* the causes */ \n -- of one specialty\n  "));
  // The query ends in a newline after its "--" comment. Without it the closing bracket that
  // follows the query would become part of the comment.
  EXPECT_EQ(ids(TreeBO("bad", {"S1"}, std::nullopt).listChildren("A", std::nullopt)), V({"A1", "A2"}));
  // Common table expressions and joins over the reference tables still read.
  addTree(row("with recursive c as (select * from KIV_CL_ZUR_FAULTCAUSE) select c.recordId, c.faultCause, "
              "c.faultCauseName, c.specialtyId, c.parentId, c.nodeType from c left join KIV_CL_DIC_ITEM d "
              "on d.itemId = c.faultCause where c.specialtyId=?"));
  // A with clause is no reason for refusal in itself: the recursive query over the users is
  // refused above, while this one over the causes and dictionary items is read.
  EXPECT_EQ(ids(TreeBO("bad", {"S1"}, std::nullopt).listChildren("A", std::nullopt)), V({"A1", "A2"}));
}

TEST_F(TreeTest, AMissingTreeListsNothingAndAClosedDatabaseAnswersNothing) {
  TreeBO missing("noSuchTree", {"S1"}, std::nullopt);
  EXPECT_FALSE(missing.treeModel());
  auto nodes = missing.listChildren("", std::nullopt);
  // A tree that is not defined is an empty list, because the database did answer. The unreadable
  // database below gives an absent one.
  ASSERT_TRUE(nodes);
  EXPECT_TRUE(nodes->empty());
  EXPECT_FALSE(missing.upgrade(nullptr, nullptr));  // trees are not a synchronised set

  TreeBO tree("faultCauseTree", {"S1"}, std::nullopt);
  // SQLite creates no directories, so a file inside a missing folder cannot be opened.
  Global::setDB(std::make_shared<kiv::SqlDataManager>((data.path() / "missing" / "none.sqlite").string()));
  TreeBO closed("faultCauseTree", {"S1"}, std::nullopt);
  EXPECT_FALSE(closed.treeModel());
  EXPECT_FALSE(closed.getData("faultCauseTree"));
  EXPECT_FALSE(closed.listChildren("", std::nullopt));
  // This tree was built on the working database and is now handed the unopenable one through its
  // dao, which tests the listing apart from a definition that never loaded.
  tree.dao().setDB(Global::DB());
  EXPECT_FALSE(tree.listChildren("", std::nullopt));
}

TEST_F(TreeTest, TheDefinitionReadsAndWritesItsListColumns) {
  // Doubled and trailing "#" produce empty pieces, which are dropped: "a##b#" becomes a and b.
  TreeRow r{"lists", kCauseQuery, "a##b#"};
  r.image = "1=x.png#=#a=b=c#2=y.png";
  r.fileList = "#recordId##specialtyId";
  addTree(r);
  TreeBO tree("lists", {}, std::nullopt);
  const auto& m = tree.treeModel();
  ASSERT_TRUE(m);
  EXPECT_EQ(m->mid().value_or(""), "lists");
  EXPECT_EQ(m->paramterList, V({"a", "b"}));
  EXPECT_EQ(m->fileList, V({"recordId", "specialtyId"}));
  // "=" splits into two empty pieces and counts; "a=b=c" does not.
  EXPECT_EQ(*m->imageDic, (std::map<std::string, std::string>{{"", ""}, {"1", "x.png"}, {"2", "y.png"}}));
  // Writing gives the cleaned lists, not the stored text: "a##b#" comes back as "a#b". The images
  // follow the order of the map's keys, so the empty key leads and the text starts with "=#".
  auto d = m->dictionary();
  ASSERT_TRUE(d);
  kiv::Dictionary expected{{"treeId", "lists"},
                           {"sql", kCauseQuery},
                           {"idFile", "faultCause"},
                           {"nameFile", "faultCauseName"},
                           {"typeFile", "nodeType"},
                           {"parentIdFile", "parentId"},
                           {"isLeafFile", ""},
                           {"paramter", "a#b"},
                           {"image", "=#1=x.png#2=y.png"},
                           {"fileList", "recordId#specialtyId"}};
  EXPECT_EQ(*d, expected);

  TreeRow bare{"bare", kCauseQuery, ""};
  addTree(bare);
  TreeBO b("bare", {}, std::nullopt);
  // Empty text in a list column leaves the list absent instead of present and empty.
  EXPECT_FALSE(b.treeModel()->paramterList);
  EXPECT_FALSE(b.treeModel()->imageDic);
  EXPECT_FALSE(b.treeModel()->fileList);
  // Ten columns less the three absent lists. The empty isLeafFile still counts, since it is a
  // plain text column.
  EXPECT_EQ(b.treeModel()->dictionary()->size(), 7u);
}

}  // namespace
